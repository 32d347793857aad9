// TPDFContentRun: inline images (BI ... ID data EI). The dictionary and
// the data are cut from the content so that image bytes are never read as
// operators; drawing them is the image service's business.
#include "render/inline_image.h"
#include "render/interp.h"

namespace quarvel::render {

using namespace quarvel::pdf;

int TPDFContentRun::InlineSpaceComponents(TBytesView name) const {
  TPDFDictionary* spaces = ResourceDict("ColorSpace");
  if (spaces == nullptr) return 0;
  TPDFObject* space = FCore.Access().Entry(spaces, name);
  if (space == nullptr) return 0;
  const TPDFColorSpaceInfo info = DescribeColorSpace(space, FCore.Access());
  return info.Family == cfPattern ? 0 : info.Components;
}

void TPDFContentRun::InlineImage() {
  // One factory for the run's inline images, emptied for each: the
  // dictionary lives until the image service is done with it.
  if (FInlineScratch == nullptr) FInlineScratch = std::make_unique<TPDFStructure>();
  FInlineScratch->Clear();
  TPDFInlineImage image;
  size_t position = FTokens.Position();
  const bool found = ParseInlineImage(
      FTokens.Content(), position, *FInlineScratch, [this](TBytesView name) { return InlineSpaceComponents(name); },
      image);
  FTokens.SetPosition(position);
  if (found && FVisible) FCore.Images().DrawInlineImage(*this, image);
}

}  // namespace quarvel::render
