/*
 * Checks a list of 16-bit key and value pairs, and the test for a subset tag in a font name. Pairs
 * read back in ascending key order with one pair per key, whatever order they were added in. An
 * absent key reads as 0, so Contains is needed to tell it from a stored 0.
 */
#include "pdf/fonts/word_pair_list.h"

#include <gtest/gtest.h>

#include "pdf/fonts/font_record.h"

namespace quarvel::pdf::fonts {
namespace {

TEST(WordPairList, FindsByKeyWhateverTheOrderOfAdding) {
  TKexWordPairList list;
  // None of these keys is 0x5A5A, so no stored value is 0 and a lost key cannot pass.
  for (uint16_t key : {500, 3, 65535, 0, 42}) list.Add(key, static_cast<uint16_t>(key ^ 0x5A5A));
  for (uint16_t key : {500, 3, 65535, 0, 42}) EXPECT_EQ(list.Find(key), key ^ 0x5A5A) << key;
  EXPECT_EQ(list.Find(41), 0);  // absent keys read as 0
  EXPECT_FALSE(list.Contains(41));
  EXPECT_TRUE(list.Contains(0));
  ASSERT_EQ(list.Count(), 5u);
  for (size_t i = 1; i < list.Count(); ++i) EXPECT_LT(list.Pairs()[i - 1].first, list.Pairs()[i].first);
}

TEST(WordPairList, LaterValueOfAKeyWins) {
  TKexWordPairList list;
  list.Add(7, 1);
  list.Add(7, 2);
  EXPECT_EQ(list.Find(7), 2);
  EXPECT_EQ(list.Count(), 1u);

  // Assign replaces what was there: key 7 no longer counts.
  list.Assign({{9, 1}, {2, 5}, {9, 3}, {2, 6}});
  EXPECT_EQ(list.Count(), 2u);
  EXPECT_EQ(list.Find(9), 3);
  EXPECT_EQ(list.Find(2), 6);
}

TEST(FontRecord, SubsetTagIsASevenCharacterPrefixEndingInPlus) {
  EXPECT_TRUE(IsSubsetName("ABCDEF+Times-Roman"));
  EXPECT_FALSE(IsSubsetName("ABCDEF+"));       // nothing after the tag
  EXPECT_FALSE(IsSubsetName("Helvetica-Bold"));
  EXPECT_FALSE(IsSubsetName("ABCDE+Foo"));     // "+" in the wrong place
}

}  // namespace
}  // namespace quarvel::pdf::fonts
