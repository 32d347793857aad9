// TPDFPicasso: glyph runs filled through glyph masks. A glyph's coverage
// is rasterised once per size (the 2 x 2 part of its matrix) and quarter-
// pixel offset, then placed at whole pixels for every later use on the
// page: text is mostly the same few dozen glyphs at a few sizes, and
// placing a mask costs far less than filling an outline.
#include <cmath>
#include <functional>

#include "base/limits.h"
#include "render/surface.h"

namespace quarvel::render {

namespace {

// Glyphs drawn larger than this many pixels per em are filled as outlines.
constexpr double kMaxMaskEm = 256;
constexpr double kScaleSteps = 65536;  // matrix parts are keyed to 1/65536

}  // namespace

size_t TPDFGlyphMaskHash::operator()(const TPDFGlyphMaskKey& k) const {
  size_t h = std::hash<const void*>()(k.Outline);
  for (const int64_t v : {k.A, k.B, k.C, k.D, int64_t(k.X), int64_t(k.Y), int64_t(k.Antialias)}) {
    h ^= std::hash<int64_t>()(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  }
  return h;
}

bool TPDFPicasso::FillGlyphMasks(std::span<const TPDFGlyphPlacement> glyphs) {
  // Solid colours only: patterns and shadings fill the run's outline.
  if (FModel != pmGDIPlus || FFillPattern) return false;
  for (const TPDFGlyphPlacement& glyph : glyphs) {
    const draw::Matrix& m = glyph.GlyphToDevice;
    if (!m.IsFinite() || std::abs(m.e) > 1e7 || std::abs(m.f) > 1e7) return false;
    const double em = 1000.0 * std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
    if (em > kMaxMaskEm) return false;
  }
  const std::optional<draw::Brush> brush = MakeBrush(FFillPattern, FFillColor, FFillAlpha);
  if (!brush) return true;  // nothing to paint

  std::vector<draw::Graphics::PlacedMask> placed;
  placed.reserve(glyphs.size());
  for (const TPDFGlyphPlacement& glyph : glyphs) {
    if (glyph.Outline == nullptr || glyph.Outline->Empty()) continue;
    const draw::Matrix& m = glyph.GlyphToDevice;
    const double ix = std::floor(m.e), iy = std::floor(m.f);
    TPDFGlyphMaskKey key{glyph.Outline,
                      std::llround(m.a * kScaleSteps), std::llround(m.b * kScaleSteps),
                      std::llround(m.c * kScaleSteps), std::llround(m.d * kScaleSteps),
                      static_cast<int32_t>(std::floor((m.e - ix) * 4)), static_cast<int32_t>(std::floor((m.f - iy) * 4)), FGraphics->antialias()};
    TPDFGlyphMaskCache& cache = *FGlyphMasks;
    auto found = cache.Masks.find(key);
    if (found == cache.Masks.end()) {
      if (cache.Bytes > limits::kMaxGlyphMaskBytes) {
        // Masks already placed in this run stay alive until it is drawn.
        if (!placed.empty()) {
          FGraphics->FillMasks(placed, *brush);
          placed.clear();
        }
        cache.Clear();
      }
      // The glyph at its quarter-pixel offset from a whole-pixel origin.
      draw::Matrix local = m;
      local.e = key.X / 4.0;
      local.f = key.Y / 4.0;
      draw::Path path(draw::FillRule::kNonZero);
      AppendGlyph(path, *glyph.Outline, local);
      TPDFGlyphMask entry;
      if (const std::optional<draw::Rect> bounds = path.Bounds()) {
        const int left = static_cast<int>(std::floor(bounds->x)) - 1;
        const int top = static_cast<int>(std::floor(bounds->y)) - 1;
        const int width = static_cast<int>(std::ceil(bounds->x + bounds->width)) - left + 1;
        const int height = static_cast<int>(std::ceil(bounds->y + bounds->height)) - top + 1;
        local.e -= left;
        local.f -= top;
        draw::Path shifted(draw::FillRule::kNonZero);
        AppendGlyph(shifted, *glyph.Outline, local);
        entry.Mask = draw::Mask::FromPath(shifted, width, height, FGraphics->antialias());
        entry.Left = left;
        entry.Top = top;
        if (entry.Mask != nullptr) cache.Bytes += static_cast<size_t>(entry.Mask->stride()) * entry.Mask->height();
      }
      found = cache.Masks.emplace(key, std::move(entry)).first;
    }
    if (found->second.Mask == nullptr) continue;
    placed.push_back({found->second.Mask.get(), static_cast<int>(ix) + found->second.Left,
                      static_cast<int>(iy) + found->second.Top});
  }
  if (!placed.empty() && !FGraphics->FillMasks(placed, *brush)) return false;
  return true;
}

}  // namespace quarvel::render
