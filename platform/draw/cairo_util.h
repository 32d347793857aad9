// Helpers shared by the drawing layer's files; not part of its interface.
#pragma once

#include "platform/draw/cairo_calls.h"

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/draw/geometry.h"
#include "platform/draw/group.h"
#include "platform/draw/pixel_memory.h"

namespace quarvel::draw::internal {

// Pixels we own, with a rasteriser surface over them. An error inside the
// rasteriser can leave the surface unusable for good; the pixels stay
// ours, so the surface is then simply made anew over them.
class PixelStore {
 public:
  // Zeroed pixels within the bitmap limits, or nullptr.
  static std::unique_ptr<PixelStore> Create(cairo_format_t format, int width, int height,
                                            PixelUse use = PixelUse::Working);
  ~PixelStore();
  PixelStore(const PixelStore&) = delete;
  PixelStore& operator=(const PixelStore&) = delete;

  cairo_format_t format() const { return format_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return stride_; }
  uint8_t* data() const { return data_.data(); }
  // A working surface over the pixels.
  cairo_surface_t* surface();

 private:
  PixelStore(cairo_format_t format, int width, int height, int stride, PixelMemory data);

  cairo_format_t format_;
  int width_, height_, stride_;
  PixelMemory data_;
  cairo_surface_t* surface_ = nullptr;
};

// The rasteriser's operator for a blend mode (normal: over).
cairo_operator_t BlendOperator(BlendMode mode);

// Clamps to the rasteriser's coordinate range; the value must be finite.
double ClampCoordinate(double v);

inline cairo_matrix_t ToCairo(const Matrix& m) {
  cairo_matrix_t r;
  cairo_matrix_init(&r, m.a, m.b, m.c, m.d, m.e, m.f);
  return r;
}

// The matrix a pattern needs so that pattern space maps to the device by
// m: its inverse, when both it and its own inverse are finite.
std::optional<Matrix> PatternMatrix(const Matrix& m);

}  // namespace quarvel::draw::internal
