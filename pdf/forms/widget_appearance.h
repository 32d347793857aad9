// The appearance rebuild of form widgets: after a value is set, each
// widget's normal appearance stream is rewritten so that every viewer, and
// the engine's own renderer, shows the new value.
#pragma once

#include "pdf/forms/appearance_builder.h"

namespace quarvel::pdf {

class TWidgetAppearanceBuilder final : public TFieldAppearanceBuilder {
 public:
  // Rebuilds the normal appearance of the field's widget from its value,
  // DA, MK, BS, Q, MaxLen and flags. Check boxes and radio buttons with
  // state appearances, push buttons (their icons stay) and signed
  // signatures are left as they are. A text or choice field that is not a
  // widget itself rebuilds its widget kids.
  void UpdateAppearanceStream(TPDFField& field) override;
  // Rebuilds each widget kid of a parent text field.
  void UpdateChildAppearanceStreams(TPDFField& field) override;

 private:
  // Rebuilds the widget of field itself.
  void RebuildWidget(TPDFField& field);
};

// The builder the engine attaches to every form it loads.
TFieldAppearanceBuilder& WidgetAppearanceBuilder();

// Rewrites the field's DA to use standard font number (0-13) of
// kStandardFontNames, adding the font to DR when it is not there.
void SetStandardFont(TPDFField& field, int number);

}  // namespace quarvel::pdf
