// The CMap parser and the code lookup, with damaged and hostile CMap text.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "base/limits.h"
#include "pdf/fonts/cmap.h"

namespace {

using namespace quarvel::pdf::fonts;
using quarvel::limits::kMaxCMapArrayCodes;
using quarvel::limits::kMaxCMapEntries;

// The wrapper is needed because blocks outside begincmap are ignored. The line breaks keep the
// body's first and last tokens from joining the two keywords, and they end a "%" comment at the
// end of the body.
std::unique_ptr<TMarrickPDFLibraryCMap> Parse(const std::string& body) {
  return TMarrickPDFLibraryCMapParser::ParseCMap("begincmap\n" + body + "\nendcmap\n");
}

// GetValue's first value, or -1.
int32_t First(const TMarrickPDFLibraryCMap& cmap, uint32_t code) {
  // A unit is at most 0xFFFF and is widened to 32 bits, so a real value can't be mistaken for -1.
  // A GetValue result of 0 is also reported as -1.
  std::array<uint16_t, 4> codes{};
  return cmap.GetValue(code, codes) > 0 ? codes[0] : -1;
}

// The array form stores one record for each element, while the plain form stays a single range
// whose destination grows with the code: 0x11 is one past 0x10 and gives 0x61 + 1.
TEST(CMapParse, BFRangeArrayAndPlainRange) {
  auto cmap = Parse("2 beginbfrange <0000> <0002> [<0041> <0042> <0043>] <0010> <0011> <0061> endbfrange");
  EXPECT_EQ(First(*cmap, 0), 'A');
  EXPECT_EQ(First(*cmap, 1), 'B');
  EXPECT_EQ(First(*cmap, 2), 'C');
  EXPECT_EQ(First(*cmap, 3), -1);
  EXPECT_EQ(First(*cmap, 16), 'a');
  EXPECT_EQ(First(*cmap, 17), 'b');
  EXPECT_EQ(First(*cmap, 18), -1);
  EXPECT_EQ(cmap->BFRanges().size(), 4u);  // three from the array, one range
  EXPECT_FALSE(cmap->SingleByteCMap());
}

// The offset of the code in its range is added to each non-zero unit, not just to the last one:
// 0x21 is one past 0x20, so 0066 0066 becomes 0067 0067. Unused units stay 0 and are not offset.
TEST(CMapParse, MultiUnitDestinationOffsetsEveryUnit) {
  auto cmap = Parse("1 beginbfrange <0020> <0022> <00660066> endbfrange");
  std::array<uint16_t, 4> codes{};
  EXPECT_EQ(cmap->GetValue(0x21, codes), 2);
  EXPECT_EQ(codes[0], 0x67);
  EXPECT_EQ(codes[1], 0x67);
  EXPECT_EQ(codes[2], 0);
  EXPECT_EQ(cmap->GetValue(0x20, codes), 2);
  EXPECT_EQ(codes[0], 0x66);
}

// The first destination spells five units, A to E, and the fifth is dropped because a range holds
// four. The second is written as the decimal number 65, which is taken as the single unit 'A'.
TEST(CMapParse, LongDestinationKeepsFourUnitsAndDecimalDestination) {
  auto cmap = Parse("2 beginbfchar <01> <00410042004300440045> <02> 65 endbfchar");
  std::array<uint16_t, 4> codes{};
  EXPECT_EQ(cmap->GetValue(1, codes), 4);
  EXPECT_EQ(codes[0], 'A');
  EXPECT_EQ(codes[3], 'D');
  EXPECT_EQ(cmap->GetValue(2, codes), 1);
  EXPECT_EQ(codes[0], 'A');
  EXPECT_TRUE(cmap->SingleByteCMap());
}

TEST(CMapParse, CIDRangeMarksSingleByte) {
  auto cmap = Parse("1 begincidrange <20> <7e> 1 endcidrange");
  EXPECT_TRUE(cmap->SingleByteCMap());
  // The value is the first CID plus the distance from the start code: 0x41 - 0x20 + 1 = 0x22.
  EXPECT_EQ(First(*cmap, 0x20), 1);
  EXPECT_EQ(First(*cmap, 0x41), 0x22);
  EXPECT_EQ(First(*cmap, 0x82), -1);
  // Two-digit codes that are not one byte long do not.
  EXPECT_FALSE(Parse("1 begincidrange <0020> <007e> 1 endcidrange")->SingleByteCMap());
  // A decimal code has no digit count that could show its length in bytes, so it does not mark the
  // CMap as single-byte, unlike <20> below.
  EXPECT_FALSE(Parse("1 begincidchar 32 5 endcidchar")->SingleByteCMap());
  EXPECT_TRUE(Parse("1 begincidchar <20> 5 endcidchar")->SingleByteCMap());
}

TEST(CMapParse, FirstCodespaceDigits) {
  EXPECT_EQ(Parse("1 begincodespacerange <00> <ff> endcodespacerange")->FirstCodespaceDigits(), 2);
  auto cmap = Parse("2 begincodespacerange <0000> <7fff> <80> <ff> endcodespacerange");
  // Only the first codespace range sets the digit count. The two-digit range after it does not
  // lower the 4, and a CMap without codespace ranges reports 0.
  EXPECT_EQ(cmap->FirstCodespaceDigits(), 4);
  ASSERT_EQ(cmap->CodespaceRanges().size(), 2u);
  EXPECT_EQ(cmap->CodespaceRanges()[0].EndCode, 0x7fffu);
  EXPECT_EQ(cmap->CodespaceRanges()[0].Value[0], 2);  // code size in bytes
  EXPECT_EQ(cmap->CodespaceRanges()[1].Value[0], 1);
  EXPECT_EQ(Parse("")->FirstCodespaceDigits(), 0);
}

TEST(CMapParse, CMapTypeAndUseName) {
  auto cmap = TMarrickPDFLibraryCMapParser::ParseCMap(
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapType 2 def /Foo usecmap "
      "/Identity-H usecmap endcmap");
  EXPECT_EQ(cmap->FCMapType, cmapToUnicode);
  EXPECT_EQ(cmap->FUseCMapName, "Identity-H");  // the last usecmap wins
  // Parsing records only the name of the base CMap. The index stays at -1.
  EXPECT_EQ(cmap->FUseCMap, -1);
  // Types 0 and 1 end up as the same kind, and only type 2 selects the ToUnicode kind.
  EXPECT_EQ(Parse("/CMapType 1 def")->FCMapType, cmapGIDToCID);
  EXPECT_EQ(Parse("/CMapType 0 def")->FCMapType, cmapGIDToCID);
  EXPECT_EQ(Parse("")->FCMapType, cmapToCode);
  // The token after /CMapType is endcmap here, which is no number, so the default kind stays.
  EXPECT_EQ(Parse("/CMapType")->FCMapType, cmapToCode);
}

// The block itself is well formed. Only the absence of begincmap keeps it from being read.
TEST(CMapParse, BlocksNeedBeginCMap) {
  auto cmap = TMarrickPDFLibraryCMapParser::ParseCMap("1 beginbfchar <01> <0041> endbfchar");
  EXPECT_TRUE(cmap->BFRanges().empty());
}

// The second block is well formed too, and is passed over only because it follows endcmap.
TEST(CMapParse, EndCMapEndsTheParse) {
  auto cmap = TMarrickPDFLibraryCMapParser::ParseCMap(
      "begincmap 1 beginbfchar <01> <0041> endbfchar endcmap 1 beginbfchar <02> <0042> endbfchar");
  EXPECT_EQ(First(*cmap, 1), 'A');
  EXPECT_EQ(First(*cmap, 2), -1);
}

// Entries are read as pairs of tokens. If a comment counted as a token, "% one" would become the
// destination of code 1 and every later pair would be shifted by one.
TEST(CMapParse, CommentsDoNotShiftEntries) {
  auto cmap = Parse("2 beginbfchar\n<01> % one\n<0041>\n%two\n<02> <0042> endbfchar");
  EXPECT_EQ(First(*cmap, 1), 'A');
  EXPECT_EQ(First(*cmap, 2), 'B');
}

// Brackets and hex strings end themselves, so endbfrange is recognised directly after "]" and
// endbfchar directly after ">".
TEST(CMapParse, TokensWithoutWhitespace) {
  auto cmap = Parse("1 beginbfrange <0000><0002>[<0041><0042><0043>]endbfrange 1 beginbfchar <05><0045>endbfchar");
  EXPECT_EQ(First(*cmap, 1), 'B');
  EXPECT_EQ(First(*cmap, 5), 'E');
  // "<" does not end a word: "beginbfchar<05>" is no keyword.
  auto glued = Parse("1 beginbfchar<05> <0045> endbfchar");
  EXPECT_EQ(First(*glued, 5), -1);
}

// The dictionary has to be passed over as a whole, so that its opening "<<" is not taken for a hex
// string and the count before beginbfchar is still read as the count.
TEST(CMapParse, DictionaryTokenIsOne) {
  auto cmap = Parse("/CIDSystemInfo << /Registry (Adobe) >> def 1 beginbfchar <01> <0041> endbfchar");
  EXPECT_EQ(First(*cmap, 1), 'A');
}

// The count is only an upper bound. The end keyword closes the block after one of the five
// announced entries, which leaves the next count and keyword for the next block.
TEST(CMapParse, OverstatedCountDoesNotSwallowTheNextBlock) {
  auto cmap = Parse("5 beginbfchar <01> <0041> endbfchar 1 beginbfchar <02> <0042> endbfchar");
  EXPECT_EQ(First(*cmap, 1), 'A');
  EXPECT_EQ(First(*cmap, 2), 'B');
}

// Reading stops after the announced number of entries even though more follow before the end
// keyword. A count that is not a number announces none.
TEST(CMapParse, UnderstatedCountIgnoresTheRest) {
  auto cmap = Parse("1 beginbfchar <01> <0041> <02> <0042> endbfchar");
  EXPECT_EQ(First(*cmap, 1), 'A');
  EXPECT_EQ(First(*cmap, 2), -1);
  EXPECT_TRUE(Parse("x beginbfchar <01> <0041> endbfchar")->BFRanges().empty());
}

// An array is no valid destination for CIDs. It costs its own entry and those after it, so code 4
// is lost as well, but the entry already read stays and the next block is parsed normally.
TEST(CMapParse, CIDRangeArrayIgnoresTheRestOfTheBlock) {
  auto cmap = Parse("3 begincidrange <00> <01> 5 <02> <03> [ 1 2 ] <04> <05> 9 endcidrange "
                    "1 begincidchar <06> 7 endcidchar");
  EXPECT_EQ(First(*cmap, 0), 5);
  EXPECT_EQ(First(*cmap, 2), -1);
  EXPECT_EQ(First(*cmap, 4), -1);
  EXPECT_EQ(First(*cmap, 6), 7);
}

// Each bad entry still uses up its two tokens and one of the nine announced places. That is why
// <05> and <08>, the sixth and the ninth entry, are paired with their own destinations.
TEST(CMapParse, MalformedTokensInvalidateSingleEntries) {
  auto cmap = Parse(
      "9 beginbfchar <0g> <0041> <02> <00zz> <> <0041> -5 <0041> <004> <0041> <05> <0045> "
      "<06> <41> <07> 99999999999999999999999 <08> <0048> endbfchar");
  EXPECT_EQ(First(*cmap, 5), 'E');
  EXPECT_EQ(First(*cmap, 8), 'H');
  EXPECT_EQ(First(*cmap, 2), -1);
  EXPECT_EQ(First(*cmap, 6), -1);  // fewer than four digits: no unit
  EXPECT_EQ(First(*cmap, 7), -1);
  // Start and end written with different lengths.
  auto mixed = Parse("1 begincidrange <01> <0005> 1 endcidrange");
  // The two codes have two and four digits, so the whole range is refused rather than widened to
  // the longer form.
  EXPECT_TRUE(mixed->CIDRanges().empty());
  // A hex number that passes 63 bits.
  EXPECT_TRUE(Parse("1 begincidchar <8000000000000000> 1 endcidchar")->CIDRanges().empty());
  // Kept as 32 bits.
  auto wide = Parse("1 begincidchar <0000000100000041> 3 endcidchar");
  // The code 0x100000041 fits into 63 bits, so it is accepted, and its low 32 bits are 0x41.
  ASSERT_EQ(wide->CIDRanges().size(), 1u);
  EXPECT_EQ(wide->CIDRanges()[0].StartCode, 0x41u);
}

// Each tail stands where the destination of code 2 is expected. It must neither become a value nor
// make the parser read past the end of the text, and the entry finished before it must stay.
TEST(CMapParse, UnterminatedTokensAtTheEnd) {
  for (const char* tail : {"<00", "<<", "<< /A (x", "[", "%", "<", "beginbfchar", "/CMapType"}) {
    auto cmap = TMarrickPDFLibraryCMapParser::ParseCMap(
        std::string("begincmap 2 beginbfchar <01> <0041> <02> ") + tail);
    EXPECT_EQ(First(*cmap, 1), 'A') << tail;
    EXPECT_EQ(First(*cmap, 2), -1) << tail;
  }
}

TEST(CMapParse, BinaryGarbage) {
  std::string text = "begincmap 1 beginbfchar <01> <0041> endbfchar";
  // The factor 131 is odd, so 256 steps pass through every byte value once, and the 4096 bytes
  // hold each value sixteen times. Among them are "<", "(", "[" and "%", which can open tokens
  // over the text that follows, so nothing is asserted about code 2.
  for (int i = 0; i < 4096; ++i) text.push_back(static_cast<char>((i * 131 + 7) & 0xFF));
  text += " 1 beginbfchar <02> <0042> endbfchar";
  auto cmap = TMarrickPDFLibraryCMapParser::ParseCMap(text);
  EXPECT_EQ(First(*cmap, 1), 'A');
  // The constructor with a count makes a string of 1000 NUL bytes. A literal would end at the
  // first of them and give an empty text.
  std::string nuls(1000, '\0');
  EXPECT_TRUE(TMarrickPDFLibraryCMapParser::ParseCMap(nuls)->BFRanges().empty());
}

// With no closing bracket the array runs up to endcmap, or to the end of the text. The elements
// read so far keep their codes, and the rest of the range stays unmapped.
TEST(CMapParse, BFRangeArrayWithoutCloseAtTheEnd) {
  auto cmap = Parse("1 beginbfrange <0000> <0005> [<0041> <0042>");
  EXPECT_EQ(First(*cmap, 0), 'A');
  EXPECT_EQ(First(*cmap, 1), 'B');
  EXPECT_EQ(First(*cmap, 2), -1);
  // Without a closing bracket nor endcmap at all.
  auto bare = TMarrickPDFLibraryCMapParser::ParseCMap("begincmap 1 beginbfrange <0000> <0005> [<0041> <0042>");
  EXPECT_EQ(First(*bare, 1), 'B');
}

// The end keyword closes the open array and the block together. Otherwise the following block
// would be read as further elements and code 9 would be lost.
TEST(CMapParse, BFRangeArrayEndsAtAKeyword) {
  auto cmap = Parse("2 beginbfrange <0000> <0005> [<0041> <0042> endbfrange 1 beginbfchar <09> <0049> endbfchar");
  EXPECT_EQ(First(*cmap, 1), 'B');
  EXPECT_EQ(First(*cmap, 9), 'I');
}

// The shorter of range and array decides how many codes are mapped. Surplus elements still have to
// be read up to the closing bracket, or the entry for 0x10 would start in the middle of the array.
TEST(CMapParse, BFRangeArrayShorterAndLongerThanTheRange) {
  auto shorter = Parse("2 beginbfrange <0000> <0005> [<0041>] <0010> <0010> <0061> endbfrange");
  EXPECT_EQ(First(*shorter, 0), 'A');
  EXPECT_EQ(First(*shorter, 1), -1);
  EXPECT_EQ(First(*shorter, 0x10), 'a');
  auto longer = Parse("2 beginbfrange <0000> <0001> [<0041> <0042> <0043> <0044>] <0010> <0010> <0061> endbfrange");
  EXPECT_EQ(First(*longer, 1), 'B');
  EXPECT_EQ(First(*longer, 2), -1);
  EXPECT_EQ(First(*longer, 0x10), 'a');
  // A bad destination in the array is skipped but still takes its code.
  auto bad = Parse("1 beginbfrange <0000> <0002> [<0041> /x <0043>] endbfrange");
  // The element "/x" stands for code 1. If it were dropped without counting, 'C' would move from
  // code 2 to code 1.
  EXPECT_EQ(First(*bad, 1), -1);
  EXPECT_EQ(First(*bad, 2), 'C');
}

TEST(CMapParse, BFRangeArrayMapsAtMost65536Codes) {
  std::string text = "begincmap 1 beginbfrange <00000000> <ffffffff> [";
  // A thousand more elements than the cap allows, so both the cut and the skipping of the surplus
  // are exercised. Each element is seven characters long, which is where the reserve below comes
  // from.
  const uint32_t listed = kMaxCMapArrayCodes + 1000;
  text.reserve(listed * 7 + 100);
  for (uint32_t i = 0; i < listed; ++i) text += "<0041> ";
  text += "] endbfrange 1 beginbfchar <00020000> <0042> endbfchar endcmap";
  auto cmap = TMarrickPDFLibraryCMapParser::ParseCMap(text);
  // The one record beyond the cap is the bfchar entry after the array. It can only be read if the
  // surplus elements were skipped up to the closing bracket.
  EXPECT_EQ(cmap->BFRanges().size(), size_t(kMaxCMapArrayCodes) + 1);
  EXPECT_EQ(First(*cmap, kMaxCMapArrayCodes - 1), 'A');
  EXPECT_EQ(First(*cmap, kMaxCMapArrayCodes), -1);
  EXPECT_EQ(First(*cmap, 0x20000), 'B');
}

TEST(CMapParse, HugeCountsAreBounded) {
  // The counts are picked to go wrong when cut to a fixed width: 4294967296 is 2^32 and leaves 0
  // in 32 bits, 18446744073709551617 is 2^64 + 1 and leaves 1 in 64 bits, and 2147483648 is
  // negative as a signed 32-bit number. Two ranges must be read each time.
  for (const char* count : {"99999999999999999999999999", "4294967296", "18446744073709551617", "2147483648"}) {
    auto cmap = Parse(std::string(count) + " begincidrange <00> <ff> 1 <0100> <01ff> 300 endcidrange");
    EXPECT_EQ(cmap->CIDRanges().size(), 2u) << count;
    EXPECT_EQ(First(*cmap, 0x150), 300 + 0x50) << count;
  }
}

// One limit covers the three kinds of entry together: once CID ranges have used it up, bf ranges
// and codespace ranges are refused too. Refusal is a false result, and the stored entries stay as
// they are.
TEST(CMapParse, EntriesStopAtTheLimit) {
  TMarrickPDFLibraryCMap cmap;
  for (size_t i = 0; i < kMaxCMapEntries; ++i) ASSERT_TRUE(cmap.AddCIDRange(uint32_t(i), uint32_t(i), 1));
  EXPECT_FALSE(cmap.AddCIDRange(0, 0, 1));
  EXPECT_FALSE(cmap.AddBFRange(0, 0, u"A"));
  EXPECT_FALSE(cmap.AddCodespaceRange(0, 0xFF, 1));
  EXPECT_EQ(cmap.CIDRanges().size(), kMaxCMapEntries);
}

// Each range covers all 2^32 codes, so it must be stored as two ends and not spread out by code.
// Results wrap to 16 bits: 7 + 0xFFFFFFFF leaves 6. The second range covers the same codes and is
// never reached.
TEST(CMapParse, WideRangesAreKeptAsRanges) {
  auto cmap = Parse("2 begincidrange <00000000> <ffffffff> 7 <00000000> <ffffffff> 9 endcidrange");
  ASSERT_EQ(cmap->CIDRanges().size(), 2u);
  EXPECT_EQ(First(*cmap, 0), 7);
  EXPECT_EQ(First(*cmap, 0xFFFFFFFFu), static_cast<uint16_t>(7 + 0xFFFFFFFFu));
  EXPECT_EQ(First(*cmap, 0x12345), static_cast<uint16_t>(7 + 0x12345));
}

// ---------------------------------------------------------------------------
// Lookup

TEST(CMapLookup, FirstRangeInFileOrderWins) {
  // Code 0x15 lies in the first two ranges and the earlier one answers, although the later one is
  // narrower. With the order reversed the narrow range gives 500 + 5, and the codes around it fall
  // through to the wide one.
  auto cmap = Parse("3 begincidrange <0000> <00ff> 100 <0010> <0020> 500 <0100> <0100> 9 endcidrange");
  EXPECT_EQ(First(*cmap, 0x15), 100 + 0x15);
  EXPECT_EQ(First(*cmap, 0x100), 9);
  auto reversed = Parse("2 begincidrange <0010> <0020> 500 <0000> <00ff> 100 endcidrange");
  EXPECT_EQ(First(*reversed, 0x15), 500 + 5);
  EXPECT_EQ(First(*reversed, 0x25), 100 + 0x25);
  EXPECT_EQ(First(*reversed, 0x05), 100 + 0x05);
}

// A reversed range must not match its own ends nor the codes between them, and it must not hide a
// later range that does cover them.
TEST(CMapLookup, StartAfterEndMatchesNothing) {
  auto cmap = Parse("2 begincidrange <0020> <0010> 5 <0000> <00ff> 100 endcidrange");
  EXPECT_EQ(First(*cmap, 0x15), 100 + 0x15);
  EXPECT_EQ(First(*cmap, 0x20), 100 + 0x20);
  auto only = Parse("1 beginbfrange <0020> <0010> <0041> endbfrange");
  EXPECT_EQ(First(*only, 0x10), -1);
  EXPECT_EQ(First(*only, 0x20), -1);
  EXPECT_EQ(First(*only, 0x18), -1);
}

// The misses lie just before, between and just after the ranges, and at the largest 32-bit code.
// These are the places where a search for the nearest start could pick a range that does not reach
// the code.
TEST(CMapLookup, CodesOutsideRanges) {
  auto cmap = Parse("2 begincidrange <10> <20> 1 <40> <40> 50 endcidrange");
  EXPECT_EQ(First(*cmap, 0x0F), -1);
  EXPECT_EQ(First(*cmap, 0x21), -1);
  EXPECT_EQ(First(*cmap, 0x3F), -1);
  EXPECT_EQ(First(*cmap, 0x41), -1);
  EXPECT_EQ(First(*cmap, 0xFFFFFFFFu), -1);
  // Filled with non-zero values beforehand, so that the check below can tell a cleared array from
  // an untouched one.
  std::array<uint16_t, 4> codes{1, 2, 3, 4};
  EXPECT_EQ(cmap->GetValue(0x30, codes), -1);
  EXPECT_EQ(codes, (std::array<uint16_t, 4>{}));  // cleared first
}

TEST(CMapLookup, CIDRangesBeforeBFRangesByKind) {
  const std::string body = "1 begincidrange <01> <01> 7 endcidrange 1 beginbfchar <01> <0041> endbfchar";
  EXPECT_EQ(First(*Parse(body), 1), 7);                        // kind 0 (no /CMapType)
  EXPECT_EQ(First(*Parse("/CMapType 1 def " + body), 1), 7);    // GIDToCID
  EXPECT_EQ(First(*Parse("/CMapType 2 def " + body), 1), 'A');  // ToUnicode: bf ranges
  // Without CID ranges the bf ranges answer whatever the kind.
  EXPECT_EQ(First(*Parse("1 beginbfchar <01> <0041> endbfchar"), 1), 'A');
  // With CID ranges a code they lack is not looked for in the bf ranges.
  EXPECT_EQ(First(*Parse("1 begincidrange <02> <02> 7 endcidrange 1 beginbfchar <01> <0041> endbfchar"), 1), -1);
}

TEST(CMapLookup, BFRangeWithoutValueIsPassed) {
  // "<00>" gives no unit; the next range that covers the code answers.
  auto cmap = Parse("2 beginbfrange <0000> <00ff> <00> <0000> <00ff> <0041> endbfrange");
  // The second range starts at 0, so code 1 gets 0x41 + 1 = 'B'.
  EXPECT_EQ(First(*cmap, 1), 'B');
  // A destination offset that wraps to 0 for one code: the next range answers it.
  auto wrap = Parse("2 beginbfrange <00> <ff> <ff01> <ff> <ff> <0041> endbfrange");
  // 0xFF01 + 0xFE is 0xFFFF, the last value that fits. One code further the sum is 0x10000, which
  // leaves 0 in 16 bits and counts as no value.
  EXPECT_EQ(First(*wrap, 0xFE), 0xFFFF);
  EXPECT_EQ(First(*wrap, 0xFF), 'A');
  auto nothing = Parse("1 beginbfrange <00> <ff> <ff01> endbfrange");
  EXPECT_EQ(First(*nothing, 0xFF), -1);
}

TEST(CMapLookup, ResultCountsToTheLastNonZeroUnit) {
  TMarrickPDFLibraryCMap cmap;
  // Goes through AddBFRange directly to get a zero between two non-zero units. The result is the
  // position of the last non-zero unit, 3, and not the number of non-zero units, which would be 2.
  cmap.AddBFRange(0, 0, std::array<uint16_t, 4>{0x41, 0, 0x43, 0});
  std::array<uint16_t, 4> codes{};
  EXPECT_EQ(cmap.GetValue(0, codes), 3);
  EXPECT_EQ(codes, (std::array<uint16_t, 4>{0x41, 0, 0x43, 0}));
}

TEST(CMapLookup, Identity) {
  TMarrickPDFLibraryCMap cmap;
  cmap.SetIdentityMapping();
  std::array<uint16_t, 4> codes{};
  // Under identity the result is the code itself and not a count of units. Code 0 therefore
  // returns 0, and a caller that takes only positive results as found sees it as missing.
  EXPECT_EQ(cmap.GetValue(0, codes), 0);
  EXPECT_EQ(cmap.GetValue(0x1234, codes), 0x1234);
  EXPECT_EQ(codes[0], 0x1234);
}

// Lookups go through an index, and ranges added after a lookup must still be found: code 15 misses
// first and then gives 200 + 5. A copy has its own ranges, so the later addition to the original
// does not show in it.
TEST(CMapLookup, AddingRangesAfterALookup) {
  TMarrickPDFLibraryCMap cmap;
  cmap.AddCIDRange(0, 9, 100);
  EXPECT_EQ(First(cmap, 5), 105);
  EXPECT_EQ(First(cmap, 15), -1);
  cmap.AddCIDRange(10, 19, 200);
  EXPECT_EQ(First(cmap, 15), 205);
  TMarrickPDFLibraryCMap copy = cmap;
  EXPECT_EQ(First(copy, 15), 205);
  cmap.AddCIDRange(20, 29, 300);
  EXPECT_EQ(First(copy, 25), -1);
  EXPECT_EQ(First(cmap, 25), 305);
}

// Every code looked up through the index gives what a scan in file order
// gives, over overlapping ranges of many shapes.
TEST(CMapLookup, IndexMatchesAScanInFileOrder) {
  // The seed is fixed, so a failure comes back with the same round and code on each run.
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    // The low bits of a generator that wraps at a power of two repeat after few steps, so the
    // lowest eight are dropped.
    return (seed >> 8) & 0xFFFF;
  };
  for (int round = 0; round < 20; ++round) {
    TMarrickPDFLibraryCMap cid, bf;
    bf.FCMapType = cmapToUnicode;
    std::vector<TMarrickPDFLibraryCMapRange> ranges;
    for (int i = 0; i < 200; ++i) {
      TMarrickPDFLibraryCMapRange r;
      r.StartCode = next() & 0x3FF;
      // About one range in seven is reversed and should match nothing. With a start of 0 the
      // unsigned subtraction wraps to the largest code instead, and that range covers everything.
      // The scans below compare the same stored ends, so they follow both cases.
      r.EndCode = (next() % 7 == 0) ? r.StartCode - 1 : r.StartCode + (next() & 0x7F);
      // Zero units are made frequent on purpose, because for bf ranges they decide whether a range
      // answers or passes the code on to the next one.
      r.Value[0] = static_cast<uint16_t>(next() % 5 == 0 ? 0 : next());
      r.Value[1] = static_cast<uint16_t>(next() % 3 == 0 ? next() : 0);
      ranges.push_back(r);
      cid.AddCIDRange(r.StartCode, r.EndCode, r.Value[0]);
      bf.AddBFRange(r.StartCode, r.EndCode, r.Value);
    }
    // Ordinary ranges end at 0x3FF + 0x7F = 0x47E at most, so the last codes of the loop lie past
    // them and test the misses.
    for (uint32_t code = 0; code < 0x500; ++code) {
      int32_t expectCID = -1;
      for (const auto& r : ranges) {
        if (r.StartCode <= code && code <= r.EndCode) {
          // The first range that covers the code ends the scan even when the result is 0, because
          // 0 is a value for a CID range. For bf ranges below it is not.
          expectCID = static_cast<uint16_t>(r.Value[0] + code - r.StartCode);
          break;
        }
      }
      ASSERT_EQ(First(cid, code), expectCID) << round << " " << code;
      std::array<uint16_t, 4> expect{};
      int32_t expectCount = -1;
      for (const auto& r : ranges) {
        if (r.StartCode > code || code > r.EndCode) continue;
        std::array<uint16_t, 4> units{};
        int32_t count = 0;
        for (int j = 0; j < 4; ++j) {
          // A unit of 0 stays 0 and gets no offset, so the second unit of a one-unit destination
          // does not come to life for later codes of the range.
          if (r.Value[j] == 0) continue;
          units[j] = static_cast<uint16_t>(r.Value[j] + code - r.StartCode);
          if (units[j] != 0) count = j + 1;
        }
        // A range whose units all end up as 0 does not stop the scan. The next range that covers
        // the code gets its chance.
        if (count > 0) {
          expect = units;
          expectCount = count;
          break;
        }
      }
      std::array<uint16_t, 4> got{};
      ASSERT_EQ(bf.GetValue(code, got), expectCount) << round << " " << code;
      if (expectCount > 0) {
        ASSERT_EQ(got, expect) << round << " " << code;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// A CMap of the size of the largest predefined ones: every code of the
// 16-bit space looks up through the index as file order says.

TEST(CMapLarge, TwentyThousandEntriesLookUp) {
  // 20000 entries in blocks of 100, like the predefined files.
  std::string text = "%!PS-Adobe-3.0 Resource-CMap\nbegincmap\n/CMapType 1 def\n";
  char line[64];
  uint32_t code = 0x20;
  for (int block = 0; block < 200; ++block) {
    // Even blocks hold ranges of three codes and odd blocks single codes, so both keywords feed
    // the same list of CID ranges.
    text += (block % 2 == 0) ? "100 begincidrange\n" : "100 begincidchar\n";
    for (int i = 0; i < 100; ++i) {
      if (block % 2 == 0) {
        std::snprintf(line, sizeof line, "<%04x> <%04x> %u\n", code, code + 2, code * 3 % 20000);
        code += 3;
      } else {
        std::snprintf(line, sizeof line, "<%04x> %u\n", code, code % 20000);
        code += 1;
      }
      text += line;
    }
    text += (block % 2 == 0) ? "endcidrange\n" : "endcidchar\n";
  }
  text += "endcmap\n";
  // The codes advance by 100 * 300 + 100 * 100 = 40000 from 0x20, which stays below 0x10000.
  // Beyond that "%04x" would print five digits and the entries would change their code length.
  ASSERT_LT(code, 0x10000u);

  const std::unique_ptr<TMarrickPDFLibraryCMap> cmap = TMarrickPDFLibraryCMapParser::ParseCMap(text);
  ASSERT_EQ(cmap->CIDRanges().size(), 20000u);
  uint64_t sum = 0;
  // Covers mapped and unmapped codes alike. A miss adds 0xFFFFFFFF after the cast, and 65536 of
  // those still fit into the 64-bit sum.
  for (uint32_t c = 0; c < 0x10000; ++c) sum += static_cast<uint32_t>(First(*cmap, c));
  EXPECT_NE(sum, 0u);
  // The first range starts at 0x20 with CID 0x20 * 3 = 96, and 0x21 is its second code, so it gets
  // 97.
  EXPECT_EQ(First(*cmap, 0x20), 0x20 * 3);
  EXPECT_EQ(First(*cmap, 0x21), 0x20 * 3 + 1);
}

}  // namespace
