// The questions asked of the table of installed faces, answered from
// memory; font_table_fontconfig.cpp and font_table_gdi.cpp build it.

#include <algorithm>

#include "platform/fonts/font_table.h"

namespace quarvel::platform::fonts::detail {
namespace {

// Answers by exact, case-sensitive family name from one table that is built on first use and only
// read afterwards. A family that is not listed gives a null list here, which the callers turn into
// false or zero coverage. Character sets and faces are described with the same coverage bits.
const std::vector<size_t>* FacesOf(std::string_view family) {
  const TFontTable& table = FontTable();
  auto it = table.ByFamily.find(family);
  return it == table.ByFamily.end() ? nullptr : &it->second;
}

}  // namespace

const TFontTable& FontTable() {
  // Being static and const, the table keeps the pointers FacesOf returns valid.
  static const TFontTable table = BuildFontTable();
  return table;
}

uint8_t CoverageOfCharset(int32_t charset) {
  switch (charset) {
    case csAnsi:
    case csDefault:
      return covLatin;
    case csSymbol:
      return covSymbol;
    case csShiftJIS:
      return covJapanese;
    case csHangul:
      return covKorean;
    case csGB2312:
      return covSimplifiedChinese;
    case csBig5:
      return covTraditionalChinese;
    default:
      return 0;
  }
}

bool IsInstalledFamily(std::string_view family) {
  const std::vector<size_t>* faces = FacesOf(family);
  if (!faces) return false;
  const TFontTable& table = FontTable();
  // A family with no sfnt face counts as not installed, as in SelectFace, so ResolveAlias moves on
  // to its next target.
  return std::any_of(faces->begin(), faces->end(), [&](size_t i) { return table.Faces[i].Sfnt; });
}

uint8_t FamilyCoverage(std::string_view family) {
  const std::vector<size_t>* faces = FacesOf(family);
  uint8_t coverage = 0;
  if (faces) {
    // Latin (1) in one face and Japanese (2) in another give 3, though neither face covers both.
    for (size_t i : *faces) coverage |= FontTable().Faces[i].Coverage;
  }
  return coverage;
}

}  // namespace quarvel::platform::fonts::detail
