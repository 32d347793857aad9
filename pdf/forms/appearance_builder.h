// The call point for rebuilding widget appearances after a value change.
// The form calls it; until a builder is attached, nothing is rebuilt.
#pragma once

namespace quarvel::pdf {

class TPDFField;

class TFieldAppearanceBuilder {
 public:
  virtual ~TFieldAppearanceBuilder() = default;
  // Rebuilds the normal appearance of the field's own widget.
  virtual void UpdateAppearanceStream(TPDFField& field) = 0;
  // Rebuilds the appearance of each widget kid of a parent text field.
  virtual void UpdateChildAppearanceStreams(TPDFField& field) = 0;
};

}  // namespace quarvel::pdf
