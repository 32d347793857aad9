// The built-in stamps drawn for a Stamp annotation that has no appearance
// of its own: a rounded grey frame around the stamp's word in outlined
// capitals, as content of a 120 x 31 box with its origin at the lower
// left.
#pragma once

#include "base/bytes.h"

namespace quarvel::pdf {
class TPDFDictionary;
}

namespace quarvel::render {

// The size of a stamp's box in its own units.
inline constexpr double kStampWidth = 120;
inline constexpr double kStampHeight = 31;

// The stamp's word for a stamp name ("NotApproved" -> "NOT APPROVED");
// names that are no built-in stamp give Draft's word.
pdf::TBytesView StampWord(pdf::TBytesView name);

// The content that draws the stamp of that name (as StampWord chooses).
// Its text uses the font named /StampFont in StampResourceOwner's
// Resources.
pdf::TBytes StampContent(pdf::TBytesView name);

// A dictionary whose Resources hold the font the stamps are lettered in.
// Built once and never changed or freed: renderers of any thread may run
// stamps with it, and the font caches that key fonts by their dictionary
// can never meet a different dictionary at its address.
pdf::TPDFDictionary* StampResourceOwner();

}  // namespace quarvel::render
