// TPDFType1Decoder: glyphs of Type 1 programs and CFF data read by
// FreeType (which decrypts the programs, runs the charstrings and composes
// seac accents); the selectors and the built-in encoding are ours.
#include <ft2build.h>
#include FT_CID_H
#include FT_TYPE1_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <unordered_map>

#include "pdf/fonts/font_program.h"
#include "pdf/fonts/font_tables.h"
#include "pdf/fonts/freetype_library.h"
#include "pdf/fonts/outline_cache.h"

namespace quarvel::pdf::fonts {

struct TPDFType1Decoder::TImpl {
  std::unique_ptr<TFreeTypeFace> Face;
  bool Type1 = false;  // read by FreeType's Type 1 driver (else CFF)
  bool CID = false;    // CID-keyed CFF
  // CID -> glyph index of CID-keyed data read inside an sfnt wrapper; bare
  // CID-keyed CFF needs none, FreeType takes its glyph indices as CIDs.
  std::unordered_map<uint32_t, FT_UInt> CIDGlyphs;
  TOutlineCache Cache;

  void Prepare();
  std::optional<FT_UInt> Lookup(std::string_view selector) const;
  std::optional<FT_UInt> CIDGlyph(uint32_t cid) const;
  void CharmapNames(FT_CharMap cmap, TEncodingNames& encoding) const;
};

void TPDFType1Decoder::TImpl::Prepare() {
  FT_Face face = Face->Face();
  FT_Bool cid = 0;
  CID = !Type1 && FT_Get_CID_Is_Internally_CID_Keyed(face, &cid) == 0 && cid;
  if (CID && FT_IS_SFNT(face)) {
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
      FT_UInt value = 0;
      if (FT_Get_CID_From_Glyph_Index(face, static_cast<FT_UInt>(g), &value) == 0)
        CIDGlyphs.emplace(value, static_cast<FT_UInt>(g));
    }
  }
}

std::optional<FT_UInt> TPDFType1Decoder::TImpl::CIDGlyph(uint32_t cid) const {
  FT_Face face = Face->Face();
  if (FT_IS_SFNT(face)) {
    auto it = CIDGlyphs.find(cid);
    if (it == CIDGlyphs.end()) return std::nullopt;
    return it->second;
  }
  if (cid >= static_cast<FT_ULong>(face->num_glyphs)) return std::nullopt;
  return static_cast<FT_UInt>(cid);  // FreeType maps it through the charset
}

std::optional<FT_UInt> TPDFType1Decoder::TImpl::Lookup(std::string_view selector) const {
  FT_Face face = Face->Face();
  if (face->num_glyphs <= 0 || selector.empty() || selector.find('\0') != std::string_view::npos)
    return std::nullopt;
  if (CID) {
    // "GID:" + n and "CID:" + n both name CID n (CID 0 too: it is named).
    std::optional<uint32_t> n = SelectorNumber(selector, "GID:");
    if (!n) n = SelectorNumber(selector, "CID:");
    return n ? CIDGlyph(*n) : std::nullopt;
  }
  if (FT_HAS_GLYPH_NAMES(face)) {
    // Glyph 0 is .notdef (FreeType moves it there): not a found glyph.
    if (FT_UInt glyph = FT_Get_Name_Index(face, std::string(selector).c_str())) return glyph;
  }
  if (std::optional<uint32_t> n = SelectorNumber(selector, "GID:")) {
    if (*n < static_cast<FT_ULong>(face->num_glyphs)) return static_cast<FT_UInt>(*n);
  }
  return std::nullopt;
}

void TPDFType1Decoder::TImpl::CharmapNames(FT_CharMap cmap, TEncodingNames& encoding) const {
  FT_Face face = Face->Face();
  if (FT_Set_Charmap(face, cmap) != 0) return;
  for (FT_ULong code = 0; code < 256; ++code) {
    FT_UInt glyph = FT_Get_Char_Index(face, code);
    std::string name = glyph ? Face->GlyphName(glyph) : std::string();
    encoding[code] = name.empty() ? ".notdef" : name;
  }
}

TPDFType1Decoder::TPDFType1Decoder() : FImpl(std::make_unique<TImpl>()) {}
TPDFType1Decoder::~TPDFType1Decoder() = default;

std::unique_ptr<TPDFType1Decoder> TPDFType1Decoder::LoadType1(TFontBytes data) {
  // FreeType's Type 1 driver reads PFB segments, PFA, and the clear text
  // followed by a binary encrypted portion as /FontFile holds it.
  auto face = TFreeTypeFace::Open(std::move(data), {"type1"});
  if (!face) return nullptr;
  std::unique_ptr<TPDFType1Decoder> decoder(new TPDFType1Decoder());
  decoder->FImpl->Face = std::move(face);
  decoder->FImpl->Type1 = true;
  decoder->FImpl->Prepare();
  return decoder;
}

std::unique_ptr<TPDFType1Decoder> TPDFType1Decoder::LoadCFF(TFontBytes data) {
  auto face = TFreeTypeFace::Open(std::move(data), {"cff"});
  if (!face) return nullptr;
  if (FT_IS_SFNT(face->Face())) {
    // OpenType: the glyphs are read from the "CFF " table as bare CFF, so
    // that glyph names, the built-in encoding and CIDs are the CFF data's
    // own and not those of the sfnt wrapper. Without one (CFF2) the
    // wrapped face stays.
    std::vector<uint8_t> table = face->SfntTable(TTAG_CFF);
    if (!table.empty()) {
      if (auto bare = TFreeTypeFace::Open(ShareBytes(std::move(table)), {"cff"})) face = std::move(bare);
    }
  }
  std::unique_ptr<TPDFType1Decoder> decoder(new TPDFType1Decoder());
  decoder->FImpl->Face = std::move(face);
  decoder->FImpl->Prepare();
  return decoder;
}

const TGlyphOutline* TPDFType1Decoder::Outline(std::string_view selector) {
  return FImpl->Cache.Get(selector, [&] { return FImpl->Face->Outline(FImpl->Lookup(selector)); });
}

std::optional<double> TPDFType1Decoder::Advance(std::string_view selector) {
  const std::optional<FT_UInt> glyph = FImpl->Lookup(selector);
  int64_t advance = 0;
  if (!glyph || !FImpl->Face->AdvanceUnits(*glyph, advance) || FImpl->Face->UnitsPerEm() <= 0) return std::nullopt;
  return static_cast<double>(advance) * 1000.0 / FImpl->Face->UnitsPerEm();
}

bool TPDFType1Decoder::HasGlyphs() const { return FImpl->Face->GlyphCount() > 0; }

bool TPDFType1Decoder::IsCIDFont() const { return FImpl->CID; }

bool TPDFType1Decoder::GetEncoding(TEncodingNames& encoding) const {
  if (FImpl->CID) return false;
  FT_Face face = FImpl->Face->Face();
  // StandardEncoding where the program says so or says nothing else.
  encoding = BaseEncodingNames(beStandard);
  if (FImpl->Type1) {
    T1_EncodingType type = T1_ENCODING_TYPE_NONE;
    if (FT_Get_PS_Font_Value(face, PS_DICT_ENCODING_TYPE, 0, &type, sizeof type) < 0) return true;
    if (type == T1_ENCODING_TYPE_ARRAY) {
      // The names the program puts into its array replace the standard
      // names; codes it leaves at .notdef keep them (the encoding
      // starts as the StandardEncoding names).
      for (FT_UInt code = 0; code < 256; ++code) {
        char name[256] = {};
        FT_Long length = FT_Get_PS_Font_Value(face, PS_DICT_ENCODING_ENTRY, code, nullptr, 0);
        if (length <= 1 || length > static_cast<FT_Long>(sizeof name)) continue;
        if (FT_Get_PS_Font_Value(face, PS_DICT_ENCODING_ENTRY, code, name, sizeof name) != length) continue;
        name[sizeof name - 1] = 0;
        if (std::string_view(name) != ".notdef") encoding[code] = name;
      }
    } else if (type == T1_ENCODING_TYPE_ISOLATIN1 || type == T1_ENCODING_TYPE_EXPERT) {
      for (int i = 0; i < face->num_charmaps; ++i) {
        FT_Encoding e = face->charmaps[i]->encoding;
        if (e == FT_ENCODING_ADOBE_LATIN_1 || e == FT_ENCODING_ADOBE_EXPERT)
          FImpl->CharmapNames(face->charmaps[i], encoding);
      }
    }
    return true;
  }
  // CFF: the encoding charmap FreeType builds from the Encoding of the Top
  // DICT; the standard encoding gives the standard names whole.
  for (int i = 0; i < face->num_charmaps; ++i) {
    FT_Encoding e = face->charmaps[i]->encoding;
    if (e == FT_ENCODING_ADOBE_CUSTOM || e == FT_ENCODING_ADOBE_EXPERT || e == FT_ENCODING_ADOBE_LATIN_1) {
      FImpl->CharmapNames(face->charmaps[i], encoding);
      break;
    }
  }
  return true;
}

}  // namespace quarvel::pdf::fonts
