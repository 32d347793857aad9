// AnalyseFont: one font dictionary into a font record (Part 6.5, steps
// 1-13), for the font collection.
#pragma once

#include <memory>

#include "pdf/fonts/font_record.h"

namespace quarvel::pdf {
class TPDFDictionary;
class TPDFObject;
}  // namespace quarvel::pdf

namespace quarvel::pdf::fonts {

class TFontObjects;
class TPDFCMapRegistry;

struct TFontAnalysisContext {
  TFontObjects& Objects;
  TPDFCMapRegistry& CMaps;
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
