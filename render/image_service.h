// TPDFImageService: where images join the content interpreter: image
// XObjects and inline images, once the interpreter has found them visible.
// The renderer owns one, the default below unless another is installed.
#pragma once

#include "render/inline_image.h"

namespace quarvel::pdf {
class TPDFIndRef;
class TPDFStream;
}  // namespace quarvel::pdf

namespace quarvel::render {

class TPDFContentRun;

class TPDFImageService {
 public:
  virtual ~TPDFImageService() = default;

  // An image XObject, with the reference it was reached through (nullptr
  // for a direct stream).
  virtual void DrawImageXObject(TPDFContentRun& run, pdf::TPDFStream* image, pdf::TPDFIndRef* ref) = 0;
  virtual void DrawInlineImage(TPDFContentRun& run, const TPDFInlineImage& image) = 0;
};

// The default: images are not decoded yet, so they leave the page as it
// is.
class TPDFBasicImageService final : public TPDFImageService {
 public:
  void DrawImageXObject(TPDFContentRun& /*run*/, pdf::TPDFStream* /*image*/, pdf::TPDFIndRef* /*ref*/) override {}
  void DrawInlineImage(TPDFContentRun& /*run*/, const TPDFInlineImage& /*image*/) override {}
};

}  // namespace quarvel::render
