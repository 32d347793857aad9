// The content tokenizer and the operand number reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/interp_tokens.h"

namespace quarvel::render {
namespace {

// Checks how content bytes are cut into tokens and how operands are then read as numbers or names.
// The helper drains a tokenizer until Next reports the end, copying each view into a string of its
// own, so the tables can compare whole token lists.
std::vector<std::string> Tokens(std::string_view content) {
  TPDFContentTokenizer tokens(content);
  std::vector<std::string> out;
  pdf::TBytesView token;
  while (tokens.Next(token)) out.emplace_back(token);
  return out;
}

TEST(ContentTokens, SplitsAsTheInterpreterReads) {
  struct Case {
    std::string_view content;
    std::vector<std::string> tokens;
  };
  // Strings and dictionaries keep their delimiters and form one token, while array brackets stand
  // alone. Unterminated ones run to the end of the content.
  const Case cases[] = {
      {"1 0 0 1 20 30 cm", {"1", "0", "0", "1", "20", "30", "cm"}},
      // Nested parentheses and an escaped ")" stay in one string.
      {"(a (b) \\) c)Tj", {"(a (b) \\) c)", "Tj"}},
      {"<</MCID 3>>BDC", {"<</MCID 3>>", "BDC"}},
      {"<414243>Tj", {"<414243>", "Tj"}},
      {"[(A)-20(B)]TJ", {"[", "(A)", "-20", "(B)", "]", "TJ"}},
      {"/F1 12 Tf/Name/Other", {"/F1", "12", "Tf", "/Name", "/Other"}},
      // "%" only starts a comment between tokens.
      {"% comment\r1 w%x\n2 w", {"1", "w%x", "2", "w"}},
      {"'a'\"", {"'", "a'\""}},
      {std::string_view("\0\t\f q", 5), {"q"}},
      {"(unterminated", {"(unterminated"}},
      {"<<open", {"<<open"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tokens(c.content), c.tokens) << c.content;
  }
}

TEST(ContentTokens, ReadsNumbersLikeTheInterpreter) {
  struct Case {
    std::string_view token;
    double value;
  };
  // Reading stops at the first character that does not fit, so "1e3" gives 1 and "+5" gives 0.
  const Case cases[] = {
      {"12", 12},      {"-3.25", -3.25}, {"--2", -2},     {"+5", 0},  {"1e3", 1},
      {".5", 0.5},     {"/Name", 0},     {"  7", 7},      {"4.", 4},  {"-.75", -0.75},
      {"12abc", 12},   {"", 0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ReadContentNumber(c.token), c.value) << c.token;
  EXPECT_EQ(ReadContentNumber(std::string(400, '9')), 0);  // beyond a double
  // A valid #20 becomes a space; #zz is not hexadecimal and stays as written.
  EXPECT_EQ(ContentName("/A#20B"), "A B");
  EXPECT_EQ(ContentName("/Bad#zz"), "Bad#zz");
}

}  // namespace
}  // namespace quarvel::render
