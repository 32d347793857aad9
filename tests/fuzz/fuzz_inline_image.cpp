// Fuzz target for the inline image parser: the input is content that
// follows BI, read image after image while images are found. Every
// colour-space resource has three components, so that raw data of any
// named space has a known size. Whatever the input, the position stays in
// the content and moves on, and the data is a view of the content before
// the EI.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pdf/syntax/syntax.h"
#include "render/inline_image.h"

namespace {

using namespace quarvel;

// Images read from one input: a few, so that the work stays linear.
constexpr int kMaxImagesPerInput = 8;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const pdf::TBytesView content(reinterpret_cast<const char*>(bytes), size);
  pdf::TPDFStructure scratch;
  const render::TPDFNamedSpaceComponents named = [](pdf::TBytesView) { return 3; };
  size_t position = 0;
  for (int count = 0; count < kMaxImagesPerInput && position < size; ++count) {
    scratch.Clear();
    render::TPDFInlineImage image;
    const size_t before = position;
    const bool found = render::ParseInlineImage(content, position, scratch, named, image);
    Check(position <= size);
    Check(position >= before);
    Check(image.Dict != nullptr);
    if (!found) break;
    Check(position > before);
    Check(before <= image.ImageStart && image.ImageStart <= image.ImageEnd && image.ImageEnd + 2 <= position);
    Check(image.Data.data() == content.data() + image.ImageStart);
    Check(image.Data.size() == image.ImageEnd - image.ImageStart);
    // The dictionary writes back as text.
    image.Dict->Output();
  }
  return 0;
}
