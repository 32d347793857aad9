// The form's font resources (DR Font) and the document fonts read from
// them.
#include "pdf/forms/form.h"
#include "pdf/syntax/object.h"

namespace quarvel::pdf {

// Names must match byte for byte. The result counts from 0, and -1 tells GetFontRef that the name
// is no standard font.
int StandardFontNumber(TBytesView resourceName) {
  for (int i = 0; i < 14; ++i) {
    if (kStandardFontNames[i].ResourceName == resourceName) return i;
  }
  return -1;
}

// Tries DR's Font entry first, then the standard fonts. An entry that is neither a reference nor a
// dictionary counts as missing, so a standard name still gets a font made for it, while another
// name gives the unset reference.
TPDFRefNum TPDFForm::GetFontRef(TBytesView resourceName) {
  auto* fonts = FStore.ValueAs<TPDFDictionary>(FDRDict, "Font");
  if (fonts != nullptr) {
    TPDFObject* entry = fonts->FindValueByKeyName(resourceName);
    if (auto* ref = PDFCast<TPDFIndRef>(entry)) return {ref->ObjNum(), ref->GenNum()};
    if (auto* dict = PDFCast<TPDFDictionary>(entry)) {
      // A direct font dictionary: the appearance streams name it through
      // their resources, so it becomes an object of its own.
      const TPDFRefNum ref = FStore.AddIndirect(dict);
      if (!ref.IsSet()) return {};
      fonts->Add(resourceName, FStore.Structure().NewIndirectRef(ref.ObjNum, ref.GenNum));
      return ref;
    }
  }
  const int number = StandardFontNumber(resourceName);
  if (number < 0) return {};
  auto font = std::make_unique<TPDFFont>(FStore, resourceName);
  if (!font->NewStandardFont(kStandardFontNames[number].BaseFont, number + 1)) return {};
  AddFont(*font);
  // The reference has to be read before push_back, since the move leaves font null.
  const TPDFRefNum ref = font->IndRef();
  FFonts.push_back(std::move(font));
  return ref;
}

TPDFFont* TPDFForm::GetFont(TBytesView resourceName) {
  // FFonts owns the fonts, so callers get a borrowed pointer, and a second request for a name
  // finds the same object.
  for (const auto& font : FFonts) {
    if (font->Name() == resourceName) return font.get();
  }
  const TPDFRefNum ref = GetFontRef(resourceName);
  if (!ref.IsSet()) return nullptr;
  // GetFontRef may have created the font itself.
  for (const auto& font : FFonts) {
    if (font->Name() == resourceName) return font.get();
  }
  auto font = std::make_unique<TPDFFont>(FStore, resourceName);
  font->PopulateFromIndRef(ref);
  FFonts.push_back(std::move(font));
  return FFonts.back().get();
}

void TPDFForm::AddFont(const TPDFFont& font) {
  if (FFormDict == nullptr || FDRDict == nullptr || !font.IndRef().IsSet()) return;
  TPDFStructure& factory = FStore.Structure();
  auto* fonts = FStore.ValueAs<TPDFDictionary>(FDRDict, "Font");
  if (fonts == nullptr) {
    fonts = factory.NewDictionary();
    FDRDict->Add("Font", fonts);
  } else if (auto* ref = PDFCast<TPDFIndRef>(FDRDict->FindValueByKeyName("Font"))) {
    // A Font dictionary that is an object of its own has to be reported by its own reference; one
    // written inside DR has none.
    FStore.MarkChanged({ref->ObjNum(), ref->GenNum()});
  }
  fonts->Add(font.Name(), factory.NewIndirectRef(font.IndRef().ObjNum, font.IndRef().GenNum));
  // The first font added to a form without a DA becomes its default, black at size 0 (automatic);
  // an existing DA stays.
  if (FFormDict->FindValueByKeyName("DA") == nullptr) {
    TBytes da;
    AppendPDFName(da, font.Name());
    da += " 0 Tf 0 0 0 rg";
    FFormDict->Add("DA", factory.NewString(da));
  }
}

}  // namespace quarvel::pdf
