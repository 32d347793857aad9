/*
 * Turns password text into the bytes that key derivation hashes: a Windows-1252 form, which
 * PadPassword then brings to exactly 32 bytes, or a UTF-8 form of at most 127. Neither conversion
 * reports an error, as characters that do not fit are replaced.
 */
#include "pdf/syntax/crypt_password.h"

#include <algorithm>
#include <cstdint>

namespace quarvel::pdf::crypt {
namespace {

// The characters of Windows-1252 bytes 0x80 to 0x9F. The five bytes that
// have none take the control character of the same code, as Windows does.
constexpr char16_t kAnsiHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

char AnsiByte(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
    return char(c);
  }
  // The position in the table gives the byte: U+20AC is entry 0 and becomes 0x80.
  for (int i = 0; i < 32; ++i) {
    if (kAnsiHigh[i] == c) {
      return char(0x80 + i);
    }
  }
  return '?';
}

// U+20AC, for example, takes the three-byte branch and gives E2 82 AC.
void AppendUTF8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string PasswordToAnsi(std::u16string_view password) {
  std::string out;
  for (size_t i = 0; i < password.size(); ++i) {
    const char16_t c = password[i];
    // A surrogate pair yields a single '?', not two; an unpaired surrogate also ends as '?'
    // through AnsiByte.
    if (IsHighSurrogate(c) && i + 1 < password.size() && IsLowSurrogate(password[i + 1])) {
      ++i;  // one character outside the code page
      out += '?';
    } else {
      out += AnsiByte(c);
    }
  }
  return out;
}

std::string PasswordToUTF8(std::u16string_view password) {
  if (password.size() >= 2 && (password[0] >> 8) == 0xE7 && (password[1] >> 8) == 0xF8) {
    // E705 F800 gives a count of 5. A count beyond the end of the text simply takes what is there.
    const size_t count = size_t(password[1] & 0xFF) * 256 + (password[0] & 0xFF);
    password = password.substr(2, count);
  }
  std::string out;
  for (size_t i = 0; i < password.size(); ++i) {
    const char16_t c = password[i];
    if (IsHighSurrogate(c) && i + 1 < password.size() && IsLowSurrogate(password[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
      AppendUTF8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (password[i + 1] - 0xDC00));
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      AppendUTF8(out, 0xFFFD);
    } else {
      AppendUTF8(out, c);
    }
  }
  // The limit counts bytes, not characters, so the cut can fall inside a multi-byte sequence.
  if (out.size() > 127) {
    out.resize(127);
  }
  return out;
}

std::string PadPassword(std::string_view password) {
  std::string out(password.substr(0, 32));
  // "abc" is followed by the first 29 padding bytes, an empty password becomes the whole padding,
  // and 32 bytes or more get none.
  out.append(kPasswordPadding.substr(0, 32 - out.size()));
  return out;
}

}  // namespace quarvel::pdf::crypt
