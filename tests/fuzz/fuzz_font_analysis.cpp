// Fuzz target for the font analysis: the input is a font dictionary (the
// text of object 3) with a few objects around it that it can name: a
// descriptor (4), a font program (5), a CMap stream (6), a CIDToGIDMap
// stream (7), a descendant CIDFont (8) and a glyph procedure (9). An input
// that starts with "%PDF" is a whole file instead: every font of its first
// page's resources is analysed. Each font is analysed with and without
// glyph sources, its strings split and a few glyphs selected.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/document/document.h"
#include "pdf/fonts/font_collection.h"
#include "pdf/fonts/type3_source.h"
#include "pdf/syntax/syntax.h"
#include "tests/common/pdf_builder.h"

namespace {

using namespace quarvel;
using namespace quarvel::pdf;
using namespace quarvel::pdf::fonts;

std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::string File(std::string_view font) {
  const std::string cmap =
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Fz-H def 1 begincodespacerange"
      " <00> <FF> endcodespacerange 2 begincidrange <20> <7E> 1 <8140> <817E> 633 endcidrange endcmap end end";
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [10 0 R] /Count 1 >>",
      std::string(font),
      "<< /Type /FontDescriptor /Flags 34 /Ascent 800 /Descent -200 /MissingWidth 250 /FontBBox [0 -200 1000 800] >>",
      Stream("", std::string("\x00\x01\x00\x00\x00\x00\x00\x00", 8)),
      Stream("/Type /CMap /CMapName /Fz-H", cmap),
      Stream("", std::string("\x00\x00\x00\x05\x00\x00\xff\xff", 8)),
      "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Fz /FontDescriptor 4 0 R /W [1 [500 600] 10 20 700]"
      " /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 4 >> /CIDToGIDMap 7 0 R >>",
      Stream("", "1000 0 0 0 750 750 d1 0 0 750 750 re f"),
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << /Font << /F 3 0 R >> >> >>",
  };
  test::PdfBuilder builder("%PDF-1.7\n");
  for (size_t i = 0; i < bodies.size(); ++i) builder.Obj(static_cast<int>(i) + 1, bodies[i]);
  return builder.WithTable("/Root 1 0 R");
}

void Exercise(TPDFFontCollection& fonts, TPDFFontCollectionData* font) {
  if (font == nullptr) return;
  std::vector<uint16_t> codes;
  fonts.GetCodeList(*font, std::string_view("\x00\x01\x20\x41\x81\x40\xff\xff\x30", 9), codes);
  for (const uint16_t code : codes) fonts.SelectGlyph(*font, code);
  for (const uint16_t code : {0, 1, 2, 32, 355, 0x3042, 65535}) fonts.SelectGlyph(*font, static_cast<uint16_t>(code));
  if (font->Rasterizer != nullptr && font->Rasterizer->Kind() == TGlyphSourceKind::gsType3) {
    auto* type3 = static_cast<TPDFType3Rasterizer*>(font->Rasterizer.get());
    for (const std::string& name : font->Encoding) type3->GetCharProc(name);
  }
}

void AnalyseAll(TPDFDocument& document, bool installFonts) {
  TPDFFontCollection fonts(document);
  fonts.FInstallFonts = installFonts;
  TPDFDictionary* page = document.PageTree().GetPage(1);
  if (page == nullptr) return;
  auto* resources = PDFCast<TPDFDictionary>(FollowRef(page->FindValueByKeyName("Resources")));
  auto* fontDict = resources != nullptr ? PDFCast<TPDFDictionary>(FollowRef(resources->FindValueByKeyName("Font")))
                                        : nullptr;
  if (fontDict == nullptr) return;
  size_t count = 0;
  for (const TPDFEntry& entry : fontDict->Entries()) {
    if (++count > 64) break;
    for (int pass = 0; pass < 2; ++pass) {
      if (auto* ref = PDFCast<TPDFIndRef>(entry.Value)) {
        Exercise(fonts, fonts.GetFontData(ref));
      } else if (auto* dict = PDFCast<TPDFDictionary>(entry.Value)) {
        Exercise(fonts, fonts.GetFontDataFromDict(dict));
      }
    }
  }
  fonts.FastGetFontData(3);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256 * 1024) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  TPDFDocument document;
  const std::string file = input.substr(0, 4) == "%PDF" ? std::string(input) : File(input);
  if (document.LoadFromString(file) != kLoadOK) return 0;
  AnalyseAll(document, false);
  AnalyseAll(document, true);
  return 0;
}
