// The table of installed faces on Windows: GDI's enumeration of every
// family and style per character set, read into the same records that
// fontconfig fills elsewhere (its weight and slant scales included). A
// face has no file here: its Path is a key that face_data_gdi.cpp turns
// back into a GDI font to read the data from.

#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <string>
#include <tuple>

#include "platform/fonts/font_table.h"

namespace quarvel::platform::fonts::detail {
namespace {

std::string Utf8(const wchar_t* text) {
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(size_t(size - 1), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
  return out;
}

// GDI weights (100..900) on fontconfig's scale (thin 0 .. black 210).
int32_t WeightOf(LONG weight) {
  static constexpr struct {
    LONG gdi;
    int32_t fc;
  } kScale[] = {{100, 0}, {200, 40}, {300, 50}, {350, 55}, {400, 80}, {500, 100}, {600, 180}, {700, 200}, {800, 205},
                {900, 210}};
  int32_t best = 80;
  LONG distance = 10000;
  for (const auto& s : kScale) {
    const LONG d = weight > s.gdi ? weight - s.gdi : s.gdi - weight;
    if (d < distance) {
      distance = d;
      best = s.fc;
    }
  }
  return best;
}

uint8_t CoverageOf(BYTE charset) {
  switch (charset) {
    case ANSI_CHARSET:
      return covLatin;
    case SYMBOL_CHARSET:
      return covSymbol;
    case SHIFTJIS_CHARSET:
      return covJapanese;
    case HANGUL_CHARSET:
      return covKorean;
    case GB2312_CHARSET:
      return covSimplifiedChinese;
    case CHINESEBIG5_CHARSET:
      return covTraditionalChinese;
    default:
      return 0;
  }
}

struct TEnumState {
  // (family, weight, italic) -> index into Faces
  std::map<std::tuple<std::string, LONG, bool>, size_t> Seen;
  std::vector<std::wstring> Families;
  TFontTable* Table = nullptr;
};

int CALLBACK OnFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM state) {
  auto* s = reinterpret_cast<TEnumState*>(state);
  // Vertical variants ("@MS Gothic") are the same faces turned.
  if (font->lfFaceName[0] != L'@') s->Families.emplace_back(font->lfFaceName);
  return 1;
}

int CALLBACK OnStyle(const LOGFONTW* font, const TEXTMETRICW* metric, DWORD type, LPARAM state) {
  auto* s = reinterpret_cast<TEnumState*>(state);
  const auto* ntm = reinterpret_cast<const NEWTEXTMETRICEXW*>(metric);
  const std::string family = Utf8(font->lfFaceName);
  if (family.empty()) return 1;
  const bool italic = font->lfItalic != 0;
  const auto key = std::make_tuple(family, font->lfWeight, italic);
  auto found = s->Seen.find(key);
  if (found == s->Seen.end()) {
    TInstalledFace face;
    face.Families.push_back(family);
    face.Path = "gdi:" + std::to_string(font->lfWeight) + ":" + (italic ? "1" : "0") + ":" + family;
    face.Weight = WeightOf(font->lfWeight);
    face.Slant = italic ? 100 : 0;
    face.Sfnt = (type & TRUETYPE_FONTTYPE) != 0 || (ntm->ntmTm.ntmFlags & NTM_PS_OPENTYPE) != 0;
    found = s->Seen.emplace(key, s->Table->Faces.size()).first;
    s->Table->Faces.push_back(std::move(face));
  }
  s->Table->Faces[found->second].Coverage |= CoverageOf(font->lfCharSet);
  return 1;
}

}  // namespace

TFontTable BuildFontTable() {
  TFontTable table;
  HDC dc = ::CreateCompatibleDC(nullptr);
  if (!dc) return table;
  TEnumState state;
  state.Table = &table;
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  ::EnumFontFamiliesExW(dc, &all, OnFamily, reinterpret_cast<LPARAM>(&state), 0);
  std::sort(state.Families.begin(), state.Families.end());
  state.Families.erase(std::unique(state.Families.begin(), state.Families.end()), state.Families.end());
  // Each family once more, by name: one call per style and character set.
  for (const std::wstring& name : state.Families) {
    LOGFONTW one{};
    one.lfCharSet = DEFAULT_CHARSET;
    wcsncpy(one.lfFaceName, name.c_str(), LF_FACESIZE - 1);
    ::EnumFontFamiliesExW(dc, &one, OnStyle, reinterpret_cast<LPARAM>(&state), 0);
  }
  ::DeleteDC(dc);
  for (size_t i = 0; i < table.Faces.size(); ++i) {
    for (const std::string& family : table.Faces[i].Families) table.ByFamily[family].push_back(i);
  }
  return table;
}

}  // namespace quarvel::platform::fonts::detail
