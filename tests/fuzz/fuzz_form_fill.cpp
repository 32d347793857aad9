// Fuzz target for filling forms: the input is up to four parts split by
// lines "--": the field dictionary (object 3), a second field or widget
// (object 4) that the first can name, a font dictionary (object 5, the
// form's /F), and the value. Every listed field and every kid handle is
// set to the value and rebuilt; the document is then saved and the saved
// file loaded again. An input that starts with "%PDF" is a whole file:
// each of its fields is set to "Filled 12".
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/document/document.h"
#include "pdf/forms/forms.h"
#include "pdf/syntax/syntax.h"
#include "tests/common/pdf_builder.h"

namespace {

using namespace quarvel;
using namespace quarvel::pdf;

class TDocStore final : public TPDFObjectStore {
 public:
  explicit TDocStore(TPDFDocument& doc) : FDoc(doc) {}
  TPDFStructure& Structure() override { return FDoc.Structure(); }
  TPDFObject* FindObject(int32_t objNum, int32_t genNum) override { return FDoc.Resolve(objNum, genNum); }
  TPDFRefNum AddIndirect(TPDFObject* obj) override {
    TPDFIndRef* ref = FDoc.NewObjRef(obj);
    return ref != nullptr ? TPDFRefNum{ref->ObjNum(), ref->GenNum()} : TPDFRefNum{};
  }
  void MarkChanged(TPDFRefNum) override {}

 private:
  TPDFDocument& FDoc;
};

std::vector<std::string> Parts(std::string_view input) {
  std::vector<std::string> parts;
  while (parts.size() < 3) {
    const size_t cut = input.find("\n--\n");
    if (cut == input.npos) break;
    parts.emplace_back(input.substr(0, cut));
    input.remove_prefix(cut + 4);
  }
  parts.emplace_back(input);
  return parts;
}

std::string File(const std::vector<std::string>& parts) {
  auto part = [&](size_t i, const char* fallback) {
    return i < parts.size() && i + 1 < parts.size() ? parts[i] : std::string(fallback);
  };
  test::PdfBuilder builder("%PDF-1.7\n");
  builder.Obj(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 6 0 R >>");
  builder.Obj(2, "<< /Type /Pages /Kids [7 0 R] /Count 1 >>");
  builder.Obj(3, part(0, "<< /FT /Tx /T (a) /Subtype /Widget /Rect [0 0 100 20] /DA (/F 0 Tf 0 g) >>"));
  builder.Obj(4, part(1, "<< /Subtype /Widget /Parent 3 0 R /Rect [0 0 50 50] >>"));
  builder.Obj(5, part(2, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  builder.Obj(6, "<< /Fields [3 0 R] /DR << /Font << /F 5 0 R >> >> /DA (/Helv 0 Tf 0 g) >>");
  builder.Obj(7, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [3 0 R 4 0 R] >>");
  return builder.WithTable("/Root 1 0 R");
}

void Fill(TBytes bytes, TWideView value, bool reload) {
  TPDFDocument doc;
  if (doc.LoadFromString(std::move(bytes)) != 0) return;
  TDocStore store(doc);
  std::unique_ptr<TPDFForm> form = LoadForm(doc.GetCatalog(), store);
  if (form == nullptr) return;
  form->SetAppearanceBuilder(&WidgetAppearanceBuilder());
  const int count = std::min(FormFieldCount(form.get()), 64);
  for (int i = 1; i <= count; ++i) {
    SetFormFieldValue(form.get(), i, value);
    for (int kid = 1; kid <= std::min(GetFormFieldKidCount(form.get(), i), 8); ++kid) {
      if (const int32_t handle = GetFormFieldKidTempIndex(form.get(), i, kid)) {
        SetFormFieldValue(form.get(), handle, value);
        UpdateFormFieldAppearance(form.get(), handle);
      }
    }
    GetFormFieldValue(form.get(), i);
  }
  std::ostringstream saved;
  if (!doc.SaveToStream(saved) || !reload) return;
  TPDFDocument again;
  again.LoadFromString(saved.str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.starts_with("%PDF")) {
    Fill(TBytes(input), u"Filled 12", false);
    return 0;
  }
  const std::vector<std::string> parts = Parts(input);
  Fill(File(parts), Utf8ToWide(parts.back()), true);
  return 0;
}
