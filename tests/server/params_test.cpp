/*
 * Checks how a parameter string is taken apart: it is split into words counted from 1, and a word
 * is then read as a signed 32-bit integer. A missing word comes back empty, and text that is not
 * an integer reads as 0.
 */
#include <gtest/gtest.h>

#include "server/params.h"

using quarvel::server::NthWord;
using quarvel::server::ParamToInt;

TEST(Params, WordsAreSeparatedBySpacesOnly) {
  EXPECT_EQ(NthWord(u"  0    50  ", 1), u"0");
  EXPECT_EQ(NthWord(u"  0    50  ", 2), u"50");
  EXPECT_EQ(NthWord(u"  0    50  ", 3), u"");
  // A tab does not split words, so this stays one word.
  EXPECT_EQ(NthWord(u"2\t80", 1), u"2\t80");
  EXPECT_EQ(NthWord(u"a\nb c", 2), u"c");
  EXPECT_EQ(NthWord(u"", 1), u"");
  EXPECT_EQ(NthWord(u"x", 0), u"");
}

// Values past the 32-bit range give 0 instead of the nearest limit.
TEST(Params, IntegerForms) {
  struct Case {
    const char16_t* word;
    int32_t value;
  } cases[] = {
      {u"3", 3},           {u"+7", 7},          {u"-4", -4},          {u"$A", 10},
      {u"xff", 255},       {u"XfF", 255},       {u"0x10", 16},        {u"0X7fffffff", 2147483647},
      {u"-$10", -16},      {u"2147483647", 2147483647},               {u"-2147483648", INT32_MIN},
      {u"2147483648", 0},  {u"-2147483649", 0}, {u"0x100000000", 0},  {u"", 0},
      {u"2,80", 0},        {u"abc", 0},         {u"-", 0},            {u"$", 0},
      {u"0x", 0},          {u"1.5", 0},         {u"12a", 0},          {u"$G", 0},
      {u"00012", 12},      {u"2\t80", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParamToInt(c.word), c.value) << std::u16string(c.word).size();
}
