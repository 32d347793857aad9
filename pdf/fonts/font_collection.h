// TPDFFontCollection: a document's font cache. It analyses each font
// dictionary once into a font record (TPDFFontCollectionData), keeps the
// document's CMap registry, splits shown strings into codes and chooses
// the glyph selector and width of each code.
//
// (Interface agreed between the fonts layer and text showing; the
// analysis fills it in.)
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "pdf/fonts/font_record.h"

namespace quarvel {
class TDiagnostics;
}
namespace quarvel::pdf {
class TPDFDocument;
class TPDFDictionary;
class TPDFIndRef;
class TPDFObject;
}  // namespace quarvel::pdf

namespace quarvel::pdf::fonts {

// What text showing needs of one character code of a composite font.
struct TGlyphChoice {
  std::string Selector;   // "GID:" + n, "U+XXXX", ...
  double Width = 1000;    // thousandths of text space
  bool HasWidth = false;  // the font has CIDWidths and an entry applied
};

class TPDFFontCollection {
 public:
  // Objects are resolved and streams decoded through the document; damage
  // and skipped input become warnings on it.
  explicit TPDFFontCollection(pdf::TPDFDocument& document);
  ~TPDFFontCollection();

  // Create glyph sources while analysing (every renderer sets it).
  bool FInstallFonts = true;

  // Makes the font named by the reference current: analysed once per
  // object number. nullptr when the reference leads nowhere usable (a
  // record with defaults is still made for a non-dictionary).
  TPDFFontCollectionData* GetFontData(pdf::TPDFIndRef* ref);
  // A font given as a direct dictionary: analysed at every call.
  TPDFFontCollectionData* GetFontDataFromDict(pdf::TPDFDictionary* dict);
  // Makes the record with that object number current when there is one.
  TPDFFontCollectionData* FastGetFontData(uint32_t objNum);
  TPDFFontCollectionData* Current() const;

  // Splits a decoded string operand into the codes of a composite font.
  void GetCodeList(const TPDFFontCollectionData& font, pdf::TBytesView text, std::vector<uint16_t>& codes);
  // The glyph selector and width of one code of a composite font.
  TGlyphChoice SelectGlyph(const TPDFFontCollectionData& font, uint16_t code);

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace quarvel::pdf::fonts
