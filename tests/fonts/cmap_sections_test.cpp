// The sections of a CMap: the explicit code -> bytes tables of the document
// font objects.
#include <gtest/gtest.h>

#include <string>

#include "pdf/fonts/cmap.h"

namespace {

using namespace quarvel::pdf::fonts;

// Takes ints rather than a string literal so that zero bytes survive: {0x00, 0x41} gives a string
// of length two. Values from 0x80 up may turn negative in a signed char, but they keep their bit
// pattern.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// A section is chosen by the pair of input size and target length, so the four entries fall into
// (2,1), (2,2) and (1,2). The two one-byte targets share the first section although they are added
// in descending code order.
TEST(CMapSections, SectionsByInputAndTargetSize) {
  TMarrickPDFLibraryCMap cmap;
  cmap.AddMapping(2, 0x20AC, Bytes({0x80}));
  cmap.AddMapping(2, 0x0041, Bytes({0x41}));
  cmap.AddMapping(2, 0x3042, Bytes({0x82, 0xA0}));
  cmap.AddMapping(1, 0x41, Bytes({0x00, 0x41}));
  ASSERT_EQ(cmap.Sections().size(), 3u);
  const auto& first = cmap.Sections()[0];
  EXPECT_EQ(first.InputSize, 2);
  EXPECT_EQ(first.TargetSize, 1);
  EXPECT_EQ(first.Inputs, (std::vector<uint32_t>{0x0041, 0x20AC}));  // ascending
  EXPECT_EQ(first.Targets, Bytes({0x41, 0x80}));

  EXPECT_TRUE(cmap.ContainsCode(2, 0x20AC));
  EXPECT_TRUE(cmap.ContainsCode(2, 0x3042));
  EXPECT_FALSE(cmap.ContainsCode(1, 0x20AC));
  EXPECT_TRUE(cmap.ContainsCode(1, 0x41));
  EXPECT_FALSE(cmap.ContainsCode(2, 0x42));

  EXPECT_EQ(cmap.GetMappingToWord(2, 0x20AC), 0x80);
  EXPECT_EQ(cmap.GetMappingToWord(2, 0x3042), 0x82A0);  // big-endian
  EXPECT_EQ(cmap.GetMappingToWord(2, 0x42), 0);
  EXPECT_EQ(cmap.GetMappingToWord(0, 0x41), 0x41);  // any input size: the first section
  EXPECT_EQ(cmap.GetMappingToWord(1, 0x41), 0x0041);
  EXPECT_EQ(cmap.GetMappingToWord(0, 0x3042), 0x82A0);

  // A one-byte target widens to one UTF-16 unit, and a two-byte target is read high byte first as
  // one unit.
  EXPECT_EQ(cmap.GetMappingToWideString(2, 0x20AC), u"\u0080");
  EXPECT_EQ(cmap.GetMappingToWideString(2, 0x3042), u"\u82A0");
  EXPECT_EQ(cmap.GetMappingToWideString(2, 0x42), u"");
}

// The late 0x10 has to go in front of both 0x20 entries without swapping them, so the insertion is
// stable and a lookup must land on the first of the equal codes.
TEST(CMapSections, EqualCodesKeepTheirOrder) {
  TMarrickPDFLibraryCMap cmap;
  cmap.AddMapping(2, 0x20, Bytes({0x20}));
  cmap.AddMapping(2, 0x20, Bytes({0xA0}));
  cmap.AddMapping(2, 0x10, Bytes({0x10}));
  EXPECT_EQ(cmap.Sections()[0].Targets, Bytes({0x10, 0x20, 0xA0}));
  EXPECT_EQ(cmap.GetMappingToWord(2, 0x20), 0x20);  // the first added is found first
}

TEST(CMapSections, ByteArrayFallbacks) {
  TMarrickPDFLibraryCMap cmap;
  std::string target;
  // Nothing at all: input size 2 writes the code's two bytes, others fail.
  EXPECT_TRUE(cmap.GetMappingToByteArray(2, 0x3042, target));
  EXPECT_EQ(target, Bytes({0x30, 0x42}));
  // The failed call must also empty the target, which still holds 0x30 0x42 from the call before.
  EXPECT_FALSE(cmap.GetMappingToByteArray(1, 0x41, target));
  EXPECT_TRUE(target.empty());

  cmap.AddMapping(2, 0x41, Bytes({0x41}));
  EXPECT_TRUE(cmap.GetMappingToByteArray(2, 0x41, target));
  EXPECT_EQ(target, Bytes({0x41}));
  // Without the space: the two bytes.
  EXPECT_TRUE(cmap.GetMappingToByteArray(2, 0x20AC, target));
  EXPECT_EQ(target, Bytes({0x20, 0xAC}));
  // With the space: its code.
  cmap.AddMapping(2, 0x20, Bytes({0x20}));
  EXPECT_TRUE(cmap.GetMappingToByteArray(2, 0x20AC, target));
  EXPECT_EQ(target, Bytes({0x20}));
  // A code in a later section is found before the space of an earlier one.
  cmap.AddMapping(2, 0x3042, Bytes({0x82, 0xA0}));
  EXPECT_TRUE(cmap.GetMappingToByteArray(2, 0x3042, target));
  EXPECT_EQ(target, Bytes({0x82, 0xA0}));
}

// Identity takes precedence over explicit entries: the 0x99 added for 0x41 is never returned.
// Input size 1 still has no byte form, although ContainsCode accepts one-byte codes.
TEST(CMapSections, Identity) {
  TMarrickPDFLibraryCMap cmap;
  cmap.SetIdentityMapping();
  cmap.AddMapping(2, 0x41, Bytes({0x99}));
  EXPECT_TRUE(cmap.ContainsCode(2, 0x1234));
  EXPECT_TRUE(cmap.ContainsCode(1, 0x12));
  std::string target;
  EXPECT_TRUE(cmap.GetMappingToByteArray(2, 0x41, target));
  EXPECT_EQ(target, Bytes({0x00, 0x41}));
  EXPECT_FALSE(cmap.GetMappingToByteArray(1, 0x41, target));
}

// Targets are read in pairs of bytes: 00 66 00 69 gives two units. An odd last byte becomes a unit
// by itself, so 00 41 42 gives 0x0041 and then 0x42.
TEST(CMapSections, WideStringOfLongAndOddTargets) {
  TMarrickPDFLibraryCMap cmap;
  cmap.AddMapping(1, 0x01, Bytes({0x00, 0x66, 0x00, 0x69}));
  cmap.AddMapping(1, 0x02, Bytes({0x00, 0x41, 0x42}));
  EXPECT_EQ(cmap.GetMappingToWideString(1, 0x01), u"fi");
  EXPECT_EQ(cmap.GetMappingToWideString(1, 0x02), u"AB");
  EXPECT_EQ(cmap.GetMappingToWord(1, 0x01), 0);  // neither one nor two bytes
}

// Both kinds of content have to survive copy and move. Code 3 lies three past the start of the
// range 0 to 10, whose first value is 5, hence 8.
TEST(CMapSections, CopyKeepsSectionsAndRanges) {
  TMarrickPDFLibraryCMap cmap;
  cmap.AddMapping(2, 0x41, Bytes({0x41}));
  cmap.AddCIDRange(0, 10, 5);
  TMarrickPDFLibraryCMap copy = cmap;
  EXPECT_EQ(copy.GetMappingToWord(2, 0x41), 0x41);
  std::array<uint16_t, 4> codes{};
  EXPECT_EQ(copy.GetValue(3, codes), 1);
  EXPECT_EQ(codes[0], 8);
  TMarrickPDFLibraryCMap moved = std::move(copy);
  EXPECT_EQ(moved.GetValue(3, codes), 1);
}

}  // namespace
