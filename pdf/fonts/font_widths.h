// The width sources of a font dictionary: /FirstChar, /LastChar and
// /Widths of a simple font; /W, /DW2 and /W2 of a CIDFont; the built-in
// widths of HeiseiKakuGo-W5.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "pdf/fonts/font_record.h"

namespace quarvel::pdf {
class TPDFArray;
class TPDFDictionary;
class TPDFObject;
}  // namespace quarvel::pdf

namespace quarvel::pdf::fonts {

class TFontObjects;

// Builds the disjoint ranges of TPDFCIDWidths from ranges in /W order: a
// range adds only the CIDs no earlier range holds, so the first entry of a
// CID wins. CIDs are clamped to 0-65535 and reversed ranges are ignored.
// The result holds at most two ranges more than twice the ranges added
// and never more than the CIDs themselves; adding is O(log n) amortised.
class TCIDWidthsBuilder {
 public:
  void Add(int64_t first, int64_t last, int32_t width);
  TPDFCIDWidths Finish(int32_t defaultWidth);

 private:
  std::map<uint32_t, uint32_t> FCovered;  // merged covered CIDs: first -> last
  std::vector<TPDFCIDWidthRange> FPieces;
};

// /W: "c [w1 w2 ...]" and "c_first c_last w" in any sequence, /DW as the
// default. Parsing ends at the first element of another form (damaged is
// then set); what was read before it stays.
TPDFCIDWidths ReadCIDWidths(const TFontObjects& objects, const pdf::TPDFArray* w, int32_t dw, bool& damaged);

// /DW2: counts only as an array of exactly two numbers (v, w1).
void ReadDW2(const TFontObjects& objects, pdf::TPDFObject* dw2, TPDFFontCollectionData& record);

// /W2: "c_first c_last w1y v1x v1y" gives one entry, "c [w1y v1x v1y ...]"
// one entry per triple; any other element ends the parsing (damaged).
// At most limits::kMaxW2Entries entries are kept (limitHit).
std::vector<TPDFW2Entry> ReadW2(const TFontObjects& objects, const pdf::TPDFArray* w2, bool& damaged,
                                bool& limitHit);

// The built-in Latin proportional widths of HeiseiKakuGo-W5 as CID widths
// (codes without a width are left to the default).
TPDFCIDWidths HeiseiKakuGoW5Widths(int32_t dw);

// /FirstChar, /LastChar (above 255 read as 255) and /Widths of a simple
// font: with /Widths every code first gets MissingWidth again, then element
// i gives code FirstChar + i up to LastChar (codes outside 0-255 ignored;
// a non-number gives 0).
void ReadSimpleWidths(const TFontObjects& objects, const pdf::TPDFDictionary* dict, TPDFFontCollectionData& record);

}  // namespace quarvel::pdf::fonts
