// What fills a path: one colour, a linear or radial gradient, a mesh of
// colour patches, or an image (tiled or placed once).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "platform/draw/color.h"
#include "platform/draw/geometry.h"

namespace quarvel::draw {

class Image;

// How image pixels are picked when an image is scaled or turned.
enum class Sampling : uint8_t { kNearest, kSmooth };

struct SolidBrush {
  Argb color = kBlack;
};

struct GradientStop {
  double offset = 0;  // 0 at start, 1 at end
  Argb color = kBlack;
};

// How a gradient continues beyond its two end points: repeated, with the
// end colours, or not at all (nothing is painted there).
enum class GradientExtend : uint8_t { kRepeat, kPad, kNone };

// Colours along the line from start to end, constant across it; the whole
// brush is then mapped through transform. Stops are sorted by offset when
// used; offsets outside 0..1 are clamped.
struct LinearGradientBrush {
  Point start;
  Point end{1, 0};
  std::vector<GradientStop> stops;
  GradientExtend extend = GradientExtend::kRepeat;
  Matrix transform;
};

// Colours between two circles: the circle at t runs from the start circle
// (t = 0) to the end circle (t = 1), centre and radius moving linearly,
// and each point gets the colour of the largest t whose circle passes
// through it (circles of negative radius paint nothing). Stops and extend
// as for linear gradients; the brush is mapped through transform.
struct RadialGradientBrush {
  Point start;
  double start_radius = 0;
  Point end;
  double end_radius = 1;
  std::vector<GradientStop> stops;
  GradientExtend extend = GradientExtend::kPad;
  Matrix transform;
};

// One patch of a mesh: a bicubic tensor-product surface given by its
// sixteen control points, points[4 * i + j] being p(i, j) with corners
// p(0,0), p(0,3), p(3,3) and p(3,0), and the colour at each corner in that
// order, interpolated across the patch. A triangle sets triangle and uses
// points[0..2] and colors[0..2].
struct MeshPatch {
  bool triangle = false;
  std::array<Point, 16> points{};
  std::array<Argb, 4> colors{};
  // With a lookup table: the value at each corner, 0 to 1, interpolated
  // across the patch and then looked up.
  std::array<float, 4> values{};
};

struct MeshData {
  std::vector<MeshPatch> patches;
  // When not empty, the colour of a point is the entry for its
  // interpolated value (value 0 the first entry, 1 the last), which lets a
  // function of one parameter colour the mesh exactly where colours
  // interpolated linearly would not.
  std::vector<Argb> lookup;
};

// Patches of colour, mapped through transform; nothing is painted outside
// them. The data is shared, as a mesh can hold many patches.
struct MeshBrush {
  std::shared_ptr<const MeshData> mesh;
  Matrix transform;
};

// The image tiled over the plane: image pixel (u, v) lands on
// transform.Map(u, v). The image is borrowed and must outlive the brush,
// unless owner holds it: then the brush keeps it alive.
// Copies repeat every period.x and period.y image pixels, leaving the
// space between them unpainted; a period no larger than the image (0 by
// default) repeats the image edge to edge.
struct TextureBrush {
  const Image* image = nullptr;
  Matrix transform;
  Sampling sampling = Sampling::kSmooth;
  Point period{0, 0};
  // False: one copy only, and nothing beyond its edges.
  bool repeat = true;
  std::shared_ptr<const Image> owner = nullptr;
};

using Brush = std::variant<SolidBrush, LinearGradientBrush, TextureBrush, RadialGradientBrush, MeshBrush>;

}  // namespace quarvel::draw
