// TPDFFont: a font of the document as the appearance writer needs it: the
// width of each character, the bounding box and descent, and the bytes
// that encode a text in it. Read from a font dictionary of the form's
// default resources, or created as one of the standard 14 fonts. The
// renderer has its own font analysis and does not use this.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "pdf/fonts/cmap.h"
#include "pdf/forms/object_store.h"

namespace quarvel::pdf {

// Kinds of document font. Embedded, packaged, subset and Unicode fonts are
// those the engine embeds itself; fonts read or created here are never of
// those kinds.
enum class TPDFFontType : int32_t {
  Unknown = 0,
  Standard = 1,
  TrueTypeRef = 2,
  TrueTypeEmbed = 3,
  Packaged = 4,
  Type1 = 5,
  Subset = 6,
  Type3 = 7,
  Type1CID = 8,
  TrueTypeCID = 9,
  CJK = 10,
  Unicode = 11,
};

// The font bounding box in glyph units: Left llx, Bottom lly, Right urx,
// Top ury.
struct TPDFFontBound {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
};

class TPDFFont {
 public:
  // An empty font known by resourceName ("Helv"), reading and writing
  // objects through store (which must outlive it).
  TPDFFont(TPDFObjectStore& store, TBytesView resourceName);
  TPDFFont(const TPDFFont&) = delete;
  TPDFFont& operator=(const TPDFFont&) = delete;

  // Reads the font dictionary that ref names. A reference to anything but
  // a dictionary leaves the font empty (kind Unknown, every width 0).
  void PopulateFromIndRef(TPDFRefNum ref);
  // Makes a standard font dictionary (Type, Subtype Type1, BaseFont, and
  // Encoding WinAnsiEncoding except for Symbol and ZapfDingbats), registers
  // it as a new indirect object and takes its metrics from the standard-14
  // row (1-14). False when the store refuses the new object or the row is
  // not 1-14.
  bool NewStandardFont(TBytesView baseFont, int32_t row);

  // The width of one UTF-16 unit in thousandths of the em.
  int32_t CharWidth(char16_t unit) const;
  // The bytes to write in a string operand for text: each unit's code, a
  // unit without one as the space's code, or else as its two big-endian
  // bytes.
  TBytes GetCharacterCodes(std::u16string_view text) const;
  // True when the encoding has a code of its own for unit.
  bool CanEncode(char16_t unit) const;

  const TBytes& Name() const { return FName; }
  const TBytes& FontName() const { return FFontName; }
  const TBytes& FontFamily() const { return FFontFamily; }
  TPDFRefNum IndRef() const { return FIndRef; }
  TPDFFontType FontType() const { return FFontType; }
  bool IsEmbedded() const { return FIsEmbedded; }
  bool IsSubsetted() const { return FIsSubsetted; }
  bool IsUnicodeFont() const { return FFontType == TPDFFontType::Unicode; }
  // "Registry-Ordering-Supplement" of a Type 0 font; empty otherwise.
  const std::string& CIDSystemInfo() const { return FCIDSystemInfo; }
  bool HasDescendantFont() const { return FHasDescendantFont; }
  int32_t FirstChar() const { return FFirstChar; }
  int32_t LastChar() const { return FLastChar; }
  // Simple fonts: by code - FirstChar; CID fonts: by CID.
  const std::vector<int32_t>& Widths() const { return FWidths; }
  int32_t Ascent() const { return FAscent; }
  int32_t Descent() const { return FDescent; }
  int32_t Height() const { return FHeight; }
  const TPDFFontBound& Bound() const { return FBound; }
  // Unicode (2-byte inputs) to code bytes.
  const fonts::TMarrickPDFLibraryCMap& EncodingCMap() const { return *FEncodingCMap; }

 private:
  // Empties everything but the resource name.
  void Reset();
  // Type 0 and CID fonts: the ToUnicode map and its inverse, the
  // descendant (which becomes dict, its Subtype subtype) and the system
  // info.
  void ReadComposite(TPDFDictionary* top, TPDFDictionary*& dict, TBytes& subtype);
  // The Unicode-to-code table from Encoding; standardRow is the
  // standard-14 row a font without descriptor matched (0: none).
  void ReadEncoding(TPDFDictionary* top, TPDFDictionary* dict, bool composite, int32_t standardRow);
  void ReadDescriptor(TPDFDictionary* descriptor, int32_t row);
  void ReadBBox(TPDFObject* bbox);
  // Widths for codes first..last, kept for the part within 0-255.
  void ReadSimpleWidths(const TPDFArray& widths, int64_t first, int64_t last);
  void ReadCIDWidths(const TPDFArray& w);
  void SetStandardMetrics(int32_t row);
  // The code the encoding table gives unit; false when it has none.
  bool CodeOf(char16_t unit, uint32_t& code) const;
  int32_t CIDWidth(char16_t unit) const;

  TPDFObjectStore& FStore;
  TBytes FName;
  TBytes FFontName;
  TBytes FFontFamily;
  TPDFRefNum FIndRef;
  TPDFFontType FFontType = TPDFFontType::Unknown;
  bool FIsEmbedded = false;
  bool FIsSubsetted = false;
  std::string FCIDSystemInfo;
  bool FHasDescendantFont = false;
  std::vector<int32_t> FWidths;
  int32_t FFirstChar = 0;
  int32_t FLastChar = 0;
  int32_t FAscent = 0;
  int32_t FDescent = 0;
  int32_t FHeight = 0;
  TPDFFontBound FBound;
  std::unique_ptr<fonts::TMarrickPDFLibraryCMap> FEncodingCMap;
  // A Type 0 font with an Identity-H or Identity-V encoding: its codes are
  // its CIDs.
  bool FCodesAreCIDs = false;
};

}  // namespace quarvel::pdf
