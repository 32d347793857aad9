// TPDFFontCollectionData: one analysed font dictionary, everything text
// showing and field appearances need of it: the glyph name of each
// single-byte code, the advance widths, the links from character codes to
// CIDs and glyph indices, and the glyph source. For a Type 0 font one record
// describes the Type 0 font and its descendant together.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/fonts/glyph_source.h"
#include "pdf/fonts/word_pair_list.h"

namespace quarvel::pdf::fonts {

// One entry of a CIDFont's /W2 (vertical metrics of a range of CIDs).
struct TPDFW2Entry {
  int32_t StartCID = 0;
  int32_t EndCID = 0;
  int32_t w1y = 0;
  int32_t v1x = 0;
  int32_t v1y = 0;
};

// A font's /FontBBox as integers: Left = x1, Top = y2, Right = x2, Bottom = y1.
struct TPDFFontBound {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

struct TPDFFontCollectionData {
  // The font's object number (the Type 0 font's for composite fonts); 0 for
  // a direct dictionary.
  uint32_t ObjNum = 0;
  // Advance width of each single-byte code in thousandths of text space.
  std::array<double, 256> Widths{};
  // Vertical metrics default /DW2.
  int32_t DW2_v = 880;
  int32_t DW2_w1 = -1000;
  std::vector<TPDFW2Entry> W2;
  // The font name after substitution.
  std::string FontName;
  // Glyph name per single-byte code: a glyph name, "CID:" + decimal code,
  // "U+" + four hex digits, or empty.
  std::array<std::string, 256> Encoding;
  bool IsComposite = false;
  double Ascent = 0;
  double Descent = 0;
  TPDFFontBound Bound;
  int32_t FirstChar = 0;
  int32_t LastChar = 255;
  // CID -> glyph index, from /CIDToGIDMap (or a collection's CID -> Unicode
  // table for a substituted CJK font).
  TKexWordPairList CIDToGIDMap;
  bool HasOwnCIDToGIDMap = false;
  bool EncodingBuiltIn = false;
  bool SingleByteCMap = false;
  // Name of the encoding CMap ("Identity-H", a /CMapName, ...).
  std::string CIDEncoding;
  // Registry-Ordering-Supplement, e.g. "Adobe-Japan1-4"; empty for simple fonts.
  std::string CIDSystemInfo;
  bool AdobeGIDType0 = false;
  std::string Panose;
  // A font program was found (/FontFile, /FontFile2 or /FontFile3).
  bool Embedded = false;
  // The BaseFont name carries a subset tag ("ABCDEF+Name").
  bool Subsetted = false;
  // /Subtype of the analysed dictionary ("TrueType", "CIDFontType2", ...).
  std::string SubType;
  // The glyph source; may be absent.
  std::unique_ptr<TPDFGlyphSource> Rasterizer;
};

// Whether a BaseFont name carries a subset tag ("ABCDEF+Name"): longer
// than seven characters with a "+" as the seventh.
bool IsSubsetName(const std::string& baseFont);

}  // namespace quarvel::pdf::fonts
