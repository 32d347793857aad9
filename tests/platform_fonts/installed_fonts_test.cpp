/*
 * Checks how a requested family, weight and slant turn into an installed font file, which family
 * names are listed for a charset, and how a file's bytes are handed out. Most lookups go through
 * Find, whose TFace carries the path that FaceData then reads. The tests run against the machine's
 * real fonts, so those naming a package skip without it, while the ones on unknown names, unknown
 * charsets and bad paths run anywhere. Lists and file data are also compared by address, which
 * makes their sharing part of the tested contract.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/fonts/installed_fonts.h"

namespace quarvel::platform::fonts {
namespace {

// The file name of a face, without its folder.
std::string FileName(const std::optional<TFace>& face) {
  // A failed lookup becomes "(none)", so an EXPECT_EQ on the name reports a mismatch and the test
  // goes on, instead of reading an empty optional.
  return face ? std::filesystem::path(face->Path).filename().string() : std::string("(none)");
}

std::optional<TFace> Find(const std::string& family, bool bold = false, bool italic = false) {
  TFaceRequest request;
  request.Family = family;
  request.Bold = bold;
  request.Italic = italic;
  return FindFace(request);
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Tests that rely on a font package skip when its family is not installed.
#define REQUIRE_FAMILY(family, package)                                   \
  if (!Find(family)) GTEST_SKIP() << family << " (" << package << ") is not installed"

TEST(FindFace, StandardFacesResolveToUrw) {
  // GTEST_SKIP returns from the function it stands in, so this check has to sit directly in the
  // test body, ahead of the lookups that need the font.
  REQUIRE_FAMILY("Nimbus Sans", "fonts-urw-base35");
  auto arial = Find("Arial");
  ASSERT_TRUE(arial);
  EXPECT_EQ(FileName(arial), "NimbusSans-Regular.otf");
  // The face reports the family that was found, not the alias that was asked for.
  EXPECT_EQ(arial->Family, "Nimbus Sans");
  EXPECT_EQ(arial->Index, 0);
  EXPECT_EQ(FileName(Find("Arial", true)), "NimbusSans-Bold.otf");
  EXPECT_EQ(FileName(Find("Arial", true, true)), "NimbusSans-BoldItalic.otf");
  EXPECT_EQ(FileName(Find("Helvetica", false, true)), "NimbusSans-Italic.otf");
  EXPECT_EQ(FileName(Find("Times New Roman", false, true)), "NimbusRoman-Italic.otf");
  EXPECT_EQ(FileName(Find("Times New Roman")), "NimbusRoman-Regular.otf");
  EXPECT_EQ(FileName(Find("Courier New")), "NimbusMonoPS-Regular.otf");
  EXPECT_EQ(FileName(Find("Courier New", true)), "NimbusMonoPS-Bold.otf");
  EXPECT_EQ(FileName(Find("Symbol")), "StandardSymbolsPS.otf");
}

TEST(FindFace, JapaneseFacesResolveToIpa) {
  REQUIRE_FAMILY("IPAGothic", "fonts-ipafont-gothic");
  REQUIRE_FAMILY("IPAMincho", "fonts-ipafont-mincho");
  EXPECT_EQ(FileName(Find("MS Gothic")), "ipag.ttf");
  EXPECT_EQ(FileName(Find("MS PGothic")), "ipagp.ttf");
  EXPECT_EQ(FileName(Find("MS Mincho")), "ipam.ttf");
  EXPECT_EQ(FileName(Find("MS PMincho")), "ipamp.ttf");
  // Native spellings map like the Latin names.
  EXPECT_EQ(FileName(Find("ＭＳ ゴシック")), "ipag.ttf");
  EXPECT_EQ(FileName(Find("ＭＳＰ明朝")), "ipamp.ttf");
  // The IPA families have no bold: the regular face answers.
  auto bold = Find("MS Gothic", true);
  ASSERT_TRUE(bold);
  EXPECT_EQ(FileName(bold), "ipag.ttf");
  EXPECT_EQ(bold->Family, "IPAGothic");
}

TEST(FindFace, ChineseAndKoreanFacesResolveToWenQuanYi) {
  REQUIRE_FAMILY("WenQuanYi Micro Hei", "fonts-wqy-microhei");
  for (const char* name : {"SimSun", "NSimSun", "PMingLiU", "DFKai-SB", "Dotum", "Batang", "宋體"}) {
    auto face = Find(name);
    ASSERT_TRUE(face) << name;
    EXPECT_EQ(FileName(face), "wqy-microhei.ttc") << name;
    EXPECT_EQ(face->Family, "WenQuanYi Micro Hei") << name;
    // A .ttc collection can hold several faces, so the path alone does not pick one; index 0 is
    // the first.
    EXPECT_EQ(face->Index, 0) << name;
  }
}

TEST(FindFace, InstalledFamiliesByTheirExactName) {
  REQUIRE_FAMILY("DejaVu Sans", "fonts-dejavu-core");
  auto face = Find("DejaVu Sans");
  ASSERT_TRUE(face);
  EXPECT_EQ(FileName(face), "DejaVuSans.ttf");  // normal width, regular weight
  // An italic request is met by the family's oblique face.
  EXPECT_EQ(FileName(Find("DejaVu Sans", true, true)), "DejaVuSans-BoldOblique.ttf");
  // Names are compared as installed: no case folding, no blank removal.
  EXPECT_FALSE(Find("dejavu sans"));
  EXPECT_FALSE(Find("DejaVuSans"));
}

TEST(FindFace, UnknownFamilyGivesNothing) {
  EXPECT_FALSE(Find("No Such Family Anywhere"));
  // An empty name is a miss like the others, not a request for a default face.
  EXPECT_FALSE(Find(""));
  EXPECT_FALSE(Find("arial"));  // the alias table is case-sensitive too
}

TEST(InstalledFamilies, LatinListIsSortedWithAliases) {
  REQUIRE_FAMILY("Nimbus Sans", "fonts-urw-base35");
  REQUIRE_FAMILY("DejaVu Sans", "fonts-dejavu-core");
  const auto& families = InstalledFamilies(csDefault);
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  // adjacent_find sees only equal neighbours; it rules out duplicates here because the list is
  // sorted.
  EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
  // On Windows a leading '@' marks the vertical-writing variant of a family; such names must not
  // reach the list.
  EXPECT_TRUE(std::none_of(families.begin(), families.end(),
                           [](const std::string& f) { return f.empty() || f[0] == '@'; }));
  for (const char* name : {"Arial", "Times New Roman", "Courier New", "DejaVu Sans", "Nimbus Sans"}) {
    EXPECT_TRUE(Contains(families, name)) << name;
  }
  EXPECT_EQ(&families, &InstalledFamilies(csDefault));  // built once
  EXPECT_TRUE(Contains(InstalledFamilies(csAnsi), "Arial"));
}

TEST(InstalledFamilies, JapaneseListHasTheMsFacesButNotDejaVu) {
  REQUIRE_FAMILY("IPAGothic", "fonts-ipafont-gothic");
  REQUIRE_FAMILY("IPAMincho", "fonts-ipafont-mincho");
  const auto& families = InstalledFamilies(csShiftJIS);
  EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
  for (const char* name : {"MS Gothic", "MS PGothic", "MS Mincho", "MS PMincho", "IPAGothic", "IPAMincho"}) {
    EXPECT_TRUE(Contains(families, name)) << name;
  }
  // fontconfig does not count DejaVu as covering Japanese, nor Nimbus Sans.
  EXPECT_FALSE(Contains(families, "DejaVu Sans"));
  // An alias follows the coverage of the family behind it: Arial stands for Nimbus Sans, so it is
  // missing here as well.
  EXPECT_FALSE(Contains(families, "Arial"));
}

TEST(InstalledFamilies, ChineseKoreanAndSymbolLists) {
  REQUIRE_FAMILY("WenQuanYi Micro Hei", "fonts-wqy-microhei");
  REQUIRE_FAMILY("Standard Symbols PS", "fonts-urw-base35");
  for (int32_t charset : {csHangul, csGB2312, csBig5}) {
    // SimSun shows up even under Hangul, since the family answering for it covers all three
    // charsets.
    EXPECT_TRUE(Contains(InstalledFamilies(charset), "SimSun")) << charset;
    EXPECT_TRUE(Contains(InstalledFamilies(charset), "WenQuanYi Micro Hei")) << charset;
    EXPECT_FALSE(Contains(InstalledFamilies(charset), "DejaVu Sans")) << charset;
  }
  EXPECT_TRUE(Contains(InstalledFamilies(csSymbol), "Symbol"));
  EXPECT_FALSE(Contains(InstalledFamilies(csSymbol), "Arial"));
}

TEST(InstalledFamilies, UnknownCharsetIsEmpty) {
  EXPECT_TRUE(InstalledFamilies(77).empty());
  EXPECT_TRUE(InstalledFamilies(-1).empty());
}

TEST(InstalledFamilies, FirstUseFromSeveralThreads) {
  // Sized before the threads start and never resized, so each thread writes its own element
  // without a lock.
  std::vector<const std::vector<std::string>*> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] {
      seen[i] = &InstalledFamilies(csShiftJIS);
      // A face lookup runs alongside, so both entry points are exercised concurrently.
      Find("Arial");
    });
  }
  // Joining first makes every write to seen visible to the comparison below.
  for (auto& thread : threads) thread.join();
  for (const auto* list : seen) EXPECT_EQ(list, seen[0]);
}

TEST(FaceData, ReadOnceAndShared) {
  REQUIRE_FAMILY("Nimbus Sans", "fonts-urw-base35");
  auto face = Find("Arial");
  ASSERT_TRUE(face);
  auto first = FaceData(*face);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), std::filesystem::file_size(face->Path));
  // Guards the four-byte read that follows.
  ASSERT_GE(first->size(), 4u);
  EXPECT_EQ(std::string(first->begin(), first->begin() + 4), "OTTO");  // OpenType with CFF outlines
  std::ifstream file(face->Path, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string whole((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // With both end iterators given, differing lengths also fail. The cast matters where char is
  // signed: byte 0xFF would read as -1 and never equal 255.
  EXPECT_TRUE(std::equal(first->begin(), first->end(), whole.begin(), whole.end(),
                         [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));
  auto second = FaceData(*face);
  // first is still held, so equal pointers mean one shared buffer, not a freed address used again.
  EXPECT_EQ(first.get(), second.get());
  TFace copy = *face;
  copy.Index = 3;  // the data is the file's, whichever face of it
  EXPECT_EQ(FaceData(copy).get(), first.get());
}

TEST(FaceData, MissingOrEmptyPathGivesNull) {
  TFace missing;
  missing.Path = "/nonexistent/quarvel/no-such-font.ttf";
  EXPECT_EQ(FaceData(missing), nullptr);
  EXPECT_EQ(FaceData(TFace{}), nullptr);
  TFace folder;
  // On Linux a directory can be opened for reading and fails only at the read, so a successful
  // open does not prove there is data.
  folder.Path = "/usr";
  EXPECT_EQ(FaceData(folder), nullptr);
  // An empty file has no face to give.
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "quarvel-empty-face.ttf";
  // The temporary stream creates the file, or truncates one left behind, and closes it at zero
  // bytes before FaceData looks.
  std::ofstream(empty).close();
  TFace nothing;
  nothing.Path = empty.string();
  // EXPECT rather than ASSERT, so the file is removed even when this fails.
  EXPECT_EQ(FaceData(nothing), nullptr);
  std::filesystem::remove(empty);
}

}  // namespace
}  // namespace quarvel::platform::fonts
