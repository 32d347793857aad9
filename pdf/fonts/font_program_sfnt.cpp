// TPDFTrueTypeRasterizer2: glyphs of sfnt data (TrueType, collections,
// OpenType) read by FreeType, found by our selector lookup order.
#include <ft2build.h>
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <unordered_map>

#include "pdf/fonts/font_program.h"
#include "pdf/fonts/font_tables.h"
#include "pdf/fonts/freetype_library.h"
#include "pdf/fonts/outline_cache.h"

namespace quarvel::pdf::fonts {

namespace {

// FT_Get_CMap_Format gives -1 for the charmaps FreeType makes up itself
// (a Unicode charmap from glyph names when a font has no cmap); the lookup
// rules read only the font's own subtables.
bool RealSubtable(FT_CharMap cmap) { return FT_Get_CMap_Format(cmap) >= 0; }

std::optional<uint32_t> HexValue(std::string_view digits) {
  if (digits.empty() || digits.size() > 6) return std::nullopt;
  uint32_t value = 0;
  for (char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(d);
  }
  return value;
}

}  // namespace

struct TPDFTrueTypeRasterizer2::TImpl {
  TFontBytes Data;
  std::unique_ptr<TFreeTypeFace> Face;
  bool Symbolic = false;
  bool GIDIsUnicode = false;
  TOutlineCache Cache;

  // The font's own cmap subtables the rules name; the last of each kind,
  // as a lookup by platform and encoding gives it.
  FT_CharMap Cmap31 = nullptr;       // (3,1); (3,10) when there is no (3,1)
  FT_CharMap CmapUnicode = nullptr;  // platform 0 (not variation sequences)
  FT_CharMap Cmap30 = nullptr;
  FT_CharMap Cmap10 = nullptr;

  // Glyph names (post names) to glyph index; where names repeat the last
  // glyph wins. Built on first use.
  mutable bool NamesRead = false;
  mutable std::unordered_map<std::string, FT_UInt> Names;

  void FindCmaps();
  FT_Face F() const { return Face ? Face->Face() : nullptr; }
  const std::unordered_map<std::string, FT_UInt>& PostNames() const;
  // Glyph index lookups; 0 when nothing is found (glyph 0 counts as not
  // found except for "GID:0").
  FT_UInt CodeGlyph(FT_CharMap cmap, uint32_t code) const;
  FT_UInt PostGlyph(std::string_view name) const;
  FT_UInt UnicodeByNames(uint32_t unicode) const;
  FT_UInt LowByteGlyph(FT_CharMap cmap, uint32_t n) const;
  std::optional<FT_UInt> Lookup(std::string_view selector) const;
  int Width(int glyphIndex) const;
};

void TPDFTrueTypeRasterizer2::TImpl::FindCmaps() {
  FT_Face face = F();
  if (!face) return;
  FT_CharMap cmap310 = nullptr;
  for (int i = 0; i < face->num_charmaps; ++i) {
    FT_CharMap cmap = face->charmaps[i];
    if (!RealSubtable(cmap)) continue;
    int platform = cmap->platform_id, encoding = cmap->encoding_id;
    if (platform == 3 && encoding == 1) Cmap31 = cmap;
    if (platform == 3 && encoding == 10) cmap310 = cmap;
    if (platform == 3 && encoding == 0) Cmap30 = cmap;
    if (platform == 1 && encoding == 0) Cmap10 = cmap;
    if (platform == 0 && FT_Get_CMap_Format(cmap) != 14) CmapUnicode = cmap;
  }
  if (!Cmap31) Cmap31 = cmap310;
}

const std::unordered_map<std::string, FT_UInt>& TPDFTrueTypeRasterizer2::TImpl::PostNames() const {
  if (NamesRead) return Names;
  NamesRead = true;
  FT_Face face = F();
  if (!face || !FT_HAS_GLYPH_NAMES(face)) return Names;
  for (FT_Long g = 0; g < face->num_glyphs; ++g) {
    std::string name = Face->GlyphName(static_cast<FT_UInt>(g));
    if (!name.empty()) Names[name] = static_cast<FT_UInt>(g);
  }
  return Names;
}

FT_UInt TPDFTrueTypeRasterizer2::TImpl::CodeGlyph(FT_CharMap cmap, uint32_t code) const {
  if (!cmap || FT_Set_Charmap(F(), cmap) != 0) return 0;
  return FT_Get_Char_Index(F(), code);
}

FT_UInt TPDFTrueTypeRasterizer2::TImpl::PostGlyph(std::string_view name) const {
  const auto& names = PostNames();
  auto it = names.find(std::string(name));
  return it == names.end() ? 0 : it->second;
}

// The glyph whose post name is the name of a Unicode value in the Latin
// character set, then in the Symbol table.
FT_UInt TPDFTrueTypeRasterizer2::TImpl::UnicodeByNames(uint32_t unicode) const {
  if (PostNames().empty()) return 0;
  FT_UInt glyph = 0;
  if (const TLatinGlyph* latin = FindLatinGlyphByUnicode(unicode)) glyph = PostGlyph(latin->Name);
  if (glyph == 0) {
    if (const TSymbolGlyph* symbol = FindSymbolGlyphByUnicode(unicode)) glyph = PostGlyph(symbol->Name);
  }
  return glyph;
}

// The first entry of a subtable, in code order, whose code's low byte is
// n (for n above 255: the code n itself).
FT_UInt TPDFTrueTypeRasterizer2::TImpl::LowByteGlyph(FT_CharMap cmap, uint32_t n) const {
  if (!cmap || FT_Set_Charmap(F(), cmap) != 0) return 0;
  if (n > 0xFF) return FT_Get_Char_Index(F(), n);
  for (uint32_t high = 0; high <= 0xFF00; high += 0x100) {
    if (FT_UInt glyph = FT_Get_Char_Index(F(), high | n)) return glyph;
  }
  return 0;
}

std::optional<FT_UInt> TPDFTrueTypeRasterizer2::TImpl::Lookup(std::string_view selector) const {
  FT_Face face = F();
  if (!face || face->num_glyphs <= 0) return std::nullopt;
  const FT_UInt count = static_cast<FT_UInt>(face->num_glyphs);
  auto found = [count](FT_UInt glyph) { return glyph != 0 && glyph < count; };

  // 1. "U+" and hex digits: the (3,1) subtable, else by post names.
  if (selector.size() > 2 && selector.substr(0, 2) == "U+") {
    if (auto unicode = HexValue(selector.substr(2))) {
      FT_UInt glyph = Cmap31 ? CodeGlyph(Cmap31, *unicode) : UnicodeByNames(*unicode);
      if (found(glyph)) return glyph;
    }
  }
  // 2. "PS:" and a glyph name.
  if (selector.size() > 3 && selector.substr(0, 3) == "PS:") {
    FT_UInt glyph = PostGlyph(selector.substr(3));
    if (found(glyph)) return glyph;
  }
  // 3. "GID:" and a glyph index (or a Unicode value standing for one).
  if (auto n = SelectorNumber(selector, "GID:")) {
    if (GIDIsUnicode) {
      FT_CharMap unicode = Cmap31 ? Cmap31 : CmapUnicode;
      FT_UInt glyph = CodeGlyph(unicode, *n);
      if (found(glyph)) return glyph;
    } else if (*n < count) {
      return static_cast<FT_UInt>(*n);
    }
  }
  // 4. "CID:" and a code: the first entry whose low byte is the code in
  // (3,0), then (1,0), then (3,1). The rule is made for symbolic fonts;
  // a non-symbolic font has no other rule for such a selector, so it is
  // asked the same.
  if (auto n = SelectorNumber(selector, "CID:")) {
    for (FT_CharMap cmap : {Cmap30, Cmap10, Cmap31}) {
      FT_UInt glyph = LowByteGlyph(cmap, *n);
      if (found(glyph)) return glyph;
    }
  }
  // 5. The glyph list's Unicode value of the selector.
  if (FT_CharMap unicode = Cmap31 ? Cmap31 : CmapUnicode) {
    if (uint32_t value = GlyphNameToUnicode(selector)) {
      FT_UInt glyph = CodeGlyph(unicode, value);
      if (found(glyph)) return glyph;
    }
  }
  // 6. A Latin name at its MacRoman code in a full (format 0) (1,0) subtable.
  if (Cmap10 && FT_Get_CMap_Format(Cmap10) == 0) {
    if (const TLatinGlyph* latin = FindLatinGlyph(selector); latin && latin->Mac >= 1) {
      FT_UInt glyph = CodeGlyph(Cmap10, latin->Mac);
      if (found(glyph)) return glyph;
    }
  }
  // 7. The post name.
  if (FT_UInt glyph = PostGlyph(selector); found(glyph)) return glyph;
  // 8. "uni" and hex digits, or a ZapfDingbats name "a1" ... "a191".
  std::optional<uint32_t> value;
  if (selector.size() > 3 && selector.substr(0, 3) == "uni") {
    value = HexValue(selector.substr(3));
  } else if (!selector.empty() && selector[0] == 'a') {
    if (uint32_t dingbat = ZapfDingbatsToUnicode(selector)) value = dingbat;
  }
  if (value) {
    FT_UInt glyph = Cmap31 ? CodeGlyph(Cmap31, *value) : UnicodeByNames(*value);
    if (found(glyph)) return glyph;
  }
  return std::nullopt;
}

int TPDFTrueTypeRasterizer2::TImpl::Width(int glyphIndex) const {
  FT_Face face = F();
  if (!face || face->num_glyphs <= 0 || glyphIndex < 0) return 750;
  // Past the glyphs: the last advance (hmtx repeats its last advance).
  FT_UInt glyph = static_cast<FT_UInt>(std::min<int64_t>(glyphIndex, face->num_glyphs - 1));
  int64_t advance = 0;
  if (!Face->AdvanceUnits(glyph, advance)) return 750;
  return static_cast<int>(advance * 1000 / Face->UnitsPerEm());
}

TPDFTrueTypeRasterizer2::TPDFTrueTypeRasterizer2() : FImpl(std::make_unique<TImpl>()) {}
TPDFTrueTypeRasterizer2::~TPDFTrueTypeRasterizer2() = default;

std::unique_ptr<TPDFTrueTypeRasterizer2> TPDFTrueTypeRasterizer2::Load(TFontBytes data, int faceIndex) {
  std::unique_ptr<TPDFTrueTypeRasterizer2> source(new TPDFTrueTypeRasterizer2());
  source->FImpl->Data = data;
  // TrueType outlines (and collections) first; OpenType with CFF outlines
  // only opens with FreeType's CFF driver.
  source->FImpl->Face = TFreeTypeFace::Open(std::move(data), {"truetype", "cff"}, faceIndex);
  if (source->FImpl->Face && !FT_IS_SFNT(source->FImpl->Face->Face())) source->FImpl->Face.reset();
  source->FImpl->FindCmaps();
  return source;
}

const TGlyphOutline* TPDFTrueTypeRasterizer2::Outline(std::string_view selector) {
  return FImpl->Cache.Get(selector, [&]() -> std::optional<TGlyphOutline> {
    if (!FImpl->Face) return std::nullopt;  // data FreeType refused
    return FImpl->Face->Outline(FImpl->Lookup(selector));
  });
}

std::optional<double> TPDFTrueTypeRasterizer2::Advance(std::string_view selector) {
  const std::optional<FT_UInt> glyph = FImpl->Lookup(selector);
  if (!glyph) return std::nullopt;
  return FImpl->Width(static_cast<int>(*glyph));
}

bool TPDFTrueTypeRasterizer2::HasGlyphs() const { return FImpl->Face && FImpl->Face->GlyphCount() > 0; }

bool TPDFTrueTypeRasterizer2::HasCFFTable() const {
  return FImpl->Face && FImpl->Face->HasSfntTable(TTAG_CFF);
}

const TFontBytes& TPDFTrueTypeRasterizer2::Data() const { return FImpl->Data; }

void TPDFTrueTypeRasterizer2::SetFlags(int32_t flags) { FImpl->Symbolic = (flags & 4) != 0; }

bool TPDFTrueTypeRasterizer2::Symbolic() const { return FImpl->Symbolic; }

void TPDFTrueTypeRasterizer2::SetGIDIsUnicode(bool on) { FImpl->GIDIsUnicode = on; }

void TPDFTrueTypeRasterizer2::GetWidths(const TEncodingNames& encoding, std::array<double, 256>& widths) const {
  // Without glyphs every name is missing and GetWidth gives 750, as the
  // rule reads for a font whose tables did not load.
  const auto& names = FImpl->PostNames();
  for (int code = 0; code < 256; ++code) {
    auto it = encoding[code].empty() ? names.end() : names.find(encoding[code]);
    if (it != names.end())
      widths[code] = FImpl->Width(static_cast<int>(it->second));
    else if (code > 28)
      widths[code] = FImpl->Width(code - 29);  // the standard Macintosh glyph order
  }
}

int TPDFTrueTypeRasterizer2::GetWidth(int glyphIndex) const { return FImpl->Width(glyphIndex); }

int TPDFTrueTypeRasterizer2::GlyphCount() const { return FImpl->Face ? FImpl->Face->GlyphCount() : 0; }

}  // namespace quarvel::pdf::fonts
