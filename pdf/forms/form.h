// TPDFForm: the interactive form of a document (its AcroForm dictionary)
// and the flat list of its fields, parents before their kids.
#pragma once

#include <memory>
#include <vector>

#include "pdf/forms/appearance_builder.h"
#include "pdf/forms/document_font.h"
#include "pdf/forms/field.h"
#include "pdf/forms/field_types.h"
#include "pdf/forms/object_store.h"

namespace quarvel::pdf {

class TPDFForm {
 public:
  // The form reads and writes objects through store, which must outlive it.
  explicit TPDFForm(TPDFObjectStore& store) : FStore(store) {}
  TPDFForm(const TPDFForm&) = delete;
  TPDFForm& operator=(const TPDFForm&) = delete;

  // Takes formDict, the AcroForm dictionary: gives it empty Fields, CO and
  // DR entries where they are missing, and builds the field list from
  // Fields. A top-level field loses any Parent entry.
  void Load(TPDFDictionary* formDict);

  TPDFObjectStore& Store() const { return FStore; }
  TPDFDictionary* FormDict() const { return FFormDict; }
  // The resolved entries, or nullptr when they are of another kind.
  TPDFArray* FieldsArray() const { return FFieldsArray; }
  TPDFArray* COArray() const { return FCOArray; }
  TPDFDictionary* DRDict() const { return FDRDict; }

  int FieldCount() const { return static_cast<int>(FFields.size()); }
  // The field at a 0-based position; nullptr outside the list.
  TPDFField* GetField(int index) const;
  // The first field whose full title equals title (case-sensitive).
  TPDFField* GetFormFieldByTitle(TWideView title) const;
  // Sets the value of every field with that full title, in list order;
  // true when at least one of them took it.
  bool SetFormFieldByTitle(TWideView title, TWideView value);
  // The listed field of the dictionary ref names, and its 0-based index.
  TPDFField* FindFormField(TPDFRefNum ref) const;
  int GetFormFieldIndex(TPDFRefNum ref) const;

  // True when NeedAppearances asks viewers to build appearances (anything
  // but a missing entry or false): the form's own rebuild is then skipped.
  bool GetNeedAppearances() const;

  TPDFFormFormatMode FormatMode() const { return FFormatMode; }
  void SetFormatMode(TPDFFormFormatMode mode) { FFormatMode = mode; }

  // The reference of the font resource name in DR's Font dictionary. A
  // font given there directly is made an indirect object first. One of
  // the 14 standard names that DR lacks is created and added. Unset when
  // there is none.
  TPDFRefNum GetFontRef(TBytesView resourceName);
  // The document font for a resource name, read once; nullptr when
  // GetFontRef finds none.
  TPDFFont* GetFont(TBytesView resourceName);
  // Adds font to DR's Font dictionary under its name, and gives the form a
  // DA with that font when it has none.
  void AddFont(const TPDFFont& font);

  // Borrowed; nullptr rebuilds nothing.
  TFieldAppearanceBuilder* AppearanceBuilder() const { return FAppearanceBuilder; }
  void SetAppearanceBuilder(TFieldAppearanceBuilder* builder) { FAppearanceBuilder = builder; }

 private:
  void BuildFieldList();

  TPDFObjectStore& FStore;
  TPDFDictionary* FFormDict = nullptr;
  TPDFArray* FFieldsArray = nullptr;
  TPDFArray* FCOArray = nullptr;
  TPDFDictionary* FDRDict = nullptr;
  std::vector<std::unique_ptr<TPDFField>> FFields;
  TPDFFormFormatMode FFormatMode = fmDoNotFormat;
  TFieldAppearanceBuilder* FAppearanceBuilder = nullptr;
  std::vector<std::unique_ptr<TPDFFont>> FFonts;
};

// The 14 standard font resource names, numbered 0-13 ("Cour" ... "ZaDb"),
// with their base font names; the standard-14 row is the number + 1.
struct TStandardFontName {
  TBytesView ResourceName;
  TBytesView BaseFont;
};
inline constexpr TStandardFontName kStandardFontNames[14] = {
    {"Cour", "Courier"},        {"CoBo", "Courier-Bold"},
    {"CoBO", "Courier-BoldOblique"}, {"CoOb", "Courier-Oblique"},
    {"Helv", "Helvetica"},      {"HeBo", "Helvetica-Bold"},
    {"HeBO", "Helvetica-BoldOblique"}, {"HeOb", "Helvetica-Oblique"},
    {"Time", "Times-Roman"},    {"TiBo", "Times-Bold"},
    {"TiIt", "Times-Italic"},   {"TiBI", "Times-BoldItalic"},
    {"Symb", "Symbol"},         {"ZaDb", "ZapfDingbats"},
};
inline constexpr int kHelveticaFont = 4;
// The number of a standard resource name; -1 for any other name.
int StandardFontNumber(TBytesView resourceName);

// The catalog's AcroForm dictionary (resolved); a dictionary under the
// misspelt key Acroform is renamed to AcroForm and taken. nullptr when the
// catalog has no form.
TPDFDictionary* FindAcroForm(TPDFDictionary* catalog, TPDFObjectStore& store);

// A loaded form for the catalog's AcroForm, or nullptr when it has none.
std::unique_ptr<TPDFForm> LoadForm(TPDFDictionary* catalog, TPDFObjectStore& store);

}  // namespace quarvel::pdf
