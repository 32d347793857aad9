// Inside platform/fonts: the installed faces as fontconfig lists them, read
// once per process, and the choice of a face within a family. The public
// interface is installed_fonts.h.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fonts/installed_fonts.h"

namespace quarvel::platform::fonts::detail {

// What a face covers, by fontconfig's language coverage (and, for symbol
// fonts, its charmap).
enum TCoverage : uint8_t {
  covLatin = 1,                // "en"
  covJapanese = 2,             // "ja"
  covKorean = 4,               // "ko"
  covSimplifiedChinese = 8,    // "zh-cn"
  covTraditionalChinese = 16,  // "zh-tw"
  covSymbol = 32,              // a symbol charmap, or no language at all
};

struct TInstalledFace {
  std::vector<std::string> Families;  // every family name fontconfig gives it
  std::string Path;                   // the file, symbolic links resolved
  int32_t Index = 0;                  // the face within a collection
  int32_t Weight = 80;                // fontconfig weight (80 regular, 200 bold)
  int32_t Slant = 0;                  // fontconfig slant (0 roman, 100 italic, 110 oblique)
  int32_t Width = 100;                // fontconfig width (100 normal)
  int32_t Version = 0;                // fontconfig font version (16.16)
  bool Sfnt = false;                  // TrueType or OpenType data: faces answer requests only then
  uint8_t Coverage = 0;               // TCoverage bits
};

struct TFontTable {
  std::vector<TInstalledFace> Faces;
  // Family name -> indices into Faces (faces of every format), sorted by name.
  std::map<std::string, std::vector<size_t>, std::less<>> ByFamily;
  // Why the system's faces could not be listed (the font configuration
  // library cannot be loaded, say); empty when they were.
  std::string Error;
};

// Built on first use (thread-safe); never changes afterwards.
const TFontTable& FontTable();
// Reads the installed faces from the system (fontconfig, or GDI on
// Windows) and indexes them by family.
TFontTable BuildFontTable();

// The coverage bit a character set asks for; 0 for a character set this
// layer does not know.
uint8_t CoverageOfCharset(int32_t charset);

// The family has a face that requests can be answered with (sfnt data).
bool IsInstalledFamily(std::string_view family);
// What the faces of the family cover together (any format).
uint8_t FamilyCoverage(std::string_view family);

// The face of an installed family (exact, case-sensitive name) for a
// style: the face of that style when the family has one, else the regular
// face, else the closest face. nullopt when the family is not installed.
std::optional<TFace> SelectFace(std::string_view family, bool bold, bool italic);

// The installed family that stands in for a system name ("Arial" ->
// "Nimbus Sans"): the first target of the name's alias that is installed.
// nullopt when the name has no alias or none of its targets is installed.
std::optional<std::string> ResolveAlias(std::string_view name);
// Every name of the alias table.
const std::vector<std::string_view>& AliasNames();

}  // namespace quarvel::platform::fonts::detail
