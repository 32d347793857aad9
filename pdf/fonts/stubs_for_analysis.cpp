// TEMPORARY: stand-ins for the pieces written beside the font analysis
// (font programs, font tables, CMaps), so that it links
// before they land. They do the least their headers allow and know no
// data. The lead deletes this file at the merge.
#include <map>

#include "pdf/fonts/cmap.h"
#include "pdf/fonts/cmap_registry.h"
#include "pdf/fonts/font_program.h"
#include "pdf/fonts/font_tables.h"

namespace quarvel::pdf::fonts {

// State kept behind FImpl. The constructor allocates it, so the accessors below dereference FImpl
// without a null check.
struct TPDFTrueTypeRasterizer2::TImpl {
  TFontBytes Data;
  bool Symbolic = false;
};
TPDFTrueTypeRasterizer2::TPDFTrueTypeRasterizer2() : FImpl(std::make_unique<TImpl>()) {}
// Defaulted at a point where TImpl is complete, because std::unique_ptr needs the full type to
// delete it.
TPDFTrueTypeRasterizer2::~TPDFTrueTypeRasterizer2() = default;
// Takes the bytes by value and moves them into the new object, so nothing is copied here and
// Data() later returns the same buffer. The second argument is ignored, and the result is not null
// even for empty data.
std::unique_ptr<TPDFTrueTypeRasterizer2> TPDFTrueTypeRasterizer2::Load(TFontBytes data, int) {
  std::unique_ptr<TPDFTrueTypeRasterizer2> source(new TPDFTrueTypeRasterizer2());
  source->FImpl->Data = std::move(data);
  return source;
}
const TGlyphOutline* TPDFTrueTypeRasterizer2::Outline(std::string_view) { return nullptr; }
// Agrees with Outline, which returns null for any name, and with GlyphCount, which is 0.
bool TPDFTrueTypeRasterizer2::HasGlyphs() const { return false; }
bool TPDFTrueTypeRasterizer2::HasCFFTable() const { return false; }
const TFontBytes& TPDFTrueTypeRasterizer2::Data() const { return FImpl->Data; }
// Tests the bit of value 4, the Symbolic flag of a PDF font descriptor: flags 6 set Symbolic,
// flags 32 clear it. A later call replaces the earlier result.
void TPDFTrueTypeRasterizer2::SetFlags(int32_t flags) { FImpl->Symbolic = (flags & 4) != 0; }
bool TPDFTrueTypeRasterizer2::Symbolic() const { return FImpl->Symbolic; }
void TPDFTrueTypeRasterizer2::SetGIDIsUnicode(bool) {}
// Leaves the widths array untouched, so whatever the caller put there stays in force.
void TPDFTrueTypeRasterizer2::GetWidths(const TEncodingNames&, std::array<double, 256>&) const {}
int TPDFTrueTypeRasterizer2::GetWidth(int) const { return 750; }
int TPDFTrueTypeRasterizer2::GlyphCount() const { return 0; }

struct TPDFType1Decoder::TImpl {};
TPDFType1Decoder::TPDFType1Decoder() : FImpl(std::make_unique<TImpl>()) {}
TPDFType1Decoder::~TPDFType1Decoder() = default;
// This loader and LoadCFF return null for any input, so callers must be ready to go on without a
// decoder.
std::unique_ptr<TPDFType1Decoder> TPDFType1Decoder::LoadType1(TFontBytes) { return nullptr; }
std::unique_ptr<TPDFType1Decoder> TPDFType1Decoder::LoadCFF(TFontBytes) { return nullptr; }
const TGlyphOutline* TPDFType1Decoder::Outline(std::string_view) { return nullptr; }
bool TPDFType1Decoder::HasGlyphs() const { return false; }
// False means that the names array was not written.
bool TPDFType1Decoder::GetEncoding(TEncodingNames&) const { return false; }
bool TPDFType1Decoder::IsCIDFont() const { return false; }

// The table is filled once, on the first call, and lives until the program ends, so callers may
// keep the reference. The index is ignored: each of the 256 codes maps to ".notdef".
const std::array<std::string, 256>& BaseEncodingNames(int32_t) {
  static const std::array<std::string, 256> names = [] {
    std::array<std::string, 256> n;
    n.fill(".notdef");
    return n;
  }();
  return names;
}
int32_t FindStandardFontRow(std::string_view) { return 0; }
// One default-made row serves every index, and the reference to it stays valid for the life of the
// program.
const TStandardFontRow& StandardFontRow(int32_t) {
  static const TStandardFontRow row;
  return row;
}
void StandardFontWidths(int32_t, const std::array<std::string, 256>&, const std::array<bool, 256>&,
                        std::array<double, 256>&) {}
const TKexWordPairList* CIDUnicodeTable(int32_t) { return nullptr; }
int32_t HeiseiKakuGoW5Width(uint16_t) { return 0; }
int32_t AdobeIdentityUnicode(int32_t) { return -1; }
// The pointer is not null but the vector is empty, so callers have to test the size rather than
// the pointer.
std::shared_ptr<const std::vector<uint8_t>> BuiltinDingbatsFont() {
  return std::make_shared<const std::vector<uint8_t>>();
}

// Zeroes codes before anything else, so a failed lookup leaves no old values behind. Under the
// identity mapping the code is its own value, but codes[0] takes just the low 16 bits: code
// 0x12345 returns 0x12345 and stores 0x2345.
int32_t TMarrickPDFLibraryCMap::GetValue(uint32_t code, std::array<uint16_t, 4>& codes) const {
  codes = {};
  if (!FIdentityMapping) return -1;
  codes[0] = static_cast<uint16_t>(code);
  return static_cast<int32_t>(code);
}
std::unique_ptr<TMarrickPDFLibraryCMap> TMarrickPDFLibraryCMapParser::ParseCMap(std::string_view) {
  return std::make_unique<TMarrickPDFLibraryCMap>();
}
// A non-empty name is registered once: a second call with it returns the first index and does not
// parse the new text. Empty names skip the lookup, so each such call adds an entry of its own.
// Entries are appended, which keeps ids handed out earlier valid.
int32_t TPDFCMapRegistry::ResourcesAddCMapFromString(const std::string& name, std::string_view text) {
  if (!name.empty()) {
    const int32_t known = GetCMAP(name);
    if (known >= 0) return known;
  }
  FCMaps.push_back(TMarrickPDFLibraryCMapParser::ParseCMap(text));
  FCMaps.back()->FCMapName = name;
  return CMapCount() - 1;
}
int32_t TPDFCMapRegistry::GetCMAP(std::string_view name) {
  for (int32_t i = 0; i < CMapCount(); ++i) {
    if (FCMaps[static_cast<size_t>(i)]->FCMapName == name) return i;
  }
  return -1;
}
// Returns the first 16-bit unit of the mapping. A value of 0 counts as no mapping: under the
// identity mapping code 65 gives 65 and code 0 gives -1, the same answer as for an unknown id.
int32_t TPDFCMapRegistry::ResourceCMapGetValue(int32_t id, uint32_t code) const {
  const TMarrickPDFLibraryCMap* cmap = CMap(id);
  if (cmap == nullptr) return -1;
  std::array<uint16_t, 4> codes{};
  return cmap->GetValue(code, codes) > 0 ? codes[0] : -1;
}
// Reads the text as big-endian byte pairs, so 0x12 0x34 becomes 0x1234. An unknown id yields an
// empty list, not the caller's old one.
void TPDFCMapRegistry::ResourceCMapCodeSplit(int32_t id, pdf::TBytesView text, std::vector<uint16_t>& codes) const {
  codes.clear();
  if (CMap(id) == nullptr) return;
  // Testing at + 1 drops an odd last byte and avoids the wrap-around that size() - 1 would have on
  // empty text.
  for (size_t at = 0; at + 1 < text.size(); at += 2) {
    codes.push_back(static_cast<uint16_t>((static_cast<uint8_t>(text[at]) << 8) | static_cast<uint8_t>(text[at + 1])));
  }
}
// The registry keeps ownership of the returned object. An id out of range, such as the -1 of a
// failed GetCMAP, gives null.
const TMarrickPDFLibraryCMap* TPDFCMapRegistry::CMap(int32_t id) const {
  return id >= 0 && id < CMapCount() ? FCMaps[static_cast<size_t>(id)].get() : nullptr;
}

}  // namespace quarvel::pdf::fonts
