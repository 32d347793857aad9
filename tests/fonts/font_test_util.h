// What the font analysis tests share: a document built around font
// objects, its font collection, and probes that tell whether a piece the
// analysis builds on is there for real (tests that need its behaviour skip
// otherwise).
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "pdf/document/document.h"
#include "pdf/fonts/cmap_registry.h"
#include "pdf/fonts/font_collection.h"
#include "pdf/fonts/font_program.h"
#include "pdf/fonts/font_tables.h"
#include "pdf/syntax/syntax.h"
#include "platform/fonts/installed_fonts.h"
#include "tests/common/pdf_builder.h"

namespace quarvel::pdf::fonts::test {

// The text of a stream object.
inline std::string StreamBody(const std::string& dictEntries, const std::string& data) {
  return "<<" + dictEntries + " /Length " + std::to_string(data.size()) + ">>\nstream\n" + data + "\nendstream";
}

// A document whose objects 3 and up are given (1 and 2 are the catalog and
// an empty page tree), with its font collection.
class TFontDoc {
 public:
  explicit TFontDoc(const std::map<int, std::string>& objects, bool installFonts = false) {
    pdf::test::PdfBuilder builder("%PDF-1.7\n");
    builder.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Obj(2, "<< /Type /Pages /Kids [] /Count 0 >>");
    for (const auto& [num, body] : objects) builder.Obj(num, body);
    Loaded = Doc.LoadFromString(builder.WithTable("/Root 1 0 R")) == pdf::kLoadOK;
    Fonts = std::make_unique<TPDFFontCollection>(Doc);
    Fonts->FInstallFonts = installFonts;
  }

  TPDFFontCollectionData* Font(int num) { return Fonts->GetFontData(Doc.Structure().NewIndirectRef(num, 0)); }
  pdf::TPDFDictionary* Dict(int num) { return pdf::PDFCast<pdf::TPDFDictionary>(Doc.Resolve(num)); }
  uint64_t Warnings(diag::TWarningKind kind) const {
    uint64_t count = 0;
    for (const diag::TWarning& w : Doc.Diagnostics().Warnings()) {
      if (w.Kind == kind) count += w.Count;
    }
    return count;
  }

  pdf::TPDFDocument Doc;
  std::unique_ptr<TPDFFontCollection> Fonts;
  bool Loaded = false;
};

// The built-in font tables are there (not a stand-in).
inline bool TablesReady() { return FindStandardFontRow("Helvetica") == 5 && BaseEncodingNames(beStandard)[65] == "A"; }
// The CMap registry knows the predefined CMaps.
inline bool CMapsReady() {
  TPDFCMapRegistry registry;
  return registry.GetCMAP("Identity-H") >= 0;
}
// A file's bytes; empty when it cannot be read.
inline std::string FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
inline const char* kSymbolType1 = "/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1";
// Type 1 programs load (FreeType is behind the decoder) and the test
// program is installed.
inline bool Type1Ready() {
  const std::string bytes = FileBytes(kSymbolType1);
  if (bytes.empty()) return false;
  return TPDFType1Decoder::LoadType1(ShareBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()))) !=
         nullptr;
}
// A face stands behind the family name.
inline bool FaceInstalled(const std::string& family) {
  return platform::fonts::FindFace({family, false, false, platform::fonts::csDefault}).has_value();
}

}  // namespace quarvel::pdf::fonts::test
