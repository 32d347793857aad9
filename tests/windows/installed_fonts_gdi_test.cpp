// The installed fonts on Windows, through GDI: the families it lists, the
// faces the system names select, and their data, which FreeType must read
// as a font of its own, also for a face that lives in a collection. Run
// under Wine, in a test machine with the URW standard faces (OpenType with
// PostScript outlines), Liberation and WenQuanYi Micro Hei (a collection of
// two faces) installed.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/fonts/installed_fonts.h"

namespace quarvel::platform::fonts {
namespace {

struct TLoaded {
  std::string Family;
  bool HasGlyph = false;
  long Faces = 0;
};

// Reads a face's data with FreeType, as the font code does, and looks for
// the glyph of one character.
std::optional<TLoaded> Load(const TFace& face, FT_ULong ch) {
  auto data = FaceData(face);
  if (!data) return std::nullopt;
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) return std::nullopt;
  std::optional<TLoaded> out;
  FT_Face ft;
  if (!FT_New_Memory_Face(lib, data->data(), FT_Long(data->size()), face.Index, &ft)) {
    out = TLoaded{ft->family_name ? ft->family_name : "", FT_Get_Char_Index(ft, ch) != 0, ft->num_faces};
    FT_Done_Face(ft);
  }
  FT_Done_FreeType(lib);
  return out;
}

std::optional<TFace> Find(const std::string& family, bool bold = false, int32_t charset = csDefault) {
  TFaceRequest request;
  request.Family = family;
  request.Bold = bold;
  request.Charset = charset;
  return FindFace(request);
}

TEST(GdiFonts, FamiliesAreListedPerCharacterSet) {
  const auto& latin = InstalledFamilies(csAnsi);
  EXPECT_TRUE(std::is_sorted(latin.begin(), latin.end()));
  std::string listed;
  for (const auto& f : latin) listed += f + "; ";
  for (const char* family : {"Nimbus Sans", "Liberation Sans", "Liberation Serif", "Arial", "Helvetica", "Times New Roman"})
    EXPECT_NE(std::find(latin.begin(), latin.end(), family), latin.end()) << family << " not in " << listed;
  const auto& chinese = InstalledFamilies(csGB2312);
  EXPECT_NE(std::find(chinese.begin(), chinese.end(), "WenQuanYi Micro Hei"), chinese.end());
}

TEST(GdiFonts, FacesReadAsFontsOfTheirOwn) {
  const struct {
    const char* Request;
    bool Bold;
    const char* Family;  // what FreeType reads in the data
    FT_ULong Char;
  } cases[] = {
      // System names that documents use, answered by their stand-ins.
      {"Arial", false, "Nimbus Sans", 'A'},
      {"Helvetica", true, "Nimbus Sans", 'A'},
      {"Times New Roman", false, "Nimbus Roman", 'A'},
      {"Liberation Sans", false, "Liberation Sans", 'A'},
      {"Liberation Sans", true, "Liberation Sans", 'A'},
      {"Liberation Mono", false, "Liberation Mono", '0'},
      // A collection's first face and its second.
      {"WenQuanYi Micro Hei", false, "WenQuanYi Micro Hei", 0x4E2D},
      {"WenQuanYi Micro Hei Mono", false, "WenQuanYi Micro Hei Mono", 0x4E2D},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Request);
    auto face = Find(c.Request, c.Bold);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->Index, 0);
    auto loaded = Load(*face, c.Char);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Family, c.Family);
    EXPECT_TRUE(loaded->HasGlyph);
    EXPECT_EQ(loaded->Faces, 1);  // never the whole collection
  }
}

TEST(GdiFonts, TheDataIsReadOnceAndShared) {
  auto face = Find("Liberation Serif");
  ASSERT_TRUE(face);
  auto first = FaceData(*face);
  ASSERT_TRUE(first);
  EXPECT_EQ(first.get(), FaceData(*face).get());
  EXPECT_EQ(FaceData(TFace{"not-a-key", 0, ""}), nullptr);
}

TEST(GdiFonts, UnknownFamilyGivesNothing) { EXPECT_FALSE(Find("No Such Family Anywhere")); }

}  // namespace
}  // namespace quarvel::platform::fonts
