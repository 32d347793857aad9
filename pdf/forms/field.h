// TPDFField: one field dictionary of an interactive form, as the flat
// field list shows it: its type, full title, widget, and its value read and
// set. Fields belong to their TPDFForm; temporary fields for the kids of a
// listed field belong to whoever made them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "pdf/forms/field_types.h"
#include "pdf/forms/object_store.h"
#include "pdf/syntax/dictionary.h"

namespace quarvel::pdf {

class TPDFForm;

// One Opt item of a choice field. Items that are neither a string nor an
// array starting with one keep their position but never match.
struct TPDFChoiceOption {
  TWideText ExportValue;
  TWideText DisplayText;
  bool Valid = false;
};

class TPDFField {
 public:
  TPDFField(TPDFForm& form, TPDFField* parent, bool temp)
      : FForm(form), FParent(parent), FTemp(temp) {}
  TPDFField(const TPDFField&) = delete;
  TPDFField& operator=(const TPDFField&) = delete;

  // Takes dict, the field dictionary that ref names: finds the widget, the
  // type, the rectangle and the field's own title.
  void Load(TPDFRefNum ref, TPDFDictionary* dict);

  TPDFForm& Form() const { return FForm; }
  TPDFField* Parent() const { return FParent; }
  bool IsTemp() const { return FTemp; }
  // The field has kids: fields of their own, or the widgets of a check
  // box or radio button.
  bool HasKids() const { return FHasKids; }
  // The kids are fields of their own, listed after a listed field. The
  // kids of a check box or radio button, and a lone widget kid, are not.
  bool KidsAreFields() const;

  TPDFRefNum FieldRef() const { return FFieldRef; }
  TPDFDictionary* SourceDict() const { return FSourceDict; }
  // The widget: the field dictionary itself, or its single widget kid.
  TPDFRefNum AnnotRef() const { return FAnnotRef; }
  TPDFDictionary* AnnotDict() const { return FAnnotDict; }
  bool MergedAnnot() const { return FMergedAnnot; }
  // The widget rectangle, normalised; Top is the upper edge.
  double Left() const { return FLeft; }
  double Top() const { return FTop; }
  double Width() const { return FWidth; }
  double Height() const { return FHeight; }

  // The field's own partial name (T), and whether it has one.
  const TWideText& OwnTitle() const { return FTitle; }
  bool HasOwnTitle() const { return FHasTitle; }
  // The names from the top-level field down, joined by ".".
  TWideText Title() const;

  // The type from FT and Ff alone.
  TPDFFieldType CachedType() const { return FFieldType; }
  // The code callers see: ftParent for a text or untyped field with kids.
  TPDFFieldType FieldType() const;

  // key on this field, else on the nearest field above that has it (not
  // resolved); nullptr when none has it.
  TPDFObject* GetInheritableValue(TBytesView key) const;
  // The inherited Ff as bits; 0 when it is not a number.
  uint32_t Flags() const;

  // The value as text, read by the field's type.
  TWideText Value() const;
  // Writes value as the field's value and rebuilds the appearance unless
  // the form leaves that to viewers. options: how a text value is written
  // (0 single-byte when possible, 1 always UTF-16, 2 and 3 the same in
  // hexadecimal). False, with nothing written, for push buttons,
  // signatures and fields of unknown type.
  bool SetValue(TWideView value, int options = 0);
  // In fmUserSupplied mode, the text to show that came with the value.
  const TWideText& FormattedValue() const { return FFormattedValue; }

  // Items of the Kids array (0 when it is not an array).
  int KidCount() const;
  // A temporary field for Kids item kidIndex (1-based), this field being
  // its parent; nullptr when that item is not a reference to a dictionary.
  std::unique_ptr<TPDFField> MakeTempChild(int kidIndex);

  // The Opt items of a choice field, read on first use.
  const std::vector<TPDFChoiceOption>& ChoiceOptions();

  // The appearance call points (see TFieldAppearanceBuilder).
  void UpdateAppearanceStream();
  void UpdateChildAppearanceStreams();

 private:
  TPDFObjectStore& Store() const;
  TPDFFieldType DetermineType();
  TPDFArray* KidsArray() const;
  bool IsWidgetOnlyKid(TPDFObject* item, TPDFRefNum& ref, TPDFDictionary*& dict) const;
  void LoadRect();

  // The writers of SetValue, by type.
  void WriteText(TWideView value, int options);
  void WriteButtonState(TWideView value);
  void WriteChoice(TWideView value);
  bool TakesValue() const;
  // The nearest field, this one included, that has its own title.
  TPDFField* ValueHolder();

  TPDFForm& FForm;
  TPDFField* FParent;
  bool FTemp;
  TPDFRefNum FFieldRef;
  TPDFDictionary* FSourceDict = nullptr;
  TPDFRefNum FAnnotRef;
  TPDFDictionary* FAnnotDict = nullptr;
  bool FMergedAnnot = true;
  bool FHasKids = false;
  TWideText FTitle;
  bool FHasTitle = false;
  TPDFFieldType FFieldType = ftUnknown;
  double FLeft = 0;
  double FTop = 0;
  double FWidth = 0;
  double FHeight = 0;
  std::vector<TPDFChoiceOption> FOptions;
  bool FGotOptions = false;
  TWideText FFormattedValue;
};

}  // namespace quarvel::pdf
