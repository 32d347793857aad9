// The CID tables: CID -> Unicode of the Adobe character collections, the
// HeiseiKakuGo-W5 widths, the Adobe-Identity table, and the built-in
// dingbats font.
#include <map>

#include "pdf/fonts/font_tables.h"
#include "pdf/fonts/font_tables_data.h"

namespace quarvel::pdf::fonts {
namespace {

using namespace tables_detail;

// "cid-<code page>": one little-endian 16-bit value per CID (0 = none).
TKexWordPairList LoadCIDTable(const char* name) {
  // A table that is missing or damaged comes back as an empty string, so the loop does not run and
  // the list is assigned no pairs.
  const std::string data = LoadFontTable(name);
  std::vector<TKexWordPairList::TPair> pairs;
  // The division drops an odd last byte, and the 0xFFFF cap keeps the cast of cid to 16 bits below
  // from wrapping onto an earlier CID.
  for (size_t cid = 0; cid < data.size() / 2 && cid <= 0xFFFF; ++cid) {
    const auto* p = reinterpret_cast<const uint8_t*>(data.data() + cid * 2);
    const uint16_t unicode = static_cast<uint16_t>(p[0] | p[1] << 8);
    // Pairs are added in ascending CID order, with gaps where the table holds 0.
    if (unicode) pairs.emplace_back(static_cast<uint16_t>(cid), unicode);
  }
  TKexWordPairList list;
  list.Assign(std::move(pairs));
  return list;
}

// "heisei-kakugo-w5": records of a high byte and 256 big-endian widths.
std::map<uint8_t, std::array<uint16_t, 256>> LoadHeisei() {
  const std::string data = LoadFontTable("heisei-kakugo-w5");
  std::map<uint8_t, std::array<uint16_t, 256>> pages;
  // The subtraction cannot wrap: pos moves on only when a full record of 513 bytes (1 + 256 * 2)
  // was left. A shorter tail is ignored.
  for (size_t pos = 0; data.size() - pos >= 513; pos += 513) {
    const auto* p = reinterpret_cast<const uint8_t*>(data.data() + pos);
    auto& widths = pages[p[0]];
    // Code 0x8140 is found in the record with high byte 0x81 at i = 64, read from bytes 129 and
    // 130 of that record.
    for (size_t i = 0; i < 256; ++i) widths[i] = static_cast<uint16_t>(p[1 + 2 * i] << 8 | p[2 + 2 * i]);
  }
  return pages;
}

}  // namespace

// Each table is loaded on the first request for its code page and then kept, so the pointer stays
// valid. Null means an unknown code page; a table that failed to load still gives a non-null
// pointer.
const TKexWordPairList* CIDUnicodeTable(int32_t codePage) {
  switch (codePage) {
    case 932: {
      static const TKexWordPairList table = LoadCIDTable("cid-932");
      return &table;
    }
    case 936: {
      static const TKexWordPairList table = LoadCIDTable("cid-936");
      return &table;
    }
    case 949: {
      static const TKexWordPairList table = LoadCIDTable("cid-949");
      return &table;
    }
    case 950: {
      static const TKexWordPairList table = LoadCIDTable("cid-950");
      return &table;
    }
    default:
      return nullptr;
  }
}

// A code whose high byte has no record gets 0, which the caller cannot tell from a stored width of
// 0.
int32_t HeiseiKakuGoW5Width(uint16_t code) {
  static const auto pages = LoadHeisei();
  const auto page = pages.find(static_cast<uint8_t>(code >> 8));
  return page == pages.end() ? 0 : page->second[code & 0xFF];
}

int32_t AdobeIdentityUnicode(int32_t cid) {
  // "adobe-identity": 355 little-endian 16-bit values, 0 = none.
  static const std::string data = LoadFontTable("adobe-identity");
  // The test is on the offset of the high byte. With 355 values (710 bytes), CID 354 reads bytes
  // 708 and 709, while CID 355 would need byte 711 and gives -1. The sign is checked first because
  // the cast would turn a negative CID into a huge one.
  if (cid < 0 || static_cast<size_t>(cid) * 2 + 1 >= data.size()) return -1;
  const auto* p = reinterpret_cast<const uint8_t*>(data.data() + cid * 2);
  const int32_t unicode = p[0] | p[1] << 8;
  return unicode ? unicode : -1;
}

TSharedByteSpan BuiltinDingbatsFont() {
  // The lambda runs once, on the first call; later calls return the same span object by value.
  static const TSharedByteSpan font = [] {
    const std::string data = LoadFontTable("dingbats.ttf");
    return ShareBytes(std::vector<uint8_t>(data.begin(), data.end()));
  }();
  return font;
}

}  // namespace quarvel::pdf::fonts
