// TPDFImageService: where images join the content interpreter: image
// XObjects and inline images, once the interpreter has found them visible.
// The renderer owns one, the default below unless another is installed.
#pragma once

#include <utility>
#include <vector>

#include "base/bytes.h"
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
  // Forgets decoded images (between pages).
  virtual void ClearCache() {}
};

// Images left undrawn (for callers that want pages without pictures).
class TPDFBasicImageService final : public TPDFImageService {
 public:
  void DrawImageXObject(TPDFContentRun& /*run*/, pdf::TPDFStream* /*image*/, pdf::TPDFIndRef* /*ref*/) override {}
  void DrawInlineImage(TPDFContentRun& /*run*/, const TPDFInlineImage& /*image*/) override {}
};

}  // namespace quarvel::render
