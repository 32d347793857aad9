// TPDFPicasso: brushes of shadings. Axial and radial shadings become
// gradients of their samples; a function-based shading becomes an image
// of its function sampled at the page's resolution; a mesh shading is
// handed to the drawing layer as patches.
#include <algorithm>
#include <cmath>

#include "base/limits.h"
#include "render/pattern.h"
#include "render/surface.h"
#include "render/surface_values.h"

namespace quarvel::render {

namespace {

using surface::Channel;
using surface::Shifted;

draw::Matrix FromArray(const std::array<double, 6>& m) { return {m[0], m[1], m[2], m[3], m[4], m[5]}; }

// The pattern's samples as gradient stops spread over [from, to] of the
// gradient's parameter range.
std::vector<draw::GradientStop> Stops(const TKexPattern& pattern, uint8_t alpha, double from, double to) {
  std::vector<draw::GradientStop> stops;
  const int count = pattern.GetRGBCount();
  stops.reserve(static_cast<size_t>(count) + 2);
  for (int i = 0; i < count; ++i) {
    const double offset = pattern.GetRGBOffset(i);
    stops.push_back({from + (to - from) * offset,
                     draw::MakeArgb(alpha, Channel(pattern.GetRGB(i, 0)), Channel(pattern.GetRGB(i, 1)),
                                    Channel(pattern.GetRGB(i, 2)))});
  }
  return stops;
}

// How far a radial shading's parameter must run past an extended end for
// its circles to reach every pixel of a w x h bitmap, given the matrix from
// shading space to the device; bounded where the radius reaches zero and
// by a fixed cap (beyond which the rasteriser's precision runs out).
double RadialReach(const TKexPattern& p, const draw::Matrix& toDevice, double w, double h, bool atStart) {
  constexpr double kMaxReach = 64;
  const double x0 = p.GetCoords(0), y0 = p.GetCoords(1), r0 = p.GetCoords(2);
  const double x1 = p.GetCoords(3), y1 = p.GetCoords(4), r1 = p.GetCoords(5);
  const std::optional<draw::Matrix> inverse = toDevice.Inverse();
  if (!inverse) return 0;
  double reach = 0;
  for (const draw::Point corner : {draw::Point{0, 0}, draw::Point{w, 0}, draw::Point{0, h}, draw::Point{w, h}}) {
    const draw::Point q = inverse->Map(corner);
    reach = std::max({reach, std::hypot(q.x - x0, q.y - y0), std::hypot(q.x - x1, q.y - y1)});
  }
  const double dr = atStart ? r0 - r1 : r1 - r0;  // radius gained per unit of t past the end
  const double dc = std::hypot(x1 - x0, y1 - y0);
  const double speed = std::max(std::fabs(dr), dc);
  double t = speed > 0 ? 2 * (reach + std::max(r0, r1)) / speed : 0;
  // Circles past a zero radius paint nothing.
  if (dr < 0) t = std::min(t, (atStart ? r0 : r1) / -dr);
  return std::isfinite(t) ? std::clamp(t, 0.0, kMaxReach) : 0.0;
}

}  // namespace

std::optional<draw::Brush> TPDFPicasso::ShadingBrush(const TPDFPatternPaint& paint, uint8_t alpha) {
  const TKexPattern& pattern = *paint.Pattern;
  const draw::Matrix toDevice = Shifted(paint.PatternToDevice, FPixelShift);
  switch (pattern.GetPatternType()) {
    case pkAxialGradient: {
      draw::LinearGradientBrush gradient;
      gradient.start = {pattern.GetCoords(0), pattern.GetCoords(1)};
      gradient.end = {pattern.GetCoords(2), pattern.GetCoords(3)};
      // Ends that are not extended are cut off by clipping to the band
      // between them (EnterGradientBand).
      gradient.extend = draw::GradientExtend::kPad;
      gradient.transform = toDevice;
      gradient.stops = Stops(pattern, alpha, 0, 1);
      if (gradient.stops.empty()) return std::nullopt;
      return gradient;
    }
    case pkRadialGradient: {
      const bool e0 = pattern.GetExtend(0), e1 = pattern.GetExtend(1);
      const double x0 = pattern.GetCoords(0), y0 = pattern.GetCoords(1), r0 = pattern.GetCoords(2);
      const double x1 = pattern.GetCoords(3), y1 = pattern.GetCoords(4), r1 = pattern.GetCoords(5);
      draw::RadialGradientBrush gradient;
      gradient.transform = toDevice;
      if (e0 == e1) {
        gradient.start = {x0, y0};
        gradient.start_radius = r0;
        gradient.end = {x1, y1};
        gradient.end_radius = r1;
        gradient.extend = e0 ? draw::GradientExtend::kPad : draw::GradientExtend::kNone;
        gradient.stops = Stops(pattern, alpha, 0, 1);
      } else {
        // One end extended: the circles run on past that end (as far as
        // the page needs) in the end's colour, and nothing lies beyond.
        const double w = FCanvas.width(), h = FCanvas.height();
        const double a = e0 ? -RadialReach(pattern, toDevice, w, h, true) : 0.0;
        const double b = e1 ? 1 + RadialReach(pattern, toDevice, w, h, false) : 1.0;
        const auto at = [&](double t) {
          return std::pair{draw::Point{x0 + (x1 - x0) * t, y0 + (y1 - y0) * t}, std::max(0.0, r0 + (r1 - r0) * t)};
        };
        std::tie(gradient.start, gradient.start_radius) = at(a);
        std::tie(gradient.end, gradient.end_radius) = at(b);
        gradient.extend = draw::GradientExtend::kNone;
        const double span = b - a;
        gradient.stops = Stops(pattern, alpha, -a / span, (1 - a) / span);
        if (gradient.stops.empty()) return std::nullopt;
        if (e0) gradient.stops.insert(gradient.stops.begin(), {0.0, gradient.stops.front().color});
        if (e1) gradient.stops.push_back({1.0, gradient.stops.back().color});
      }
      if (gradient.stops.empty()) return std::nullopt;
      return gradient;
    }
    case pkFunctionShading: {
      const draw::Image* image = FunctionTexture(pattern, toDevice);
      if (image == nullptr) return std::nullopt;
      const double dx0 = pattern.GetFunctionDomain(0), dx1 = pattern.GetFunctionDomain(1);
      const double dy0 = pattern.GetFunctionDomain(2), dy1 = pattern.GetFunctionDomain(3);
      const draw::Matrix toDomain{(dx1 - dx0) / image->width(), 0, 0, (dy1 - dy0) / image->height(), dx0, dy0};
      draw::TextureBrush texture{image,
                                 draw::Multiply(draw::Multiply(toDomain, FromArray(pattern.GetFunctionMatrix())), toDevice),
                                 draw::Sampling::kSmooth, {0, 0}, false};
      return texture;
    }
    case pkMesh:
      if (pattern.GetMesh() == nullptr) return std::nullopt;
      if (!SpendShadingWork(static_cast<int64_t>(pattern.GetMesh()->patches.size()))) return std::nullopt;
      return draw::MeshBrush{pattern.GetMesh(), toDevice};
    default:
      return std::nullopt;
  }
}

const draw::Image* TPDFPicasso::FunctionTexture(const TKexPattern& pattern, const draw::Matrix& toDevice) {
  if (FFunctionTexture.Pattern == &pattern && FFunctionTexture.ToDevice == toDevice) return FFunctionTexture.Image.get();
  FFunctionTexture = {};
  const double dx0 = pattern.GetFunctionDomain(0), dx1 = pattern.GetFunctionDomain(1);
  const double dy0 = pattern.GetFunctionDomain(2), dy1 = pattern.GetFunctionDomain(3);
  if (!(dx1 != dx0) || !(dy1 != dy0)) return nullptr;
  // The domain's edges on the page give the image's size: a sample a
  // pixel, at most limits::kMaxShadingTexturePixels samples, and no more
  // pixels than the bitmap has along either side.
  const draw::Matrix m = draw::Multiply(FromArray(pattern.GetFunctionMatrix()), toDevice);
  const double across = std::hypot(m.a, m.b) * std::fabs(dx1 - dx0);
  const double down = std::hypot(m.c, m.d) * std::fabs(dy1 - dy0);
  if (!std::isfinite(across) || !std::isfinite(down)) return nullptr;
  const double side = std::max(FCanvas.width(), FCanvas.height());
  double w = std::clamp(std::ceil(across), 1.0, side), h = std::clamp(std::ceil(down), 1.0, side);
  const double budget = static_cast<double>(limits::kMaxShadingTexturePixels);
  if (w * h > budget) {
    const double k = std::sqrt(budget / (w * h));
    w = std::max(1.0, std::floor(w * k));
    h = std::max(1.0, std::floor(h * k));
  }
  if (!SpendShadingWork(static_cast<int64_t>(w * h))) return nullptr;
  std::unique_ptr<draw::Image> image = draw::Image::Create(static_cast<int>(w), static_cast<int>(h));
  if (image == nullptr) return nullptr;
  for (int j = 0; j < image->height(); ++j) {
    const double y = dy0 + (dy1 - dy0) * (j + 0.5) / image->height();
    for (int i = 0; i < image->width(); ++i) {
      const double x = dx0 + (dx1 - dx0) * (i + 0.5) / image->width();
      const TPDFRGBColor rgb = pattern.SampleFunction(x, y);
      image->SetPixel(i, j, draw::MakeRgb(Channel(rgb.Red), Channel(rgb.Green), Channel(rgb.Blue)));
    }
  }
  FFunctionTexture = {&pattern, toDevice, std::move(image)};
  return FFunctionTexture.Image.get();
}

bool TPDFPicasso::SpendShadingWork(int64_t amount) {
  if (*FShadingWork + amount > limits::kMaxShadingWork) return false;
  *FShadingWork += amount;
  return true;
}

bool TPDFPicasso::EnterShadingBox(const TPDFPatternPaint& paint, std::optional<draw::ClipRegion>& saved) {
  const auto& box = paint.Pattern->GetShadingBBox();
  if (!box) return true;
  const draw::Matrix toDevice = Shifted(paint.PatternToDevice, FPixelShift);
  const auto& b = *box;
  draw::Path area;
  area.MoveTo(toDevice.Map({b[0], b[1]}));
  area.LineTo(toDevice.Map({b[2], b[1]}));
  area.LineTo(toDevice.Map({b[2], b[3]}));
  area.LineTo(toDevice.Map({b[0], b[3]}));
  area.Close();
  if (!area.valid()) return false;
  if (!saved) saved = FGraphics->GetClip();
  FGraphics->IntersectClip(area);
  return true;
}

}  // namespace quarvel::render
