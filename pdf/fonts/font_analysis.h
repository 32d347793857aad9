// AnalyseFont: one font dictionary into a font record (steps 1-13), for the font collection.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "pdf/fonts/cmap.h"
#include "pdf/fonts/font_record.h"

namespace quarvel::pdf {
class TPDFDictionary;
class TPDFObject;
class TPDFStream;
}  // namespace quarvel::pdf

namespace quarvel::pdf::fonts {

class TFontObjects;
class TPDFCMapRegistry;

// CMap streams parsed so far, by stream: fonts that share one are given
// the same result instead of parsing it again (a file can name one large
// CMap from thousands of small font dictionaries).
struct TParsedCMaps {
  std::map<const pdf::TPDFStream*, int32_t> Encodings;  // registry index
  std::map<const pdf::TPDFStream*, std::shared_ptr<const TMarrickPDFLibraryCMap>> ToUnicode;
  std::shared_ptr<const TMarrickPDFLibraryCMap> Identity;
};

struct TFontAnalysisContext {
  TFontObjects& Objects;
  TPDFCMapRegistry& CMaps;
  TParsedCMaps& Parsed;
  // Create glyph sources (and read font programs).
  bool InstallFonts = true;
};

// The record of the font that refOrDict (a reference or a dictionary)
// names; never nullptr. A Type 0 font gives the record of its descendant
// completed as composite, or, without a usable descendant, a record of its
// own. parent is the Type 0 dictionary while its descendant is analysed.
// ObjNum is left 0: the collection sets it.
std::unique_ptr<TPDFFontCollectionData> AnalyseFont(TFontAnalysisContext& context, pdf::TPDFObject* refOrDict,
                                                    pdf::TPDFDictionary* parent = nullptr);

}  // namespace quarvel::pdf::fonts
