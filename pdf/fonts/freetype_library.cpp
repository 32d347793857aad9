/*
 * Opens font bytes held in memory and answers queries by glyph index or table tag: outlines,
 * advances, names and raw sfnt tables. Open tries the named drivers in order, settles on a face
 * and then sets its size. Whether that size could be set decides both the load flags and the scale
 * that LoadOutline uses. The loaded glyph then goes through ConvertOutline, which appends it to
 * the caller's outline.
 */
#include "pdf/fonts/freetype_library.h"

#include FT_ADVANCES_H
#include FT_MODULE_H
#include FT_TRUETYPE_TABLES_H

#include "base/limits.h"

namespace quarvel::pdf::fonts {

namespace {

// 1000 pixels per em: outlines come in thousandths of an em, in 26.6.
constexpr FT_F26Dot6 kEmSize = 1000 * 64;
constexpr FT_Int32 kScaledLoad = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM;
constexpr FT_Int32 kUnscaledLoad = FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP |
                                   FT_LOAD_IGNORE_TRANSFORM;

// FreeType reads from the memory without copying it, so bytes must outlive the face.
// FT_OPEN_DRIVER restricts the attempt to the given driver.
FT_Face OpenWith(FT_Library library, std::span<const uint8_t> bytes, FT_Module driver, FT_Long index) {
  FT_Open_Args args{};
  args.flags = FT_OPEN_MEMORY | FT_OPEN_DRIVER;
  args.memory_base = bytes.data();
  args.memory_size = static_cast<FT_Long>(bytes.size());
  args.driver = driver;
  FT_Face face = nullptr;
  if (FT_Open_Face(library, &args, index, &face) != 0) return nullptr;
  return face;
}

}  // namespace

std::unique_ptr<TFreeTypeFace> TFreeTypeFace::Open(TFontBytes data, std::initializer_list<const char*> drivers,
                                                   int faceIndex) {
  if (!data || data->empty() || data->size() > static_cast<size_t>(INT32_MAX)) return nullptr;
  std::unique_ptr<TFreeTypeFace> result(new TFreeTypeFace());
  // On failure the handle is reset to null so that the destructor does not release a library that
  // was never set up.
  if (FT_Init_FreeType(&result->FLibrary) != 0) {
    result->FLibrary = nullptr;
    return nullptr;
  }
  for (const char* name : drivers) {
    FT_Module driver = FT_Get_Module(result->FLibrary, name);
    if (!driver) continue;
    // Member 0 is opened first because num_faces is known only from an open face. If the wanted
    // member then fails to open, member 0 stays in use.
    FT_Face face = OpenWith(result->FLibrary, *data, driver, 0);
    if (!face) continue;
    if (faceIndex > 0 && faceIndex < face->num_faces) {
      FT_Face member = OpenWith(result->FLibrary, *data, driver, faceIndex);
      if (member) {
        FT_Done_Face(face);
        face = member;
      }
    }
    result->FFace = face;
    break;
  }
  if (!result->FFace) return nullptr;
  result->FData = std::move(data);
  // A width of 0 means the same as the height, and at 72 dpi a point is one pixel, so kEmSize
  // comes out as 1000 pixels per em.
  result->FScaled = FT_IS_SCALABLE(result->FFace) && FT_Set_Char_Size(result->FFace, 0, kEmSize, 72, 72) == 0;
  return result;
}

// The face goes first: FT_Done_FreeType also destroys the library's remaining faces, so the other
// order would release it twice.
TFreeTypeFace::~TFreeTypeFace() {
  if (FFace) FT_Done_Face(FFace);
  if (FLibrary) FT_Done_FreeType(FLibrary);
}

int TFreeTypeFace::UnitsPerEm() const {
  return FFace && FFace->units_per_EM > 0 ? FFace->units_per_EM : 1000;
}

bool TFreeTypeFace::LoadOutline(FT_UInt glyph, TGlyphOutline& outline) const {
  if (!FFace || glyph >= static_cast<FT_ULong>(FFace->num_glyphs)) return false;
  if (FT_Load_Glyph(FFace, glyph, FScaled ? kScaledLoad : kUnscaledLoad) != 0) return false;
  FT_GlyphSlot slot = FFace->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  const int points = slot->outline.n_points;  // 16 bits in FreeType 2.12, wider in later versions
  if (points < 0 || points > limits::kMaxGlyphOutlinePoints) return false;
  // Both branches end in thousandths of an em. Scaled, a coordinate of 32000 / 64 gives 500;
  // unscaled at 2048 units per em, 1024 * 1000 / 2048 also gives 500.
  double scale = FScaled ? 1.0 / 64.0 : 1000.0 / UnitsPerEm();
  outline = TGlyphOutline();
  return ConvertOutline(slot->outline, scale, outline);
}

bool TFreeTypeFace::AdvanceUnits(FT_UInt glyph, int64_t& advance) const {
  if (!FFace || glyph >= static_cast<FT_ULong>(FFace->num_glyphs)) return false;
  FT_Fixed value = 0;
  if (FT_Get_Advance(FFace, glyph, FT_LOAD_NO_SCALE, &value) != 0) return false;
  advance = value;
  return true;
}

std::string TFreeTypeFace::GlyphName(FT_UInt glyph) const {
  if (!FFace || !FT_HAS_GLYPH_NAMES(FFace)) return {};
  char buffer[256] = {};
  if (FT_Get_Glyph_Name(FFace, glyph, buffer, sizeof buffer) != 0) return {};
  return buffer;
}

std::vector<uint8_t> TFreeTypeFace::SfntTable(uint32_t tag) const {
  // A zero length with a null buffer makes FreeType report the table's size; the second call then
  // copies the bytes.
  FT_ULong length = 0;
  if (!FFace || FT_Load_Sfnt_Table(FFace, tag, 0, nullptr, &length) != 0 || length == 0) return {};
  if (FData && length > FData->size()) return {};  // a table cannot be larger than the font
  std::vector<uint8_t> bytes(length);
  if (FT_Load_Sfnt_Table(FFace, tag, 0, bytes.data(), &length) != 0) return {};
  bytes.resize(length);
  return bytes;
}

bool TFreeTypeFace::HasSfntTable(uint32_t tag) const {
  FT_ULong length = 0;
  return FFace && FT_Load_Sfnt_Table(FFace, tag, 0, nullptr, &length) == 0;
}

std::optional<uint32_t> SelectorNumber(std::string_view selector, std::string_view prefix) {
  if (selector.size() <= prefix.size() || selector.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view digits = selector.substr(prefix.size());
  // Nine digits reach at most 999999999, which fits in uint32_t, so the loop cannot overflow.
  if (digits.size() > 9) return std::nullopt;
  uint32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value;
}

}  // namespace quarvel::pdf::fonts
