// TPDFImageRenderService: decoding, caching and drawing images.
#include "render/image_render_service.h"

#include <cmath>

#include "base/limits.h"
#include "pdf/syntax/filters.h"
#include "render/inline_image.h"
#include "render/interp.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

constexpr const char* kImageError = "Error rendering image";

double Distance(draw::Point a, draw::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Device pixels along the image's width and height under the matrix.
void DeviceExtent(const draw::Matrix& m, double& width, double& height) {
  const draw::Point origin = m.Map({0, 0});
  width = Distance(m.Map({1, 0}), origin);
  height = Distance(m.Map({0, 1}), origin);
}

// The byte filters of an inline image's Filter entry, run on its data up
// to the image codec.
TBytes RunInlineFilters(const TPDFObjectAccess& access, TPDFDictionary* dict, TBytesView data) {
  std::vector<filters::TFilterStep> steps;
  for (const TPDFImageFilter& filter : ImageFilters(access, dict)) {
    filters::TFilterStep step;
    step.Name = filter.Name;
    if (TPDFDictionary* p = filter.Parms) {
      step.Parms.Predictor = access.Integer(access.Entry(p, "Predictor"), 1);
      step.Parms.Colors = access.Integer(access.Entry(p, "Colors"), 1);
      step.Parms.BitsPerComponent = access.Integer(access.Entry(p, "BitsPerComponent"), 8);
      step.Parms.Columns = access.Integer(access.Entry(p, "Columns"), 1);
      step.Parms.EarlyChange = access.Integer(access.Entry(p, "EarlyChange"), 1);
    }
    steps.push_back(std::move(step));
  }
  if (steps.empty()) return TBytes(data);
  return filters::RunFilterChain(data, steps).Data;
}

}  // namespace

void TPDFImageRenderService::DrawImageXObject(TPDFContentRun& run, TPDFStream* stream, TPDFIndRef* /*ref*/) {
  TPDFRendererCore& core = run.Core();
  const draw::Matrix& m = core.CanvasMat();
  double width = 0, height = 0;
  DeviceExtent(m, width, height);

  auto found = FCache.find(stream);
  if (found != FCache.end()) {
    const TPDFDecodedImage* cached = found->second.Image.get();
    if (cached == nullptr) {
      core.RecordError(kImageError);
      return;
    }
    // An image kept at a lower resolution than this Do needs is decoded
    // again.
    const double need = std::min(width, height);
    const bool enough = cached->Reduction == 1 || (cached->Image != nullptr && cached->Image->width() >= width &&
                                                   cached->Image->height() >= height) ||
                        (cached->Stencil != nullptr && cached->Stencil->width() >= width &&
                         cached->Stencil->height() >= height);
    if (enough || need <= 0) {
      Draw(run, *cached);
      return;
    }
  }

  const TPDFImageData data = ImageStreamData(core, stream);
  TPDFImageInput input;
  input.Dict = stream->GetDictionary();
  input.Data = data.Bytes;
  input.Inflated = data.Inflated;
  input.DeviceWidth = width;
  input.DeviceHeight = height;
  auto image = std::make_unique<TPDFDecodedImage>();
  TPDFImageDecoder decoder(core);
  ++FDecodes;
  if (!decoder.Load(input, *image)) {
    core.RecordError(kImageError);
    Remember(stream, nullptr);
    return;
  }
  Draw(run, *image);
  Remember(stream, std::move(image));
}

void TPDFImageRenderService::Remember(const TPDFStream* stream, std::unique_ptr<TPDFDecodedImage> image) {
  if (auto it = FCache.find(stream); it != FCache.end()) {
    if (it->second.Image != nullptr) FCacheBytes -= it->second.Image->Bytes();
    FCache.erase(it);
  }
  const int64_t bytes = image != nullptr ? image->Bytes() : 0;
  // The cache is dropped whole once it would hold too much.
  if (FCacheBytes + bytes > limits::kMaxImageCacheBytes ||
      FCache.size() + 1 > static_cast<size_t>(limits::kMaxCachedImages)) {
    ClearCache();
  }
  if (bytes > limits::kMaxImageCacheBytes) return;
  FCacheBytes += bytes;
  FCache[stream].Image = std::move(image);
}

void TPDFImageRenderService::DrawInlineImage(TPDFContentRun& run, const TPDFInlineImage& inlineImage) {
  TPDFRendererCore& core = run.Core();
  double width = 0, height = 0;
  DeviceExtent(core.CanvasMat(), width, height);
  const TBytes data = RunInlineFilters(core.Access(), inlineImage.Dict, inlineImage.Data);
  TPDFImageInput input;
  input.Dict = inlineImage.Dict;
  input.Data = data;
  input.Resources = run.Resources();
  input.Inline = true;
  input.DeviceWidth = width;
  input.DeviceHeight = height;
  TPDFDecodedImage image;
  TPDFImageDecoder decoder(core);
  ++FDecodes;
  // A half-built image is never drawn; an inline image that fails leaves
  // no error text, as its page draws on without it.
  if (!decoder.Load(input, image)) return;
  Draw(run, image);
}

// An upright image's unit square snapped to whole device pixels: both edges
// go to the nearest pixel boundary, and an image never shrinks below one
// pixel. Images then keep sharp edges and tile without seams, as other
// renderers draw them.
static draw::Matrix GridFitted(const draw::Matrix& m) {
  constexpr double kUpright = 1e-9;
  if (std::abs(m.b) > kUpright || std::abs(m.c) > kUpright) return m;
  const auto fit = [](double start, double extent, double& outStart, double& outExtent) {
    double lo = std::min(start, start + extent), hi = std::max(start, start + extent);
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi - lo > 1e7) {
      outStart = start;
      outExtent = extent;
      return;
    }
    double a = std::nearbyint(lo), b = std::nearbyint(hi);
    if (b - a < 1) {
      a = std::floor((lo + hi) / 2);
      b = a + 1;
    }
    // The snapped range keeps the direction of the original.
    outStart = extent >= 0 ? a : b;
    outExtent = extent >= 0 ? b - a : a - b;
  };
  draw::Matrix out = m;
  fit(m.e, m.a, out.e, out.a);
  fit(m.f, m.d, out.f, out.d);
  return out;
}

void TPDFImageRenderService::Draw(TPDFContentRun& run, const TPDFDecodedImage& image) {
  TPDFRendererCore& core = run.Core();
  TPDFGenericCanvas& surface = run.Surface();
  const draw::Matrix m = GridFitted(core.CanvasMat());
  // Pixel (u, v) of a w x h image lies at (u / w, 1 - v / h) of the unit
  // square.
  const auto toDevice = [&](int w, int h) {
    return draw::Multiply(draw::Matrix{1.0 / w, 0, 0, -1.0 / h, 0, 1}, m);
  };
  // Images enlarged four times or more on both sides keep their pixels
  // square, unless they ask to be interpolated.
  const auto sharp = [&](int w, int h) {
    if (image.Interpolate) return false;
    double dw = 0, dh = 0;
    DeviceExtent(m, dw, dh);
    return dw >= 4.0 * w && dh >= 4.0 * h;
  };
  if (image.Stencil != nullptr) {
    run.PrepareTextPaint(0);
    const int w = image.Stencil->width(), h = image.Stencil->height();
    surface.FillMask(*image.Stencil, toDevice(w, h), sharp(w, h));
    return;
  }
  if (image.Image == nullptr) return;
  run.PrepareImagePaint();
  TPDFImageMasking masking;
  masking.SoftMask = image.SoftMask.get();
  masking.Sharp = sharp(image.Image->width(), image.Image->height());
  surface.DrawImage(*image.Image, toDevice(image.Image->width(), image.Image->height()), masking);
}

void TPDFImageRenderService::ClearCache() {
  FCache.clear();
  FCacheBytes = 0;
}

}  // namespace quarvel::render
