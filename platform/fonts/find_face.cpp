// FindFace: a request's family goes through the alias table first, then
// has to be an installed family by its exact name; within the family the
// style picks the face. Nothing else stands in: an unknown family gives
// nullopt rather than some default face.

#include <cstdlib>
#include <tuple>

#include "platform/fonts/font_table.h"

namespace quarvel::platform::fonts {
namespace detail {
namespace {

bool IsBold(const TInstalledFace& face) { return face.Weight >= 180; }  // FC_WEIGHT_DEMIBOLD and above
bool IsItalic(const TInstalledFace& face) { return face.Slant != 0; }   // italic or oblique

}  // namespace

std::optional<TFace> SelectFace(std::string_view family, bool bold, bool italic) {
  const TFontTable& table = FontTable();
  auto it = table.ByFamily.find(family);
  if (it == table.ByFamily.end()) return std::nullopt;

  // Lower is better, compared in order: the style asked for, then the
  // regular face, then any face; normal width; the weight and slant closest
  // to the style; the newest version; then the path, for a stable answer.
  using TRank = std::tuple<int, int, int, int, int32_t, std::string_view, int32_t>;
  const TInstalledFace* best = nullptr;
  TRank bestRank;
  for (size_t i : it->second) {
    const TInstalledFace& face = table.Faces[i];
    if (!face.Sfnt) continue;
    int styleRank = (IsBold(face) == bold && IsItalic(face) == italic) ? 0
                    : (!IsBold(face) && !IsItalic(face))               ? 1
                                                                       : 2;
    int targetWeight = (styleRank != 1 && bold) ? 200 : 80;
    int targetSlant = (styleRank != 1 && italic) ? 100 : 0;
    TRank rank{styleRank, std::abs(face.Width - 100), std::abs(face.Weight - targetWeight),
               std::abs(face.Slant - targetSlant), -face.Version, face.Path, face.Index};
    if (!best || rank < bestRank) {
      best = &face;
      bestRank = rank;
    }
  }
  if (!best) return std::nullopt;
  return TFace{best->Path, best->Index, std::string(it->first)};
}

}  // namespace detail

std::optional<TFace> FindFace(const TFaceRequest& request) {
  // The request's Charset does not steer the choice: the family decides,
  // and the callers pick a family that suits the character set
  // (InstalledFamilies of that set).
  if (std::optional<std::string> target = detail::ResolveAlias(request.Family)) {
    return detail::SelectFace(*target, request.Bold, request.Italic);
  }
  return detail::SelectFace(request.Family, request.Bold, request.Italic);
}

}  // namespace quarvel::platform::fonts
