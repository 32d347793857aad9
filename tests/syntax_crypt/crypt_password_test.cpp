// Password text to bytes: the code page for RC4 and 128-bit AES, UTF-8 for
// 256-bit AES.
#include <gtest/gtest.h>

#include "pdf/syntax/crypt_password.h"

namespace quarvel::pdf::crypt {
namespace {

TEST(PasswordBytes, AnsiCodePage) {
  const struct {
    std::u16string Text;
    std::string Bytes;
  } cases[] = {
      {u"abc", "abc"},
      {u"\u00e4\u00ff", "\xe4\xff"},
      {u"\u20ac\u2122\u0178", "\x80\x99\x9f"},  // the characters at 0x80 to 0x9F
      {u"\u4e2d|\u0080", "?|?"},                // outside the code page
      {u"\U0001F600", "?"},                     // one character, two code units
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PasswordToAnsi(c.Text), c.Bytes);
  }
}

TEST(PasswordBytes, UTF8) {
  const struct {
    std::u16string Text;
    std::string Bytes;
  } cases[] = {
      {u"p\u00e4ss\u20ac", "p\xc3\xa4ss\xe2\x82\xac"},
      {u"\U0001F600", "\xf0\x9f\x98\x80"},
      {std::u16string(1, char16_t(0xD800)) + u"x", "\xef\xbf\xbdx"},  // unpaired surrogate
      {u"\uE702\uF800abcdef", "ab"},                                  // length header of 2
      {u"\uE709\uF800abc", "abc"},  // a header longer than the text keeps the text
      {std::u16string(200, u'z'), std::string(127, 'z')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PasswordToUTF8(c.Text), c.Bytes);
  }
}

TEST(PasswordBytes, PadsAndCutsTo32) {
  EXPECT_EQ(PadPassword(""), kPasswordPadding);
  EXPECT_EQ(PadPassword("ab"), "ab" + std::string(kPasswordPadding.substr(0, 30)));
  EXPECT_EQ(PadPassword(std::string(40, 'q')), std::string(32, 'q'));
}

}  // namespace
}  // namespace quarvel::pdf::crypt
