// Inline images: the BI ... ID data EI sequence of a content stream, read
// into an image dictionary and the data, with the end of the data found
// by the rules its filter allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "base/bytes.h"

namespace quarvel::pdf {
class TPDFDictionary;
class TPDFStructure;
}  // namespace quarvel::pdf

namespace quarvel::render {

struct TPDFInlineImage {
  // The image dictionary, made in the caller's scratch factory: keys under
  // their full names (W is Width, CS ColorSpace, ...), the abbreviated
  // names of colour spaces (G, RGB, CMYK, I) and filters (AHx, A85, LZW,
  // Fl, RL, CCF, DCT) expanded, in arrays too. A colour space that names a
  // resource stays that name.
  pdf::TPDFDictionary* Dict = nullptr;
  // The data, as the content holds it (it may run a few bytes past the
  // end of the encoded data; the decoders ignore them).
  pdf::TBytesView Data;
  // Where the data starts and ends in the content.
  size_t ImageStart = 0;
  size_t ImageEnd = 0;
};

// The colour components a colour-space resource of this name has (for
// the expected size of uncompressed data), 0 when unknown.
using TPDFNamedSpaceComponents = std::function<int(pdf::TBytesView name)>;

// Parses an inline image whose BI ends just before position. On success
// position is after the EI and image holds the dictionary and data; false
// when no ID or no end of the data is found (position is then at the end
// of what was read).
bool ParseInlineImage(pdf::TBytesView content, size_t& position, pdf::TPDFStructure& scratch,
                      const TPDFNamedSpaceComponents& namedSpaceComponents, TPDFInlineImage& image);

}  // namespace quarvel::render
