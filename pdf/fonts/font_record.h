// TPDFFontCollectionData: one analysed font dictionary, everything text
// showing and field appearances need of it: the glyph name of each
// single-byte code, the advance widths, the links from character codes to
// CIDs and glyph indices, and the glyph source. For a Type 0 font one record
// describes the Type 0 font and its descendant together.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pdf/fonts/cmap.h"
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

// CIDs First..Last (inclusive) of a CIDFont's /W, with their width in
// thousandths of text space.
struct TPDFCIDWidthRange {
  uint16_t First = 0;
  uint16_t Last = 0;
  int32_t Width = 0;
};

// A composite font's widths (the CIDWidths list): /DW as Default and
// the /W ranges. Ranges are kept as ranges, disjoint and sorted by First;
// where /W names a CID twice its first entry is kept (lookups of the
// list take the first entry of a name).
struct TPDFCIDWidths {
  int32_t Default = 1000;
  std::vector<TPDFCIDWidthRange> Ranges;

  // The /W width of cid; nullopt when no range holds it.
  std::optional<int32_t> Find(uint32_t cid) const;
  // The /W width of cid, else Default.
  int32_t WidthOf(uint32_t cid) const { return Find(cid).value_or(Default); }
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
  // The descriptor's /MissingWidth and /Flags (0 without a descriptor).
  double MissingWidth = 0;
  int32_t Flags = 0;
  // Composite widths (/DW and /W of a CIDFont); absent for simple fonts.
  std::optional<TPDFCIDWidths> CIDWidths;
  // CID -> glyph index from the font's own /CIDToGIDMap stream (CIDs it
  // maps to 0 are left out: they behave as absent).
  TKexWordPairList CIDToGIDMap;
  bool HasOwnCIDToGIDMap = false;
  // For a substituted CJK font: the character collection's CID -> Unicode
  // table, shared by the process (not owned). It could live in
  // CIDToGIDMap; it is separate here so that the own map stays owned.
  const TKexWordPairList* CIDToUnicode = nullptr;
  // Index of the encoding CMap in the collection's CMap registry; -1 none.
  int32_t GIDToCIDMap = -1;
  // The parsed /ToUnicode stream, or an identity map when /ToUnicode is a
  // name. Shared: fonts naming one stream share its map (parsed once).
  std::shared_ptr<const TMarrickPDFLibraryCMap> ToUnicodeMap;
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
  // The glyph source stands in for the font's own program: an installed
  // face (or the built-in dingbats font) chosen by name.
  bool Substituted = false;
  // The installed family asked for when a face was substituted (empty
  // otherwise), with its style and character set.
  std::string SystemFace;
  bool SystemBold = false;
  bool SystemItalic = false;
  int32_t SystemCharset = 1;
  // The glyph source; may be absent.
  std::unique_ptr<TPDFGlyphSource> Rasterizer;
};

// Whether a BaseFont name carries a subset tag ("ABCDEF+Name"): longer
// than seven characters with a "+" as the seventh.
bool IsSubsetName(const std::string& baseFont);

}  // namespace quarvel::pdf::fonts
