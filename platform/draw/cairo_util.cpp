/*
 * Allocates pixel memory with a cairo surface over it, and prepares coordinates and pattern
 * matrices for cairo. The surface only borrows the store's memory, so it is destroyed first. Fetch
 * it through surface() for each use, as a failed one is replaced there.
 */
#include "platform/draw/cairo_util.h"

#include <algorithm>
#include <new>

#include "base/limits.h"

namespace quarvel::draw::internal {

std::unique_ptr<PixelStore> PixelStore::Create(cairo_format_t format, int width, int height) {
  if (width < 0 || height < 0 || width > limits::kMaxBitmapSide ||
      height > limits::kMaxBitmapSide || int64_t(width) * height > limits::kMaxBitmapPixels)
    return nullptr;
  const int stride = cairo_format_stride_for_width(format, width);
  if (stride < 0) return nullptr;
  const size_t bytes = size_t(stride) * size_t(height);
  // At least one byte is requested, because calloc may return null for zero bytes and an empty
  // bitmap would then look like a failed allocation.
  Bytes data(static_cast<uint8_t*>(std::calloc(std::max<size_t>(bytes, 1), 1)));
  if (data == nullptr) return nullptr;
  std::unique_ptr<PixelStore> store(
      new PixelStore(format, width, height, stride, std::move(data)));
  if (store->surface() == nullptr) return nullptr;
  return store;
}

PixelStore::PixelStore(cairo_format_t format, int width, int height, int stride,
                       Bytes data)
    : format_(format), width_(width), height_(height), stride_(stride), data_(std::move(data)) {}

PixelStore::~PixelStore() { cairo_surface_destroy(surface_); }

cairo_surface_t* PixelStore::surface() {
  if (surface_ != nullptr && cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS)
    return surface_;
  cairo_surface_destroy(surface_);
  surface_ = cairo_image_surface_create_for_data(data_.get(), format_, width_, height_, stride_);
  // On failure cairo returns an error surface, not null; dropping it lets the next call try again.
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
  }
  return surface_;
}

double ClampCoordinate(double v) {
  return std::clamp(v, -limits::kMaxDeviceCoordinate, limits::kMaxDeviceCoordinate);
}

// A scale by 2 gives a pattern matrix that scales by 0.5.
std::optional<Matrix> PatternMatrix(const Matrix& m) {
  std::optional<Matrix> inverse = m.Inverse();
  if (!inverse || !inverse->Inverse()) return std::nullopt;
  return inverse;
}

}  // namespace quarvel::draw::internal
