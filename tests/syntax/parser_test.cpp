// The lenient object parser and the string-token decoders.
#include <gtest/gtest.h>


#include "base/limits.h"
#include "pdf/syntax/syntax.h"

namespace quarvel::pdf {
namespace {

// Feeds source texts, many of them malformed, to TPDFStructure and compares the written-out result
// with the text expected. The table-driven tests pass their rows through ExpectParses, which
// checks the output, the number of bytes consumed and the unchanged flag; that byte count shows
// where a lenient parse stopped. The other tests hold on to the parsed objects to look at nesting
// depth, duplicate keys and the identity of key names. The last test covers the free DecodeHex and
// DecodeString functions, whose results for odd tokens differ from the parser's.
struct ParseCase {
  const char* source;
  const char* text;  // Output() of the parsed object
  size_t length;     // ObjectLength
};

// The length starts at 99, a value no row expects, so a parse that leaves it unset fails even
// where 0 is right. Reading must not mark an object as changed, whatever repairs the text needed.
void ExpectParses(const ParseCase& c) {
  TPDFStructure s;
  size_t length = 99;
  const TPDFObject* obj = s.DecodeWithLength(c.source, length, 0);
  EXPECT_EQ(obj->Output(), c.text) << c.source;
  EXPECT_EQ(length, c.length) << c.source;
  EXPECT_FALSE(obj->GetHasChanged()) << c.source;
}

TEST(Parser, Containers) {
  // A bad element ends its container at the last good byte: "<< 1 2 /A 3 >>" has a number where a
  // key belongs, so the dictionary is empty and 6 bytes count as used. Leading blanks and comments
  // are part of the length.
  const ParseCase cases[] = {
      {"<</Type/Page/Kids[1 0 R 2 0 R]>>", "<<\n/Type /Page\n/Kids [ 1 0 R 2 0 R ]\n>>\n", 32},
      {"<</A 1 /B 2 /A 3>>", "<<\n/A 3\n/B 2\n>>\n", 18},
      {"[1 2 R 3]", "[ 1 2 R 3 ]", 9},
      {"[- 5]", "[ 0 5 ]", 5},
      {"[ /a true false null ]", "[ /a true false null ]", 22},
      {"[truex]", "[ ]", 1},
      {"<< 1 2 /A 3 >>", "<<\n>>\n", 6},
      {"<</A (x) /B>>", "<<\n/A (x)\n>>\n", 13},
      {"<</A 1", "<<\n/A 1\n>>\n", 6},
      {"[1 [2 3", "[ 1 [ 2 3 ] ]", 7},
      {"<</S 1>>stream\r\ndata", "<<\n/S 1\n>>\n", 8},
      {"  % comment\r\n[1%x\n2]", "[ 1 2 ]", 20},
      {"<<>>", "<<\n>>\n", 4},
      {"<<>", "<>", 3},  // "<<" needs two more bytes: read as a hex string
  };
  for (const auto& c : cases) ExpectParses(c);
}

TEST(Parser, NumbersAndReferences) {
  // A reference needs number, generation and R; when that lookahead fails, only the first number
  // is consumed, so "12 0 obj" uses 2 bytes. A decimal point rules a reference out ("1.0 0 R" is
  // 1), but an exponent does not ("2E1 0 R" is object 20). Values too large or too small for a
  // real number become 0.
  const ParseCase cases[] = {
      {"-.5", "-0.5", 3},
      {"5.", "5", 2},
      {"1.5E-3", "0.0015", 6},
      {"1e5", "1", 1},
      {"123456789012", "123456789012", 12},
      {"12 0 obj", "12", 2},
      {"12 0", "12", 2},
      {"12 R", "12", 2},
      {"1.0 0 R", "1", 3},
      {"12 0 R", "12 0 R", 6},
      {"12 %c\n0 R", "12 0 R", 9},
      {"2E1 0 R", "20 0 R", 7},
      {"8388607 65535 R", "8388607 65535 R", 15},
      {"8388608 0 R", "8388608", 7},  // object numbers stop at 8388607
      {"-1 0 R", "-1", 2},
      {"5 65536 R", "5", 1},
      {"1E400", "0", 5},
      {"-1E400", "0", 6},
      {"1E-400", "0", 6},
      {"1E", "1", 2},
      {"1E2.5", "1", 5},
      {"1.5E2", "150", 5},
      {"0.0000000000000000000000000001E30", "100", 33},
      {"--5", "0", 1},
      {"-", "0", 1},
      {".", "0", 1},
  };
  for (const auto& c : cases) ExpectParses(c);
}

// Their cost (about the token's length, not its value) is timed in
// bench/bench_syntax.cpp.
TEST(Parser, HugeExponentsReadAsTheirLimits) {
  for (const char* text : {"1E999999999999", "1E-999999999999", "9E2147483648"}) {
    // The expected length is the whole token, so the exponent's digits must be consumed even
    // though the value falls back to 0.
    ExpectParses({text, "0", strlen(text)});
  }
  // An exponent beyond 64 bits is no number at all, so it counts as 0.
  ExpectParses({"1E99999999999999999999999", "1", 25});
  // 1048576 nines shifted down by 1048570 places leave six digits before the point, 999999.999...,
  // which is written as 1000000. Cutting off the mantissa or the exponent early would give another
  // size.
  const TBytes longMantissa(1 << 20, '9');
  TPDFStructure s;
  EXPECT_EQ(s.Decode(longMantissa + "E-1048570")->Output(), "1000000");
}

TEST(Parser, Strings) {
  // An octal escape takes at most three digits, so \0618 is the character 1 followed by 8. In hex
  // strings, characters that are not digits are skipped and an odd last digit is padded with 0.
  // "/A#4" is no complete escape, so the # stays and is written back as #23.
  const ParseCase cases[] = {
      {"(a\\\\b\\)c(d)e)", "(a\\\\b\\)c\\(d\\)e)", 13},
      {"(\\101\\7\\0618)", "(A\x07" "18)", 13},
      {"(line1\r\nline2)", "(line1\\nline2)", 14},
      {"(a\r\rb)", "(a\\n\\nb)", 6},
      {"(a\\\r\nb)", "(ab)", 7},
      {"(\\q\\", "null", 0},  // unterminated: no object
      {"(x\\)", "null", 0},
      {"<48 65 6c 6C 6f>", "<48656C6C6F>", 16},
      {"<ABC>", "<ABC0>", 5},
      {"<4G1>", "<41>", 5},
      {"<41", "<40>", 3},  // unterminated: the last byte is not taken
      {"/A#42", "/AB", 5},
      {"/A#4", "/A#234", 4},
      {"/a}b", "/a", 2},
      {"/(x", "/", 1},
      {"/", "null", 0},
      {"", "null", 0},
      {"   ", "null", 2},
  };
  for (const auto& c : cases) ExpectParses(c);
}

TEST(Parser, StartPositionAndNoObject) {
  TPDFStructure s;
  size_t length = 0;
  // Length counts from the start position, not from the start of the text: position 7 is the line
  // break after "obj", and that byte plus the 8 of the dictionary make 9.
  EXPECT_EQ(s.DecodeWithLength("1 0 obj\n<</A 1>>\nendobj", length, 7)->Output(), "<<\n/A 1\n>>\n");
  EXPECT_EQ(length, 9u);
  TPDFObject* none = s.DecodeWithLength("x endobj", length, 0);
  EXPECT_EQ(none->SpyType(), TPDFNull::kSpyType);
  // A start past the end of the text gives a null object and length 0 rather than a read out of
  // range.
  EXPECT_EQ(s.DecodeWithLength("1", length, 5)->SpyType(), TPDFNull::kSpyType);
  EXPECT_EQ(length, 0u);
}

TEST(Parser, DeepNestingIsCutOffNotFollowed) {
  TPDFStructure s;
  // Arrays, dictionaries and a mix of both must share one depth count; with separate counts, the
  // mixed text would nest deeper than the limit.
  for (const char* open : {"[", "<</K ", "[<</K "}) {
    TBytes text;
    for (int i = 0; i < 200000; ++i) text += open;
    const TPDFObject* obj = s.Decode(text);
    int depth = 0;
    // Walks down the first child in a loop, without recursion. Leaving by break skips the
    // increment, so depth counts containers and not a scalar at the bottom.
    for (const TPDFObject* o = obj; o != nullptr; ++depth) {
      if (auto* a = PDFCast<TPDFArray>(o)) {
        o = a->GetItem(0);
      } else if (auto* d = PDFCast<TPDFDictionary>(o)) {
        o = d->FindValueByKeyName("K");
      } else {
        break;
      }
    }
    EXPECT_EQ(depth, limits::kMaxNestingDepth) << open;
    EXPECT_FALSE(obj->Output().empty());
    EXPECT_FALSE(obj->GetHasChanged());
  }
}

TEST(Parser, ManyKeysKeepFirstPositionLastValue) {
  TBytes text = "<<";
  // The second round repeats the 500 keys with values 1000 higher, so K7 keeps index 7 while its
  // value goes from 7 to 1007.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 500; ++i) text += "/K" + std::to_string(i) + " " + std::to_string(i + round * 1000) + " ";
  }
  text += ">>";
  TPDFStructure s;
  auto* d = PDFCast<TPDFDictionary>(s.Decode(text));
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->GetCount(), 500);
  EXPECT_EQ(d->GetEntry(7).Key->GetValue(), "K7");
  EXPECT_EQ(d->IntValue("K7", 0), 1007);
  EXPECT_EQ(d->IntValue("K499", 0), 1499);
}

// Keys read from text are one shared, unchangeable name per distinct key
// (escapes decoded first); names in value places stay one per use. Past
// the table's limit, new keys are made one per use again.
TEST(Parser, KeysAreSharedNames) {
  TPDFStructure s;
  auto* a = PDFCast<TPDFDictionary>(s.Decode("<</Type /Type /A#42 1 /Sub <</Type 2>> >>"));
  auto* b = PDFCast<TPDFDictionary>(s.Decode("<</AB 3 /Type /Page>>"));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  TPDFName* type = a->GetEntry(0).Key;
  EXPECT_TRUE(type->IsShared());
  // Comparing pointers, not text, is what proves the sharing, here across two separate parses by
  // the same TPDFStructure.
  EXPECT_EQ(b->GetEntry(1).Key, type);
  EXPECT_EQ(PDFCast<TPDFDictionary>(a->FindValueByKeyName("Sub"))->GetEntry(0).Key, type);
  EXPECT_EQ(a->GetEntry(1).Key, b->GetEntry(0).Key);  // /A#42 is /AB
  auto* value = PDFCast<TPDFName>(a->FindValueByKeyName("Type"));
  ASSERT_NE(value, nullptr);
  EXPECT_NE(value, type);
  EXPECT_FALSE(value->IsShared());
  EXPECT_FALSE(a->GetHasChanged());
  // Renaming one dictionary's key leaves the others' alone.
  a->RenameKey("Type", "Kind");
  EXPECT_EQ(b->FindIndexByKeyName("Type"), 1);
  // The shared name must keep its text: changing it in place would rename the key in b and in the
  // nested dictionary too.
  EXPECT_EQ(type->GetValue(), "Type");
  EXPECT_EQ(b->Output(), "<<\n/AB 3\n/Type /Page\n>>\n");

  TBytes text = "<<";
  // Ten keys more than the table can hold: the first is still shared between both parses, while
  // the last, numbered limit + 9, gets a name of its own each time. No key is dropped for lack of
  // room.
  for (size_t i = 0; i < limits::kMaxSharedKeyNames + 10; ++i) text += "/N" + std::to_string(i) + " 0 ";
  text += ">>";
  auto* many = PDFCast<TPDFDictionary>(s.Decode(text));
  auto* again = PDFCast<TPDFDictionary>(s.Decode(text));
  ASSERT_NE(many, nullptr);
  ASSERT_EQ(many->GetCount(), int(limits::kMaxSharedKeyNames + 10));
  EXPECT_EQ(many->GetEntry(0).Key, again->GetEntry(0).Key);
  const int last = many->GetCount() - 1;
  EXPECT_NE(many->GetEntry(last).Key, again->GetEntry(last).Key);
  EXPECT_FALSE(many->GetEntry(last).Key->IsShared());
  EXPECT_EQ(many->GetEntry(last).Key->GetValue(), "N" + std::to_string(limits::kMaxSharedKeyNames + 9));
}

TEST(Parser, ReferenceArraysReserveOnceAndParseCompletely) {
  TBytes text = "[";
  for (int i = 1; i <= 5000; ++i) text += std::to_string(i) + " 0 R ";
  text += "]";
  TPDFStructure s;
  auto* kids = PDFCast<TPDFArray>(s.Decode(text));
  ASSERT_NE(kids, nullptr);
  // A reference misread as loose numbers would change this count; the last index, 4999, holds
  // object 5000 because numbering starts at 1.
  ASSERT_EQ(kids->GetCount(), 5000);
  EXPECT_EQ(PDFCast<TPDFIndRef>(kids->GetItem(4999))->ObjNum(), 5000);
}

TEST(StringTokens, ContentStreamDecoders) {
  // DecodeHex works in pairs: "4G" is a bad pair and gives a zero byte, and the lone 1 is padded
  // to 0x10, where the parser would skip the G and read 0x41. DecodeString drops the first and
  // last byte without checking them, so "4142" becomes "14".
  const struct {
    TBytes token;
    TBytes hex;
    TBytes literal;
  } cases[] = {
      {"<4G1>", TBytes("\x00\x10", 2), "4G1"},
      {"<48 65 6c>", "Hel", "48 65 6c"},
      {"<>", "", ""},
      {"4142", "", "14"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeHex(c.token), c.hex) << c.token;
    EXPECT_EQ(DecodeString(c.token), c.literal) << c.token;
  }
  // A bare carriage return is kept here, although the parser turns it into a line feed.
  EXPECT_EQ(DecodeString("(a\rb)"), "a\rb");
  EXPECT_EQ(DecodeString("(\\8)"), "8");
  EXPECT_EQ(DecodeString("(\\101\\\r\nB\\)\\n\\)"), "AB)\n");
  EXPECT_EQ(DecodeString("(\\0053)"), "\x05" "3");
  // Once the outer bytes are gone a lone backslash remains and is dropped; the parser finds the
  // same token unterminated and returns null.
  EXPECT_EQ(DecodeString("(x\\)"), "x");
  EXPECT_EQ(TPDFStructure::DecodeHex("<4142>"), "AB");
}

}  // namespace
}  // namespace quarvel::pdf
