// TPDFFont's widths: the Widths array of a simple font, the W array of a
// CID font, and the width of one character.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/limits.h"
#include "pdf/fonts/font_tables.h"
#include "pdf/forms/document_font.h"
#include "pdf/forms/document_font_numbers.h"
#include "pdf/syntax/array.h"

namespace quarvel::pdf {
namespace {

using namespace document_font;

// CIDs are 16 bits: W entries beyond are not kept.
constexpr int64_t kMaxCID = 65535;

// Entries of the Adobe-Identity table (CIDs 0-354).
constexpr int32_t kAdobeIdentityEntries = 355;

// The position in the Adobe-Identity table of the last entry with the
// Unicode value unit; -1 when none has it.
int32_t AdobeIdentityIndex(char16_t unit) {
  static const std::vector<int32_t> lastIndex = [] {
    std::vector<int32_t> index(0x10000, -1);
    for (int32_t cid = 0; cid < kAdobeIdentityEntries; ++cid) {
      const int32_t unicode = fonts::AdobeIdentityUnicode(cid);
      if (unicode >= 0 && unicode <= 0xFFFF) index[static_cast<size_t>(unicode)] = cid;
    }
    return index;
  }();
  return lastIndex[unit];
}

}  // namespace

void TPDFFont::ReadSimpleWidths(const TPDFArray& widths, int64_t first, int64_t last) {
  FWidths.clear();
  FFirstChar = static_cast<int32_t>(std::clamp<int64_t>(first, 0, 255));
  FLastChar = static_cast<int32_t>(std::clamp<int64_t>(last, 0, 255));
  if (last < first || last < 0 || first > 255) return;
  // Entries stay at their codes: those for codes outside 0-255 are passed.
  FWidths.assign(static_cast<size_t>(FLastChar - FFirstChar + 1), 0);
  for (int32_t code = FFirstChar; code <= FLastChar; ++code) {
    const int64_t index = code - first;
    if (index >= widths.GetCount()) break;
    TPDFObject* width = FStore.Resolve(widths.GetItem(static_cast<int>(index)));
    FWidths[static_cast<size_t>(code - FFirstChar)] = WidthNumber(width);
  }
}

void TPDFFont::ReadCIDWidths(const TPDFArray& w) {
  std::vector<int32_t> widths;
  int64_t low = kMaxCID + 1, high = -1;
  int64_t budget = limits::kMaxCIDWidthAssignments;
  auto set = [&](int64_t cid, int32_t width) {
    if (widths.size() <= static_cast<size_t>(cid)) widths.resize(static_cast<size_t>(cid) + 1, 0);
    widths[static_cast<size_t>(cid)] = width;
    low = std::min(low, cid);
    high = std::max(high, cid);
    --budget;
  };

  const int count = w.GetCount();
  for (int i = 0; i + 1 < count && budget > 0;) {
    TPDFObject* start = FStore.Resolve(w.GetItem(i));
    TPDFObject* next = FStore.Resolve(w.GetItem(i + 1));
    if (PDFCast<TPDFNumeric>(start) == nullptr || std::isnan(PDFCast<TPDFNumeric>(start)->AsDouble())) break;
    const int64_t cid = CodeNumber(start, 0);
    if (auto* list = PDFCast<TPDFArray>(next)) {
      // c [w1 w2 ...]: CIDs c, c + 1, ...
      const int64_t firstIndex = std::max<int64_t>(0, -cid);
      for (int64_t j = firstIndex; j < list->GetCount() && cid + j <= kMaxCID && budget > 0; ++j) {
        set(cid + j, WidthNumber(FStore.Resolve(list->GetItem(static_cast<int>(j)))));
      }
      i += 2;
      continue;
    }
    // c_first c_last w: one width for the range.
    TPDFObject* width = FStore.Resolve(w.GetItem(i + 2));
    if (PDFCast<TPDFNumeric>(next) == nullptr || PDFCast<TPDFNumeric>(width) == nullptr) break;
    const int64_t from = std::max<int64_t>(cid, 0);
    const int64_t to = std::min(CodeNumber(next, -1), kMaxCID);
    const int32_t value = WidthNumber(width);
    for (int64_t c = from; c <= to && budget > 0; ++c) set(c, value);
    i += 3;
  }
  if (high < 0) return;
  FWidths = std::move(widths);
  FFirstChar = static_cast<int32_t>(low);
  FLastChar = static_cast<int32_t>(high);
}

// The CID of a unit: under Identity-H or Identity-V the code the table
// writes for it; else the unit itself, or for the Adobe-Identity
// collection the unit's position in that collection's table plus 2.
int32_t TPDFFont::CIDWidth(char16_t unit) const {
  const bool adobeIdentity = FFontType == TPDFFontType::TrueTypeCID && FCIDSystemInfo == "Adobe-Identity-0";
  // Past the end of the widths: 0 for the Adobe-Identity collection, else
  // 500.
  const int32_t beyond = adobeIdentity ? 0 : 500;
  auto at = [&](int64_t cid) {
    return cid >= 0 && static_cast<size_t>(cid) < FWidths.size() ? FWidths[static_cast<size_t>(cid)] : beyond;
  };
  uint32_t code = 0;
  if (FCodesAreCIDs && CodeOf(unit, code)) return at(code);
  if (adobeIdentity) {
    const int32_t index = AdobeIdentityIndex(unit);
    if (index >= 0) return at(index + 2);
  }
  return at(unit);
}

int32_t TPDFFont::CharWidth(char16_t unit) const {
  if (unit == 0x00A0) unit = 0x0020;
  if (FFontType == TPDFFontType::Type1CID || FFontType == TPDFFontType::TrueTypeCID) return CIDWidth(unit);
  if (FFontType == TPDFFontType::CJK) {
    const int32_t width = fonts::HeiseiKakuGoW5Width(unit);
    return width != 0 ? width : 1000;
  }
  uint32_t code = 0;
  if (!CodeOf(unit, code)) return 0;
  if (code < static_cast<uint32_t>(std::max(FFirstChar, 0)) || static_cast<int64_t>(code) > FLastChar) return 0;
  const size_t index = code - static_cast<uint32_t>(FFirstChar);
  return index < FWidths.size() ? FWidths[index] : 0;
}

}  // namespace quarvel::pdf
