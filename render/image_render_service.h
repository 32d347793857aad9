// TPDFImageRenderService: the renderer's image service. It decodes image
// XObjects and inline images and draws them; decoded XObjects are kept for
// later Do of the same image, within limits::kMaxImageCacheBytes and
// limits::kMaxCachedImages.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "render/image_decoder.h"
#include "render/image_service.h"

namespace quarvel::render {

class TPDFImageRenderService final : public TPDFImageService {
 public:
  void DrawImageXObject(TPDFContentRun& run, pdf::TPDFStream* image, pdf::TPDFIndRef* ref) override;
  void DrawInlineImage(TPDFContentRun& run, const TPDFInlineImage& image) override;
  void ClearCache() override;

  // Images decoded so far (each decode of the same image counts).
  int64_t Decodes() const { return FDecodes; }

 private:
  struct TEntry {
    std::unique_ptr<TPDFDecodedImage> Image;  // nullptr: the image failed
  };
  void Draw(TPDFContentRun& run, const TPDFDecodedImage& image);
  void Remember(const pdf::TPDFStream* stream, std::unique_ptr<TPDFDecodedImage> image);

  std::unordered_map<const pdf::TPDFStream*, TEntry> FCache;
  int64_t FCacheBytes = 0;
  int64_t FDecodes = 0;
};

}  // namespace quarvel::render
