// The table of installed faces on systems with fontconfig: one FcFontList
// over every font fontconfig knows, read into plain records so that every later question (families
// per character set, a family's faces) is answered from memory with exact,
// case-sensitive names and without fontconfig's substitution.

#include "platform/fonts/fontconfig_calls.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <set>
#include <utility>

#include "platform/fonts/font_table.h"

namespace quarvel::platform::fonts::detail {
namespace {

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - end.size(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

bool CoversLang(const FcLangSet* langs, const char* lang) {
  return FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(lang)) == FcLangEqual;
}

// Compared with an empty set: listing the languages would build a string
// set of every language a face has, some hundred strings for each of the
// system's faces.
bool IsEmptyLangSet(const FcLangSet* langs) {
  FcLangSet* empty = FcLangSetCreate();
  if (!empty) return false;
  const bool equal = FcLangSetEqual(langs, empty);
  FcLangSetDestroy(empty);
  return equal;
}

int32_t IntOr(FcPattern* pattern, const char* object, int32_t fallback) {
  int value = 0;
  return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : fallback;
}

std::optional<TInstalledFace> ReadFace(FcPattern* pattern) {
  TInstalledFace face;
  FcChar8* file = nullptr;
  if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
  face.Index = IntOr(pattern, FC_INDEX, 0);
  // Named instances of a variable font carry the instance in the upper
  // bits of the index, and the variable pattern itself has ranges for its
  // style; only the default instance is a plain face.
  FcBool variable = FcFalse;
  if (FcPatternGetBool(pattern, FC_VARIABLE, 0, &variable) == FcResultMatch && variable) return std::nullopt;
  if ((face.Index >> 16) != 0 || face.Index < 0) return std::nullopt;

  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    std::string name(reinterpret_cast<const char*>(family));
    if (!name.empty() && std::find(face.Families.begin(), face.Families.end(), name) == face.Families.end()) {
      face.Families.push_back(std::move(name));
    }
  }
  if (face.Families.empty()) return std::nullopt;

  std::error_code error;
  std::filesystem::path canonical = std::filesystem::canonical(reinterpret_cast<const char*>(file), error);
  face.Path = error ? std::string(reinterpret_cast<const char*>(file)) : canonical.string();
  face.Weight = IntOr(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  face.Slant = IntOr(pattern, FC_SLANT, FC_SLANT_ROMAN);
  face.Width = IntOr(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
  face.Version = IntOr(pattern, FC_FONTVERSION, 0);

  // The engine reads installed faces as sfnt data. WOFF files report the
  // same formats but hold compressed tables.
  FcChar8* format = nullptr;
  if (FcPatternGetString(pattern, FC_FONTFORMAT, 0, &format) == FcResultMatch && format) {
    std::string_view f(reinterpret_cast<const char*>(format));
    face.Sfnt = (f == "TrueType" || f == "CFF") && !EndsWithNoCase(face.Path, ".woff") &&
                !EndsWithNoCase(face.Path, ".woff2");
  }

  FcLangSet* langs = nullptr;
  bool hasLangs = FcPatternGetLangSet(pattern, FC_LANG, 0, &langs) == FcResultMatch && langs;
  if (hasLangs) {
    if (CoversLang(langs, "en")) face.Coverage |= covLatin;
    if (CoversLang(langs, "ja")) face.Coverage |= covJapanese;
    if (CoversLang(langs, "ko")) face.Coverage |= covKorean;
    if (CoversLang(langs, "zh-cn")) face.Coverage |= covSimplifiedChinese;
    if (CoversLang(langs, "zh-tw")) face.Coverage |= covTraditionalChinese;
  }
  FcBool symbol = FcFalse;
  bool symbolCharmap = FcPatternGetBool(pattern, FC_SYMBOL, 0, &symbol) == FcResultMatch && symbol;
  if (symbolCharmap || !hasLangs || IsEmptyLangSet(langs)) face.Coverage |= covSymbol;
  return face;
}

}  // namespace

TFontTable BuildFontTable() {
  TFontTable table;
  // Without the library the machine has no installed fonts to offer, as
  // when fontconfig finds none; the table keeps the reason.
  try {
    Fontconfig();
  } catch (const std::exception& e) {
    table.Error = e.what();
    return table;
  }
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return table;
  FcPattern* all = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FONTVERSION,
                                          FC_FONTFORMAT, FC_LANG, FC_SYMBOL, FC_VARIABLE, nullptr);
  FcFontSet* fonts = (all && objects) ? FcFontList(config, all, objects) : nullptr;
  std::set<std::pair<std::string, int32_t>> seen;  // the same file under two names counts once
  if (fonts) {
    for (int i = 0; i < fonts->nfont; ++i) {
      std::optional<TInstalledFace> face = ReadFace(fonts->fonts[i]);
      if (!face || !seen.emplace(face->Path, face->Index).second) continue;
      table.Faces.push_back(std::move(*face));
    }
    FcFontSetDestroy(fonts);
  }
  if (objects) FcObjectSetDestroy(objects);
  if (all) FcPatternDestroy(all);
  FcConfigDestroy(config);

  for (size_t i = 0; i < table.Faces.size(); ++i) {
    for (const std::string& family : table.Faces[i].Families) table.ByFamily[family].push_back(i);
  }
  return table;
}

}  // namespace quarvel::platform::fonts::detail
