// TPDFImageService: where images join the content interpreter: image
// XObjects and inline images, once the interpreter has found them visible.
// The renderer owns one, the default below unless another is installed.
#pragma once

#include <utility>
#include <vector>

#include "base/bytes.h"

namespace quarvel::pdf {
class TPDFIndRef;
class TPDFStream;
}  // namespace quarvel::pdf

namespace quarvel::render {

class TPDFContentRun;

// An inline image as the content holds it: the dictionary entries between
// BI and ID (keys without "/", abbreviations as written; values as their
// PDF text) and the data between ID and EI.
struct TPDFInlineImageData {
  std::vector<std::pair<pdf::TBytes, pdf::TBytesView>> Entries;
  pdf::TBytesView Data;

  // The value of the first entry named by either key, or empty.
  pdf::TBytesView Find(pdf::TBytesView key, pdf::TBytesView abbreviation = {}) const;
};

class TPDFImageService {
 public:
  virtual ~TPDFImageService() = default;

  // An image XObject, with the reference it was reached through (nullptr
  // for a direct stream).
  virtual void DrawImageXObject(TPDFContentRun& run, pdf::TPDFStream* image, pdf::TPDFIndRef* ref) = 0;
  virtual void DrawInlineImage(TPDFContentRun& run, const TPDFInlineImageData& image) = 0;
};

// The default: images are not decoded yet, so they leave the page as it
// is.
class TPDFBasicImageService final : public TPDFImageService {
 public:
  void DrawImageXObject(TPDFContentRun& /*run*/, pdf::TPDFStream* /*image*/, pdf::TPDFIndRef* /*ref*/) override {}
  void DrawInlineImage(TPDFContentRun& /*run*/, const TPDFInlineImageData& /*image*/) override {}
};

}  // namespace quarvel::render
