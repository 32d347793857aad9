// Fuzz target for the mesh shading reader. The input's first byte gives
// the colour space's component count and the second a patch cap (0: the
// full limit); then the shading dictionary's text up to a line "%%data"
// and the shading data after it. The result is checked for what a drawing
// layer relies on: finite points, colour indices inside the colours, and
// no more patches than the cap.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/limits.h"
#include "pdf/syntax/syntax.h"
#include "render/shading_mesh.h"

namespace {

using namespace quarvel;

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 256 * 1024) return 0;
  const int components = data[0] % 36;
  const size_t cap = data[1] == 0 ? size_t(limits::kMaxShadingPatches) : data[1];
  const std::string_view input(reinterpret_cast<const char*>(data + 2), size - 2);
  constexpr std::string_view kMark = "\n%%data\n";
  const size_t mark = input.find(kMark);
  if (mark == std::string_view::npos) return 0;

  pdf::TPDFStructure structure;
  auto* shading = pdf::PDFCast<pdf::TPDFDictionary>(structure.Decode(input.substr(0, mark)));
  render::TPDFObjectAccess access;
  const auto mesh = render::ReadMeshShading(shading, input.substr(mark + kMark.size()), components, access, cap);
  if (!mesh) return 0;

  Check(mesh->Components >= 1);
  Check(mesh->Patches.size() <= cap);
  Check(mesh->Colours.size() % static_cast<size_t>(mesh->Components) == 0);
  for (const render::TPDFMeshPatch& patch : mesh->Patches) {
    const size_t points = patch.Triangle ? 3 : 16;
    const size_t colours = patch.Triangle ? 3 : 4;
    for (size_t k = 0; k < points; ++k) Check(std::isfinite(patch.P[k].X) && std::isfinite(patch.P[k].Y));
    for (size_t k = 0; k < colours; ++k) {
      Check(patch.Colour[k] + static_cast<size_t>(mesh->Components) <= mesh->Colours.size());
      for (int c = 0; c < mesh->Components; ++c) Check(std::isfinite(mesh->Colours[patch.Colour[k] + c]));
    }
  }
  return 0;
}
