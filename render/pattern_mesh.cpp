// TKexPattern: mesh shadings (types 4 to 7) read into patches for the
// drawing surface. Colours given at the corners are converted once; a
// shading with a function gives each corner its parameter instead, and a
// lookup table of the function's colours over the parameter's range
// colours every point from its interpolated parameter.
#include <algorithm>
#include <cmath>

#include "base/limits.h"
#include "render/pattern.h"
#include "render/shading_mesh.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

// Entries of the lookup table of a mesh coloured by a function: the
// parameter is carried in eight bits across the patches.
constexpr int kMeshLookupEntries = 256;

draw::Argb Opaque(const TPDFRGBColor& rgb) {
  const auto channel = [](double v) { return static_cast<uint8_t>(std::lround(ClampNumber(v, 0.0, 1.0, 0.0) * 255)); };
  return draw::MakeArgb(255, channel(rgb.Red), channel(rgb.Green), channel(rgb.Blue));
}

}  // namespace

void TKexPattern::SetUpMesh(TPDFDictionary* shading, TPDFStream* stream) {
  const int components = FColour->Components();
  const bool parametric = shading->FindValueByKeyName("Function") != nullptr;
  TPDFShadingFunction function;
  if (parametric && !function.Load(shading->FindValueByKeyName("Function"), 1, components, FAccess)) return;

  const TBytes data = stream == FStream ? FDecodeStream : FAccess.DecodeStream(stream);
  std::optional<TPDFMesh> mesh = ReadMeshShading(shading, data, components, FAccess);
  if (!mesh) return;
  FProblem = mesh->Problem;

  auto out = std::make_shared<draw::MeshData>();
  out->patches.reserve(mesh->Patches.size());
  // The parameter's range is that of its Decode pair.
  double t0 = 0, t1 = 1;
  if (parametric) {
    const std::vector<double> decode = FAccess.Numbers(FAccess.Entry(shading, "Decode"));
    if (decode.size() >= 6) t0 = decode[4], t1 = decode[5];
    out->lookup.reserve(kMeshLookupEntries);
    std::vector<double> outputs;
    for (int i = 0; i < kMeshLookupEntries; ++i) {
      const double t[1] = {t0 + (t1 - t0) * i / (kMeshLookupEntries - 1)};
      function.Run(t, outputs);
      out->lookup.push_back(Opaque(FColour->Convert(outputs)));
    }
  }
  const size_t stride = static_cast<size_t>(mesh->Components);
  for (const TPDFMeshPatch& patch : mesh->Patches) {
    draw::MeshPatch drawn;
    drawn.triangle = patch.Triangle;
    for (size_t i = 0; i < drawn.points.size(); ++i) drawn.points[i] = {patch.P[i].X, patch.P[i].Y};
    const size_t corners = patch.Triangle ? 3 : 4;
    for (size_t k = 0; k < corners; ++k) {
      const size_t first = patch.Colour[k];
      if (first + stride > mesh->Colours.size()) continue;
      const std::span<const double> values(mesh->Colours.data() + first, stride);
      if (parametric) {
        const double v = t1 != t0 ? (values[0] - t0) / (t1 - t0) : 0.0;
        drawn.values[k] = static_cast<float>(ClampNumber(v, 0.0, 1.0, 0.0));
      } else {
        drawn.colors[k] = Opaque(FColour->Convert(values));
      }
    }
    out->patches.push_back(drawn);
  }
  FMesh = std::move(out);
  FPatternType = pkMesh;
}

}  // namespace quarvel::render
