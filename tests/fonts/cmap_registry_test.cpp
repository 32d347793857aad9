// The document's CMap registry: registering, predefined CMaps with their
// usecmap parents, the registry lookup and the splitting of shown strings
// into codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "base/limits.h"
#include "pdf/fonts/cmap_registry.h"
#include "pdf/fonts/font_tables.h"

namespace {

using namespace quarvel::pdf::fonts;
using Codes = std::vector<uint16_t>;

// Supplies the begincmap and endcmap frame, so each test spells out only the mapping operators it
// is about.
std::string Wrap(const std::string& body) { return "begincmap\n" + body + "\nendcmap\n"; }

Codes Split(const TPDFCMapRegistry& registry, int32_t id, const std::string& text) {
  // The vector starts with a stray code, so a result that compares equal, or is empty, also proves
  // that the split replaced the old contents instead of appending to them.
  Codes codes{0xDEAD};
  registry.ResourceCMapCodeSplit(id, text, codes);
  return codes;
}

// A registry whose predefined CMaps are the given texts.
void UseTexts(TPDFCMapRegistry& registry, std::map<std::string, std::string> texts) {
  // The map is moved into the lambda because the registry calls it on later lookups, after this
  // function's parameter is gone. A name without a text gives nullopt, which stands for an unknown
  // CMap.
  registry.SetPredefinedSource([texts = std::move(texts)](std::string_view name) -> std::optional<std::string> {
    auto it = texts.find(std::string(name));
    if (it == texts.end()) return std::nullopt;
    return it->second;
  });
}

TEST(CMapRegistry, RegisterOnceByName) {
  TPDFCMapRegistry registry;
  const int32_t a = registry.ResourcesAddCMapFromString("Enc", Wrap("1 begincidchar <01> 5 endcidchar"));
  // Same name, different mapping: the call returns the first index, and code 1 still gives 5
  // below, so the second text is ignored.
  const int32_t b = registry.ResourcesAddCMapFromString("Enc", Wrap("1 begincidchar <01> 9 endcidchar"));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(registry.CMapCount(), 1);
  EXPECT_EQ(registry.ResourceCMapGetValue(a, 1), 5);
  EXPECT_EQ(registry.CMap(a)->FCMapName, "Enc");
  EXPECT_EQ(registry.GetCMAP("Enc"), a);
  EXPECT_EQ(registry.GetCMAP("enc"), -1);  // case-sensitive
  // Names are case-sensitive, and CMaps without a name are never shared.
  EXPECT_EQ(registry.ResourcesAddCMapFromString("enc", ""), 1);
  // Two nameless CMaps get separate indexes, and looking up the empty name finds neither of them.
  EXPECT_EQ(registry.ResourcesAddCMapFromString("", ""), 2);
  EXPECT_EQ(registry.ResourcesAddCMapFromString("", ""), 3);
  EXPECT_EQ(registry.GetCMAP(""), -1);
  // Indexes 0 to 3 are taken by now, so 4 is the first one past the end.
  EXPECT_EQ(registry.CMap(4), nullptr);
  EXPECT_EQ(registry.CMap(-1), nullptr);
}

TEST(CMapRegistry, UnknownNames) {
  TPDFCMapRegistry registry;
  EXPECT_EQ(registry.GetCMAP("No-Such-CMap"), -1);
  EXPECT_EQ(registry.GetCMAP(""), -1);
  // A failed lookup must not leave an entry behind. Index 0 is therefore just as invalid below as
  // -1.
  EXPECT_EQ(registry.CMapCount(), 0);
  EXPECT_EQ(registry.ResourceCMapGetValue(-1, 0x41), -1);
  EXPECT_EQ(registry.ResourceCMapGetValue(0, 0x41), -1);
  EXPECT_TRUE(Split(registry, -1, "\x00\x41").empty());
  EXPECT_TRUE(Split(registry, 0, "\x00\x41").empty());
}

TEST(CMapRegistry, CodeOutsideEveryRange) {
  TPDFCMapRegistry registry;
  // Both ends of a range belong to it. The codes tried below are the first one inside and the
  // neighbours just outside, 0x0F and 0x21.
  const int32_t id = registry.ResourcesAddCMapFromString("E", Wrap("1 begincidrange <10> <20> 1 endcidrange"));
  EXPECT_EQ(registry.ResourceCMapGetValue(id, 0x10), 1);
  EXPECT_EQ(registry.ResourceCMapGetValue(id, 0x21), -1);
  EXPECT_EQ(registry.ResourceCMapGetValue(id, 0x0F), -1);
}

TEST(CMapRegistry, IdentityCodeZeroIsNotFound) {
  TPDFCMapRegistry registry;
  auto identity = std::make_unique<TMarrickPDFLibraryCMap>();
  identity->SetIdentityMapping();
  identity->FCMapName = "Identity";
  const int32_t id = registry.AddCMap(std::move(identity));
  // The built-in identity mapping treats code 0 as not found, unlike the Identity-H text, whose
  // CID range gives 0 for it.
  EXPECT_EQ(registry.ResourceCMapGetValue(id, 0), -1);
  EXPECT_EQ(registry.ResourceCMapGetValue(id, 7), 7);
  // Only the low 16 bits count, so 0x12345 becomes 0x2345.
  EXPECT_EQ(registry.ResourceCMapGetValue(id, 0x12345), 0x2345);
  // Adding one of the same name again gives the first.
  auto again = std::make_unique<TMarrickPDFLibraryCMap>();
  // This object has no identity mapping set; the name alone decides that the first one is
  // returned.
  again->FCMapName = "Identity";
  EXPECT_EQ(registry.AddCMap(std::move(again)), id);
  EXPECT_EQ(registry.AddCMap(nullptr), -1);
}

TEST(CMapRegistry, IdentityVThroughUsecmap) {
  TPDFCMapRegistry registry;
  const int32_t v = registry.GetCMAP("Identity-V");
  ASSERT_GE(v, 0);
  EXPECT_EQ(registry.CMapCount(), 2);  // Identity-H was loaded through it
  const int32_t h = registry.GetCMAP("Identity-H");
  ASSERT_GE(h, 0);
  EXPECT_NE(h, v);
  EXPECT_EQ(registry.CMapCount(), 2);
  EXPECT_EQ(registry.CMap(v)->FUseCMapName, "Identity-H");
  // The link holds the parent's index in the same registry, so asking for Identity-H by name gives
  // that very entry and not a second copy.
  EXPECT_EQ(registry.CMap(v)->FUseCMap, h);
  EXPECT_EQ(registry.GetCMAP("Identity-V"), v);
  for (uint32_t code : {0x0001u, 0x0041u, 0x1234u, 0xFFFFu}) {
    EXPECT_EQ(registry.ResourceCMapGetValue(v, code), static_cast<int32_t>(code));
    EXPECT_EQ(registry.ResourceCMapGetValue(h, code), static_cast<int32_t>(code));
  }
  // Identity-H maps code 0 through its CID range (CID 0 is a value).
  EXPECT_EQ(registry.ResourceCMapGetValue(h, 0), 0);
}

TEST(CMapRegistry, OnlyOneUsecmapLevelIsFollowed) {
  TPDFCMapRegistry registry;
  UseTexts(registry, {
                         {"C", Wrap("/B usecmap 1 begincidchar <0003> 3 endcidchar")},
                         {"B", Wrap("/A usecmap 1 begincidchar <0002> 2 endcidchar")},
                         {"A", Wrap("1 begincidchar <0001> 1 endcidchar")},
                     });
  // Loading C brings in B and A as well, hence three CMaps. A lookup, however, tries the CMap
  // itself and then its direct parent only: C finds code 2 in B but not code 1 in A.
  const int32_t c = registry.GetCMAP("C");
  ASSERT_GE(c, 0);
  EXPECT_EQ(registry.CMapCount(), 3);
  EXPECT_EQ(registry.ResourceCMapGetValue(c, 3), 3);
  EXPECT_EQ(registry.ResourceCMapGetValue(c, 2), 2);   // the parent
  EXPECT_EQ(registry.ResourceCMapGetValue(c, 1), -1);  // the parent's parent
  // Asked directly, B does reach code 1, since A is its own parent. This shows that A was loaded
  // and linked, and that only the lookup stops early.
  EXPECT_EQ(registry.ResourceCMapGetValue(registry.GetCMAP("B"), 1), 1);
}

TEST(CMapRegistry, UsecmapOfItselfEnds) {
  TPDFCMapRegistry registry;
  UseTexts(registry, {{"Self", Wrap("/Self usecmap 1 begincidchar <0001> 1 endcidchar")}});
  const int32_t id = registry.GetCMAP("Self");
  ASSERT_EQ(id, 0);
  EXPECT_EQ(registry.CMapCount(), 1);
  // A CMap that names itself is loaded once and gets no parent, so a code it lacks, such as 2,
  // ends in -1 instead of searching in circles.
  EXPECT_EQ(registry.CMap(id)->FUseCMap, -1);
  EXPECT_EQ(registry.ResourceCMapGetValue(id, 1), 1);
  EXPECT_EQ(registry.ResourceCMapGetValue(id, 2), -1);
  // The same through a registered text.
  EXPECT_EQ(registry.ResourcesAddCMapFromString("Emb", Wrap("/Emb usecmap")), 1);
  EXPECT_EQ(registry.CMap(1)->FUseCMap, -1);
}

TEST(CMapRegistry, UsecmapCycleEnds) {
  TPDFCMapRegistry registry;
  UseTexts(registry, {
                         {"A", Wrap("/B usecmap 1 begincidchar <0001> 1 endcidchar")},
                         {"B", Wrap("/A usecmap 1 begincidchar <0002> 2 endcidchar")},
                     });
  const int32_t a = registry.GetCMAP("A");
  ASSERT_EQ(a, 0);
  // B was already loaded as A's parent, and A had taken index 0 before that, so B is 1 and this
  // call adds nothing.
  const int32_t b = registry.GetCMAP("B");
  ASSERT_EQ(b, 1);
  EXPECT_EQ(registry.CMapCount(), 2);
  EXPECT_EQ(registry.CMap(a)->FUseCMap, b);
  EXPECT_EQ(registry.CMap(b)->FUseCMap, -1);  // the link back is not made
  EXPECT_EQ(registry.ResourceCMapGetValue(a, 2), 2);
  // With the link back left out, B cannot see A's code 1, although A sees B's code 2. Which side
  // loses its link depends on which CMap was asked for first.
  EXPECT_EQ(registry.ResourceCMapGetValue(b, 1), -1);
}

TEST(CMapRegistry, UsecmapChainIsDepthLimited) {
  TPDFCMapRegistry registry;
  std::map<std::string, std::string> texts;
  // Each text names the next one as its parent and maps nothing. The chain has to be longer than
  // the limit, so kMaxCMapUseDepth must stay below 200 for this test to hold.
  for (int i = 0; i < 200; ++i) {
    texts["L" + std::to_string(i)] = Wrap("/L" + std::to_string(i + 1) + " usecmap");
  }
  UseTexts(registry, texts);
  ASSERT_EQ(registry.GetCMAP("L0"), 0);
  // The extra one is L0 itself: the limit counts the parents loaded below it. The last CMap loaded
  // keeps its parent's name but has no link.
  EXPECT_EQ(registry.CMapCount(), quarvel::limits::kMaxCMapUseDepth + 1);
  EXPECT_EQ(registry.CMap(0)->FUseCMap, 1);
  EXPECT_EQ(registry.CMap(registry.CMapCount() - 1)->FUseCMap, -1);
}

TEST(CMapRegistry, RegisteredTextFindsAPredefinedParent) {
  TPDFCMapRegistry registry;
  const int32_t id = registry.ResourcesAddCMapFromString(
      "Embedded", Wrap("/Identity-H usecmap 1 begincidrange <0000> <0000> 5 endcidrange"));
  const int32_t h = registry.GetCMAP("Identity-H");
  ASSERT_GE(h, 0);
  EXPECT_EQ(registry.CMap(id)->FUseCMap, h);
  // The CMap's own range wins over the parent, where code 0 would give 0. Code 0x1234 lies outside
  // that range and comes from Identity-H.
  EXPECT_EQ(registry.ResourceCMapGetValue(id, 0), 5);
  EXPECT_EQ(registry.ResourceCMapGetValue(id, 0x1234), 0x1234);
}

TEST(CMapRegistry, SingleByteSplit) {
  TPDFCMapRegistry registry;
  const int32_t id = registry.ResourcesAddCMapFromString("S", Wrap("1 begincidrange <20> <7e> 1 endcidrange"));
  ASSERT_TRUE(registry.CMap(id)->SingleByteCMap());
  // A byte that the CMap maps stands alone, and one that it does not map takes the next byte with
  // it. Here 0x41 lies in <20> to <7e>, while 0x82 does not and joins 0xA0 to form 0x82A0.
  EXPECT_EQ(Split(registry, id, "\x41\x82\xA0"), (Codes{0x41, 0x82A0}));
  // An unmapped last byte stays one byte; an odd count of bytes is kept.
  EXPECT_EQ(Split(registry, id, "\x41\x82"), (Codes{0x41, 0x82}));
  EXPECT_EQ(Split(registry, id, "\x82"), (Codes{0x82}));
  EXPECT_EQ(Split(registry, id, "ABC"), (Codes{'A', 'B', 'C'}));
  // The unmapped 0x00 takes 0x41 along even though 0x41 is mapped by itself; 0x42 is then left as
  // a single code. The length is given because a plain literal would end at the zero byte.
  EXPECT_EQ(Split(registry, id, std::string("\x00\x41\x42", 3)), (Codes{0x0041, 0x42}));
  EXPECT_TRUE(Split(registry, id, "").empty());
}

TEST(CMapRegistry, PairSplitDropsAnOddLastByte) {
  TPDFCMapRegistry registry;
  const int32_t h = registry.GetCMAP("Identity-H");
  ASSERT_GE(h, 0);
  ASSERT_FALSE(registry.CMap(h)->SingleByteCMap());
  EXPECT_EQ(Split(registry, h, std::string("\x00\x41\x00", 3)), (Codes{0x0041}));
  EXPECT_EQ(Split(registry, h, "\x12\x34\xAB\xCD"), (Codes{0x1234, 0xABCD}));
  // A lone byte yields no code here, whereas the single-byte split above keeps it.
  EXPECT_TRUE(Split(registry, h, "\x41").empty());
  // Pairs are read whatever the CMap maps.
  const int32_t e = registry.ResourcesAddCMapFromString("E", Wrap("1 begincidchar <4142> 1 endcidchar"));
  // 0x4344 is returned although only <4142> is mapped, and the fifth byte, E, is dropped.
  EXPECT_EQ(Split(registry, e, "ABCDE"), (Codes{0x4142, 0x4344}));
}

TEST(CMapRegistry, ManyDistinctCMaps) {
  TPDFCMapRegistry registry;
  for (int i = 0; i < 500; ++i) {
    const std::string name = "N" + std::to_string(i);
    // Indexes are handed out in order of registration, so each must equal i. Every CMap maps the
    // same code to its own number, which would expose a mix-up between entries in the lookup after
    // the loop.
    ASSERT_EQ(registry.ResourcesAddCMapFromString(name, Wrap("1 begincidchar <01> " + std::to_string(i) + " endcidchar")), i);
  }
  EXPECT_EQ(registry.ResourceCMapGetValue(321, 1), 321);
}

// ---------------------------------------------------------------------------
// The predefined CMaps.

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  // Read in binary so that the bytes arrive unchanged. A file that cannot be opened gives nullopt,
  // the same answer a predefined source gives for a name it does not know.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Asks the tables directly, without a registry, so that a stub leads to a skipped test while a
// fault in the registry still shows as a failure.
bool RealTablesPresent() {
  // The temporary stub lists no names and has no UniJIS-UCS2-H.
  return !PredefinedCMapNames().empty() && PredefinedCMapText("UniJIS-UCS2-H").has_value();
}

// Checks the Japanese CMaps that both the tables and the published files
// have, loaded into a registry.
void CheckJapan1(TPDFCMapRegistry& registry) {
  const int32_t ucs2 = registry.GetCMAP("UniJIS-UCS2-H");
  // A failed ASSERT leaves only this function; the calling test carries on with its next
  // statement.
  ASSERT_GE(ucs2, 0);
  EXPECT_EQ(registry.ResourceCMapGetValue(ucs2, 0x3041), 842);
  EXPECT_EQ(registry.ResourceCMapGetValue(ucs2, 0x3042), 843);
  EXPECT_EQ(registry.ResourceCMapGetValue(ucs2, 0x0041), 34);
  const int32_t rksj = registry.GetCMAP("90ms-RKSJ-H");
  ASSERT_GE(rksj, 0);
  EXPECT_TRUE(registry.CMap(rksj)->SingleByteCMap());
  // Shift-JIS 0x82A0 and Unicode 0x3042 are the same hiragana letter, so both CMaps must lead to
  // CID 843.
  EXPECT_EQ(registry.ResourceCMapGetValue(rksj, 0x82A0), 843);
  // The single-byte range starts at 0x20 with CID 231, and 0x41 lies 0x21 places further on, which
  // makes 264.
  EXPECT_EQ(registry.ResourceCMapGetValue(rksj, 0x41), 231 + 0x21);
  EXPECT_EQ(Split(registry, rksj, "\x41\x82\xA0"), (Codes{0x41, 0x82A0}));
  const int32_t vertical = registry.GetCMAP("90ms-RKSJ-V");
  ASSERT_GE(vertical, 0);
  // The vertical CMap must link to the horizontal entry loaded above, and this code has the same
  // CID in both.
  EXPECT_EQ(registry.CMap(vertical)->FUseCMap, rksj);
  EXPECT_EQ(registry.ResourceCMapGetValue(vertical, 0x82A0), 843);
}

TEST(CMapPredefined, AllNamesLoad) {
  if (!RealTablesPresent()) GTEST_SKIP() << "the predefined CMap tables have not landed (stub in place)";
  const auto names = PredefinedCMapNames();
  EXPECT_EQ(names.size(), 165u);
  TPDFCMapRegistry registry;
  for (const std::string_view name : names) {
    const std::optional<std::string> text = PredefinedCMapText(name);
    ASSERT_TRUE(text.has_value()) << name;
    const int32_t id = registry.GetCMAP(name);
    ASSERT_GE(id, 0) << name;
    const TMarrickPDFLibraryCMap* cmap = registry.CMap(id);
    EXPECT_EQ(cmap->FCMapName, name);
    // A loaded CMap has to get its codes from somewhere: ranges of its own, the identity mapping
    // or a parent. One with none of these would mean that its text was not understood.
    EXPECT_TRUE(!cmap->CIDRanges().empty() || cmap->IdentityMapping() || !cmap->FUseCMapName.empty()) << name;
    if (!cmap->FUseCMapName.empty()) {
      EXPECT_GE(cmap->FUseCMap, 0) << name;
    }
    EXPECT_EQ(registry.GetCMAP(name), id) << name;
  }
  // Equal to the number of names, so loading parents added no CMap from outside the list and none
  // twice.
  EXPECT_EQ(registry.CMapCount(), 165);
  // Positions count from 1, so the last name has position 165. They are independent of the
  // registry's indexes, which start at 0 and follow the order of loading.
  EXPECT_EQ(PredefinedCMapPosition("78-EUC-H"), 1);
  EXPECT_EQ(PredefinedCMapPosition("Identity-H"), 98);
  EXPECT_EQ(PredefinedCMapPosition("WP-Symbol"), 165);
  CheckJapan1(registry);
}

// The published Adobe files, where the machine has them (poppler-data):
// the same checks through a registry that reads them.
TEST(CMapPredefined, PublishedFiles) {
  const std::filesystem::path dir = "/usr/share/poppler/cMap/Adobe-Japan1";
  if (!std::filesystem::exists(dir / "UniJIS-UCS2-H")) GTEST_SKIP() << "no published CMap files here";
  TPDFCMapRegistry registry;
  // Parents named by usecmap are looked up through this same source, so they are read from this
  // folder too.
  registry.SetPredefinedSource([dir](std::string_view name) { return ReadFile(dir / std::string(name)); });
  CheckJapan1(registry);
  // Every file of the folder loads with its parents.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // Directory order is unspecified, and a file may already be loaded as the parent of another.
    // GetCMAP then returns the existing index, so the checks hold in any order.
    const int32_t id = registry.GetCMAP(name);
    ASSERT_GE(id, 0) << name;
    const TMarrickPDFLibraryCMap* cmap = registry.CMap(id);
    if (!cmap->FUseCMapName.empty()) {
      EXPECT_GE(cmap->FUseCMap, 0) << name;
    }
  }
}

}  // namespace
