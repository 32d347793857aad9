// Mesh shadings (ShadingType 4 to 7): the shading stream's packed vertex
// and patch data read into triangles and tensor-product patches with their
// corner colours, ready for a drawing layer to subdivide and paint.
//
// The data is hostile: every bit read is bounds-checked, damage ends the
// reading with what was complete so far, and the number of patches is held
// to limits::kMaxShadingPatches. Colour values are decoded through /Decode
// but neither clamped nor converted; that is the caller's business, as is
// running the shading's /Function on the parametric value.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pdf/syntax/syntax.h"
#include "render/object_access.h"

namespace quarvel::render {

struct TPDFMeshPoint {
  double X = 0, Y = 0;
  bool operator==(const TPDFMeshPoint&) const = default;
};

// One patch of the mesh, always as a tensor-product patch: P[4*i + j] is
// the control point p_ij, where i runs along u and j along v, so the
// corners are p00 = P[0] (u=0,v=0), p03 = P[3] (u=0,v=1), p33 = P[15]
// (u=1,v=1) and p30 = P[12] (u=1,v=0). A Coons patch (type 6) has its four
// inner points p11, p12, p21, p22 computed from its boundary, so that the
// tensor patch describes the same surface.
//
// Colour[k] is the index into TPDFMesh::Colours of the first value of the
// colour at corner k: Colour[0] at p00 (P[0]), Colour[1] at p03 (P[3]),
// Colour[2] at p33 (P[15]), Colour[3] at p30 (P[12]); kPatchCorner names
// these P indices.
//
// A triangle (types 4 and 5) sets Triangle and uses P[0], P[1], P[2] with
// the colours Colour[0], Colour[1], Colour[2] at those vertices.
struct TPDFMeshPatch {
  bool Triangle = false;
  std::array<TPDFMeshPoint, 16> P{};
  std::array<uint32_t, 4> Colour{};
};

// The P index of each corner colour of a patch (not of a triangle).
inline constexpr std::array<int, 4> kPatchCorner = {0, 3, 15, 12};

struct TPDFMesh {
  // Values per colour: 1 when the shading has a Function (the parametric
  // value t), else the colour space's count.
  int Components = 0;
  // Colours one after the other, Components values each, decoded by
  // /Decode and not clamped to any range.
  std::vector<double> Colours;
  std::vector<TPDFMeshPatch> Patches;
  // Empty, or why reading stopped early: damaged or truncated data, or the
  // name of the limit that was reached ("MaxShadingPatches").
  std::string Problem;
};

// shading: the shading stream's dictionary; data: its decoded data;
// components: the number of components of the shading's colour space (the
// caller has read the space). With a /Function entry each vertex carries
// one value instead. Nothing when the dictionary is unusable (an unknown
// ShadingType, bad bit widths, a Decode array of the wrong size, fewer
// than two VerticesPerRow).
std::optional<TPDFMesh> ReadMeshShading(pdf::TPDFDictionary* shading, pdf::TBytesView data, int components,
                                        const TPDFObjectAccess& access);

// The same with a cap on patches below limits::kMaxShadingPatches (a cap
// above it is lowered to it); reaching the cap is reported under the
// limit's name.
std::optional<TPDFMesh> ReadMeshShading(pdf::TPDFDictionary* shading, pdf::TBytesView data, int components,
                                        const TPDFObjectAccess& access, size_t maxPatches);

}  // namespace quarvel::render
