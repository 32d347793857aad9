// Text strings: the single-byte PDF text encoding and UTF-16 with a BOM.
#include <gtest/gtest.h>

#include "pdf/syntax/syntax.h"

namespace quarvel::pdf {
namespace {

using namespace std::string_literals;

// Checks text conversion in both directions, with tables of inputs and exact results and then with
// round trips. A text string is decoded by its leading bytes, FE FF or FF FE for UTF-16 and
// otherwise one byte per character; encoding uses single bytes if the whole text allows it and no
// option asks for UTF-16. Unpaired surrogates and malformed UTF-8 become U+FFFD, except in the
// strict UTF-8 reader, which returns no value.
TEST(TextString, DecodesEveryForm) {
  const struct {
    // Rows that hold a zero byte need the s suffix, because a plain literal would end at the first
    // zero.
    TBytes bytes;
    TWideText text;
  } cases[] = {
      {"\xFE\xFF\x00\x41"s, u"A"},
      {"\x80", u"\u2022"},
      {"\x16\x7F\xA0\xAD", u"\u0017\uFFFD\u20AC\uFFFD"},
      {"\xFE\xFF\xD8\x3D\xDE\x00"s, u"\U0001F600"},
      {"\xFE\xFF\xD8\x3D\x00\x41"s, u"\uFFFD" "A"},  // unpaired surrogate
      {"\xFE\xFF\xFF\xFE", u"\uFFFD"},              // noncharacter
      {"\xFE\xFF\x00\x41\x42"s, u"A\u4200"},         // odd byte: the high half
      {"\xFF\xFE\x41\x00\x42"s, u"A"},               // little-endian, odd byte dropped
      {"", u""},
  };
  for (const auto& c : cases) {
    TPDFStructure s;
    EXPECT_EQ(s.NewString(c.bytes)->AsTextString(), c.text);
  }
}

TEST(TextString, EncodesSingleByteWhenPossible) {
  const struct {
    TWideText text;
    // The value 1 asks for UTF-16 even where single bytes would do, 2 asks for a hex string, and 3
    // combines them. Empty text stays empty even with 1, without a byte order mark.
    int options;
    TBytes bytes;
    TPDFStringMode mode;
  } cases[] = {
      {u"\u20AC", 0, "\xA0", smLiteral},
      {u"\u20AC", 1, "\xFE\xFF\x20\xAC", smLiteral},
      {u"Ab", 2, "Ab", smHex},
      {u"\uFFFD", 0, "\x7F", smLiteral},           // the lowest byte that maps to it
      {u"\u0016", 0, "\xFE\xFF\x00\x16"s, smLiteral},  // no byte stands for U+0016
      {u"a\u4E2D", 3, "\xFE\xFF\x00\x61\x4E\x2D"s, smHex},
      {u"\xDC00x", 1, "\xFE\xFF\xFF\xFD\x00\x78"s, smLiteral},
      {u"\uE705\uF800Hello, world", 0, "Hello", smLiteral},  // length header: 5 units
      {u"", 1, "", smLiteral},
  };
  for (const auto& c : cases) {
    TPDFStructure s;
    TPDFString* str = s.NewTextString(c.text, c.options);
    EXPECT_EQ(str->AsString(), c.bytes);
    EXPECT_EQ(str->GetStringMode(), c.mode);
  }
}

TEST(TextString, EveryEncodableCharacterRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    const char16_t ch = PDFDocToUnicode(static_cast<uint8_t>(b));
    uint8_t back = 0;
    ASSERT_TRUE(UnicodeToPDFDoc(ch, back));
    // Compares characters, not bytes, because several bytes share U+FFFD: 0xAD decodes to it,
    // encodes back as 0x7F and decodes to U+FFFD again.
    EXPECT_EQ(PDFDocToUnicode(back), ch);
    const TBytes encoded = EncodeTextString(TWideText(1, ch), 0);
    EXPECT_EQ(DecodeTextString(encoded), TWideText(1, ch));
  }
  const TWideText mixed = u"Gr\u00FC\u00DFe \u2014 \u65E5\u672C \U0001F600";
  EXPECT_EQ(DecodeTextString(EncodeTextString(mixed, 0)), mixed);
  TPDFStructure s;
  EXPECT_EQ(s.NewTextStream(mixed, true)->GetDecodedTextStream(), mixed);
}

}  // namespace
}  // namespace quarvel::pdf

namespace quarvel::pdf {
namespace {

TEST(Utf8, ConvertsBothWaysAndReplacesWhatIsInvalid) {
  const TWideText text = u"a\u00e4\u20ac\U0001F600";
  const TBytes utf8 = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80";
  EXPECT_EQ(WideToUtf8(text), utf8);
  EXPECT_EQ(Utf8ToWide(utf8), text);
  EXPECT_EQ(StrictUtf8ToWide(utf8), text);
  // Unpaired surrogates cannot be written.
  EXPECT_EQ(WideToUtf8(std::u16string{u'x', char16_t(0xD800)}), "x\xEF\xBF\xBD");
  EXPECT_EQ(WideToUtf8(std::u16string{char16_t(0xDC00), u'y'}), "\xEF\xBF\xBDy");

  // Each byte of a malformed sequence gives its own U+FFFD, so the cut-off E2 82 gives two.
  const struct {
    const char* bytes;
    const char16_t* read;
  } invalid[] = {
      {"\xC0\xAF", u"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"a\xE2\x82", u"a\uFFFD\uFFFD"},          // cut off
      {"\x80z", u"\uFFFDz"},                    // a lone continuation byte
  };
  for (const auto& c : invalid) {
    EXPECT_EQ(Utf8ToWide(c.bytes), TWideText(c.read)) << c.bytes;
    EXPECT_EQ(StrictUtf8ToWide(c.bytes), std::nullopt) << c.bytes;
  }
}

}  // namespace
}  // namespace quarvel::pdf
