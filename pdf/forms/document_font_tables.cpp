#include "pdf/forms/document_font_tables.h"

#include <algorithm>
#include <cmath>

#include "base/limits.h"
#include "pdf/fonts/font_tables.h"

namespace quarvel::pdf::document_font {
namespace {

using namespace fonts;

// One mapping of a table: a UTF-16 unit and the code bytes it encodes as.
struct TUnitCode {
  uint16_t Unit = 0;
  uint32_t Code = 0;
  int32_t Size = 1;  // code bytes
};

// Adds the mappings in ascending unit order, so that each one appends to
// its section instead of being inserted into it.
void AddMappings(TCMap& cmap, std::vector<TUnitCode>& mappings) {
  std::stable_sort(mappings.begin(), mappings.end(), [](const TUnitCode& a, const TUnitCode& b) {
    return a.Unit != b.Unit ? a.Unit < b.Unit : a.Code < b.Code;
  });
  std::string bytes;
  for (const TUnitCode& m : mappings) {
    bytes.clear();
    for (int32_t i = m.Size - 1; i >= 0; --i) bytes.push_back(static_cast<char>((m.Code >> (8 * i)) & 0xFF));
    cmap.AddMapping(2, m.Unit, bytes);
  }
}

// A one-byte table over the given mappings, code space from the smallest
// to the largest code.
std::unique_ptr<TCMap> OneByteTableOf(std::vector<TUnitCode> mappings) {
  auto cmap = std::make_unique<TCMap>();
  if (mappings.empty()) return cmap;
  uint32_t low = 255, high = 0;
  for (const TUnitCode& m : mappings) {
    low = std::min(low, m.Code);
    high = std::max(high, m.Code);
  }
  cmap->AddCodespaceRange(low, high, 1);
  AddMappings(*cmap, mappings);
  return cmap;
}


}  // namespace

int32_t BaseEncodingByName(TBytesView name) {
  if (name == "StandardEncoding") return beStandard;
  if (name == "MacRomanEncoding") return beMacRoman;
  if (name == "WinAnsiEncoding") return beWinAnsi;
  if (name == "PDFDocEncoding") return bePDFDoc;
  if (name == "MacExpertEncoding") return beMacExpert;
  return -1;
}

TCodeUnicodes BaseEncodingUnicodes(int32_t base) {
  TCodeUnicodes unicodes{};
  if (base == beMacExpert) {
    const auto& names = BaseEncodingNames(beMacExpert);
    for (size_t code = 0; code < names.size(); ++code) {
      const uint32_t unicode = GlyphNameToUnicode(names[code]);
      if (unicode <= 0xFFFF) unicodes[code] = static_cast<uint16_t>(unicode);
    }
    return unicodes;
  }
  for (const TLatinGlyph& glyph : LatinCharset()) {
    uint8_t code = glyph.Win;
    if (base == beStandard) code = glyph.Std;
    if (base == beMacRoman) code = glyph.Mac;
    if (base == bePDFDoc) code = glyph.PDF;
    if (code != 0) unicodes[code] = glyph.Unicode;
  }
  return unicodes;
}

void ApplyDifferences(TPDFObjectStore& store, const TPDFArray& differences, TCodeUnicodes& unicodes) {
  // -1 until the first number: names before it have no code.
  int32_t code = -1;
  for (TPDFObject* item : differences.Items()) {
    TPDFObject* value = store.Resolve(item);
    if (auto* number = PDFCast<TPDFNumeric>(value)) {
      const double v = number->AsDouble();
      // Anything outside 0-255 (NaN included) skips the names up to the
      // next number.
      code = v >= 0 && v <= 255 ? static_cast<int32_t>(std::lround(v)) : 256;
      continue;
    }
    auto* name = PDFCast<TPDFName>(value);
    if (name == nullptr || code < 0 || code > 255) continue;
    const uint32_t unicode = GlyphNameToUnicode(name->GetValue());
    unicodes[static_cast<size_t>(code)] = unicode <= 0xFFFF ? static_cast<uint16_t>(unicode) : 0;
    ++code;
  }
}

std::unique_ptr<TCMap> OneByteTable(const TCodeUnicodes& unicodes) {
  std::vector<TUnitCode> mappings;
  for (uint32_t code = 0; code < unicodes.size(); ++code) {
    if (unicodes[code] != 0) mappings.push_back({unicodes[code], code, 1});
  }
  return OneByteTableOf(std::move(mappings));
}

std::unique_ptr<TCMap> OneByteIdentityTable() {
  std::vector<TUnitCode> mappings;
  for (uint32_t code = 0; code < 256; ++code) mappings.push_back({static_cast<uint16_t>(code), code, 1});
  return OneByteTableOf(std::move(mappings));
}

std::unique_ptr<TCMap> SymbolTable() {
  std::vector<TUnitCode> mappings;
  for (const TSymbolGlyph& glyph : fonts::SymbolTable()) {
    if (glyph.Unicode != 0) mappings.push_back({glyph.Unicode, glyph.Code, 1});
  }
  auto cmap = std::make_unique<TCMap>();
  cmap->AddCodespaceRange(32, 254, 1);
  AddMappings(*cmap, mappings);
  return cmap;
}

std::unique_ptr<TCMap> DingbatsTable() {
  std::vector<TUnitCode> mappings;
  for (uint32_t code = 32; code <= 254; ++code) mappings.push_back({static_cast<uint16_t>(code), code, 1});
  return OneByteTableOf(std::move(mappings));
}

void AddInverseMappings(TCMap& toUnicode) {
  // The codespace range that holds a code, found through an index: a
  // damaged CMap may hold many ranges, and every code is looked up.
  TCMapRangeIndex codespaces;
  auto codeSize = [&](uint32_t code) {
    const int32_t at = codespaces.Find(toUnicode.CodespaceRanges(), code, true);
    const int32_t size = at < 0 ? 0 : toUnicode.CodespaceRanges()[static_cast<size_t>(at)].Value[0];
    if (size >= 1 && size <= 4) return size;
    return code <= 0xFFFF ? 2 : 4;
  };

  // Codes visited over all ranges stay within the entries a CMap may hold.
  uint64_t budget = limits::kMaxCMapEntries;
  std::vector<TUnitCode> mappings;
  for (const TMarrickPDFLibraryCMapRange& range : toUnicode.BFRanges()) {
    if (budget == 0) break;
    // Only a single-unit destination can be written back as one code.
    const bool single = range.Value[0] != 0 && range.Value[1] == 0 && range.Value[2] == 0 && range.Value[3] == 0;
    if (!single || range.StartCode > range.EndCode) {
      --budget;
      continue;
    }
    const uint64_t span = uint64_t(range.EndCode) - range.StartCode + 1;
    const uint64_t count = std::min({span, limits::kMaxInverseRangeCodes, budget});
    budget -= count;
    for (uint64_t i = 0; i < count; ++i) {
      // The destination counts up with the code, 16 bits wide; one that
      // wraps to 0 gives nothing.
      const auto unit = static_cast<uint16_t>(range.Value[0] + i);
      if (unit == 0) continue;
      const auto code = static_cast<uint32_t>(range.StartCode + i);
      mappings.push_back({unit, code, codeSize(code)});
    }
  }
  // The lowest code of each unit (sorted by unit, then code).
  std::sort(mappings.begin(), mappings.end(), [](const TUnitCode& a, const TUnitCode& b) {
    return a.Unit != b.Unit ? a.Unit < b.Unit : a.Code < b.Code;
  });
  mappings.erase(std::unique(mappings.begin(), mappings.end(),
                             [](const TUnitCode& a, const TUnitCode& b) { return a.Unit == b.Unit; }),
                 mappings.end());
  AddMappings(toUnicode, mappings);
}

std::vector<int32_t> StandardWidths(int32_t row) {
  std::vector<int32_t> widths(232, 0);
  if (row >= 13) {
    const std::vector<int32_t> symbolic = SymbolicWidths(row);
    std::copy(symbolic.begin(), symbolic.end(), widths.begin() + (32 - 24));
    return widths;
  }
  for (const TLatinGlyph& glyph : LatinCharset()) {
    if (glyph.Win < 24) continue;
    widths[glyph.Win - 24u] = StandardGlyphWidth(row, glyph.Name).value_or(0);
  }
  widths[160 - 24] = widths[32 - 24];
  return widths;
}

std::vector<int32_t> SymbolicWidths(int32_t row) {
  std::vector<int32_t> widths(223, 0);
  if (row == 13) {
    for (const TSymbolGlyph& glyph : fonts::SymbolTable()) {
      if (glyph.Code >= 32 && glyph.Code <= 254) widths[glyph.Code - 32u] = glyph.Width;
    }
  } else if (row == 14) {
    std::array<double, 256> byCode{};
    const std::array<bool, 256> differenced{};
    StandardFontWidths(14, BaseEncodingNames(beStandard), differenced, byCode);
    for (size_t code = 32; code <= 254; ++code) widths[code - 32] = static_cast<int32_t>(byCode[code]);
  }
  return widths;
}

}  // namespace quarvel::pdf::document_font
