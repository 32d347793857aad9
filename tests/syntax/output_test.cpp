// PDF text written by objects: numbers, names, strings, containers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pdf/syntax/syntax.h"

namespace quarvel::pdf {
namespace {

// Checks the exact bytes that Output() and FormatPDFNumber write, since layout, spacing and
// escapes are all fixed by the expected strings. Scalars are written directly and containers write
// their children recursively, with a depth limit that ends cycles. Some results are decoded again
// in a second factory, or assigned across factories, to show that the text carries the contents
// over.
TEST(FormatPDFNumber, RoundsExactBinaryValueTiesToEven) {
  // At four decimals 0.03125 is 312.5 units and goes to the even 312, while 0.09375 is 937.5 and
  // goes to 938. Negative values that round to zero lose their sign, and infinity and NaN are
  // written as 0 because PDF has no notation for them.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {3, "3"},           {-1.5, "-1.5"},       {0.25, "0.25"},      {612, "612"},
      {595.276, "595.276"}, {1.0 / 3, "0.3333"}, {0.00004, "0"},     {-0.00001, "0"},
      // 0.00005 is stored slightly above the tie, 0.03125 exactly on it.
      {0.00005, "0.0001"}, {0.03125, "0.0312"}, {-0.03125, "-0.0312"}, {0.09375, "0.0938"},
      {-0.0, "0"},         {1e15 + 0.5, "1000000000000000.5"},
      {std::numeric_limits<double>::infinity(), "0"}, {std::nan(""), "0"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatPDFNumber(c.value, 4), c.text) << c.value;
  EXPECT_EQ(FormatPDFNumber(2.5, 0), "2");
  EXPECT_EQ(FormatPDFNumber(3.5, 0), "4");
}

TEST(Output, ScalarsEscapeWhatPDFSyntaxNeeds) {
  TPDFStructure s;
  EXPECT_EQ(s.NewName("A B#C")->Output(), "/A#20B#23C");
  // The length is passed because the text starts with a zero byte, which would end a plain C
  // string.
  EXPECT_EQ(s.NewName(TBytes("\x00/\x7F\xE9z", 5))->Output(), "/#00#2F#7F#E9z");
  // A carriage return has to be escaped: left raw inside a literal string, it would be read back
  // as a line feed.
  EXPECT_EQ(s.NewString("()\n\\\r")->Output(), "(\\(\\)\\n\\\\\\r)");
  EXPECT_EQ(s.NewString(TBytes("\x00\x0B\xFF", 3))->Output(), TBytes("(\x00\x0B\xFF)", 5));
  EXPECT_EQ(s.NewString("\x0A\xFF", smHex)->Output(), "<0AFF>");
  EXPECT_EQ(s.NewIndirectRef(12, 0)->Output(), "12 0 R");
  EXPECT_EQ(s.NewBoolean(false)->Output(), "false");
  EXPECT_EQ(s.NewNull()->Output(), "null");
}

TEST(Output, ContainersLayout) {
  TPDFStructure s;
  EXPECT_EQ(s.NewArray()->Output(), "[ ]");
  const int32_t box[] = {0, 0, 612, 792};
  EXPECT_EQ(s.NewIntArray(box)->Output(), "[ 0 0 612 792 ]");

  TPDFDictionary* inner = s.NewDictionary();
  inner->Add("F1", s.NewIndirectRef(5, 0));
  TPDFDictionary* page = s.NewDictionary();
  EXPECT_EQ(page->Output(), "<<\n>>\n");
  page->Add("Type", s.NewCommonName("Page"));
  page->Add("Font", inner);
  page->Add("Kids", s.NewArray({s.NewDictionary()}));
  // A dictionary ends with its own line break, so neither the entry after it nor the closing
  // bracket of an array adds another separator.
  EXPECT_EQ(page->Output(),
            "<<\n/Type /Page\n/Font <<\n/F1 5 0 R\n>>\n/Kids [ <<\n>>\n]\n>>\n");

  // A null dictionary gives the stream an empty one, and no Length is filled in.
  TPDFStream* stream = s.NewStreamWithDict("abc", nullptr);
  EXPECT_EQ(stream->Output(), "<<\n>>\nstream\nabc\nendstream");
}

TEST(Output, MissingValuesWriteNullAndLongArraysBreakLines) {
  TPDFStructure s;
  TPDFDictionary* dict = s.NewDictionary();
  dict->Add("A", nullptr);
  TPDFArray* array = s.NewArray({nullptr, s.NewNumeric(1)});
  EXPECT_EQ(dict->Output(), "<<\n/A null\n>>\n");
  EXPECT_EQ(array->Output(), "[ null 1 ]");

  TPDFArray* refs = s.NewArray();
  // Each reference takes 7 bytes with its space. The first line passes 80 at 2 + 12 * 7 = 86 and
  // the second at 12 * 7 = 84, so 30 references give two breaks and a last line of six.
  for (int i = 10; i < 40; ++i) refs->Add(s.NewIndirectRef(i, 0));
  const TBytes text = refs->Output();
  size_t lineStart = 0;
  int lines = 0;
  for (size_t nl = text.find('\n'); nl != TBytes::npos; nl = text.find('\n', lineStart)) {
    const TBytes line = text.substr(lineStart, nl - lineStart);
    EXPECT_GT(line.size(), 80u) << line;
    EXPECT_LE(line.size(), 80u + 7) << line;  // the break follows the element that passed 80
    EXPECT_TRUE(line.ends_with("0 R ")) << line;
    lineStart = nl + 1;
    ++lines;
  }
  EXPECT_GE(lines, 2);
  EXPECT_EQ(text.substr(0, 2), "[ ");
  EXPECT_TRUE(text.ends_with("39 0 R ]"));
  // Every reference survives the line breaks.
  TPDFStructure other;
  EXPECT_EQ(PDFCast<TPDFArray>(other.Decode(text))->GetCount(), 30);
}

TEST(Output, CyclicAndDeepContainersStayBounded) {
  TPDFStructure s;
  TPDFArray* loop = s.NewArray();
  loop->Add(loop);  // nothing stops a caller from building a cycle
  const TBytes text = loop->Output();
  EXPECT_EQ(text.find("null"), text.rfind("null"));  // cut once, at the depth limit
  EXPECT_TRUE(loop->GetHasChanged());
  loop->SetChanged(false);
  EXPECT_FALSE(loop->GetHasChanged());
  // There is nothing to compare here; the call only has to return despite the cycle.
  loop->ShiftIndRef(5);

  TPDFDictionary* dict = s.NewDictionary();
  TPDFDictionary* deepest = dict;
  // The chain is far deeper than the nesting limit, so a recursion without a bound could exhaust
  // the stack. Only the top entry of the copy is checked, as the lower levels are cut.
  for (int i = 0; i < 100000; ++i) {
    TPDFDictionary* next = s.NewDictionary();
    deepest->Add("D", next);
    deepest = next;
  }
  TPDFStructure other;
  TPDFDictionary* copy = other.NewDictionary();
  copy->Assign(dict);  // across factories: through text
  EXPECT_EQ(copy->GetCount(), 1);
}

}  // namespace
}  // namespace quarvel::pdf
