/*
 * Turns string tokens into the bytes they stand for, with two decoders for each notation.
 * DecodeString and DecodeHex take a whole token and strip its delimiters, while the Content forms
 * take what lies between them. The literal pair shares the escape and octal helpers but differs on
 * bare line ends and on a final backslash. The hexadecimal pair differs on letters beyond F, so
 * the forms cannot stand in for each other.
 */
#include "pdf/syntax/string_tokens.h"

#include <algorithm>

#include "pdf/syntax/char_class.h"

namespace quarvel::pdf {
namespace {

// The byte a one-letter escape stands for, or -1.
int SimpleEscape(char c) {
  switch (c) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    case 'b': return '\b';
    case 'f': return '\f';
    case '(':
    case ')':
    case '\\': return c;
    default: return -1;
  }
}

// Reads one to three octal digits at s[i]; returns the count read.
size_t ReadOctal(TBytesView s, size_t i, int& value) {
  size_t count = 0;
  value = 0;
  // Stopping at three digits leaves a following digit as ordinary text: 0053 is read as 005, and
  // the 3 stays.
  while (count < 3 && i + count < s.size() && chars::IsOctalDigit(s[i + count])) {
    value = value * 8 + (s[i + count] - '0');
    ++count;
  }
  return count;
}

}  // namespace

TBytes DecodeLiteralContent(TBytesView s) {
  // Without a backslash or CR nothing can change, so the bytes are copied whole. CR is tested too
  // because the loop rewrites it.
  if (std::none_of(s.begin(), s.end(), [](char c) { return c == '\\' || c == '\r'; })) return TBytes(s);
  TBytes out;
  out.reserve(s.size());
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = s[i];
    if (c == '\r') {
      out += '\n';
      // CR LF is one line end, so its LF is skipped after the single LF already written.
      if (i + 1 < n && s[i + 1] == '\n') ++i;
      continue;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    // A backslash with nothing after it is kept as a byte here.
    if (i + 1 >= n) {
      out += '\\';
      break;
    }
    const char e = s[i + 1];
    int octal = 0;
    if (const size_t digits = ReadOctal(s, i + 1, octal); digits > 0) {
      // Three digits can reach 511, so only the low eight bits are kept: 777 gives 255.
      out += static_cast<char>(octal & 0xFF);
      // This stops on the last digit, and the loop's own step moves past it.
      i += digits;
    } else if (const int simple = SimpleEscape(e); simple >= 0) {
      out += static_cast<char>(simple);
      ++i;
    } else if (e == '\n') {
      // A backslash before a line end continues the line, so neither leaves a byte; CR LF counts
      // as one line end below.
      ++i;
    } else if (e == '\r') {
      ++i;
      if (i + 1 < n && s[i + 1] == '\n') ++i;
    } else {
      out += e;
      ++i;
    }
  }
  return out;
}

TBytes DecodeString(TBytesView token) {
  TBytes out;
  // Below two bytes there is no pair of delimiters to strip, and size() - 2 would wrap around.
  if (token.size() < 2) return out;
  const TBytesView s = token.substr(1, token.size() - 2);
  out.reserve(s.size());
  const size_t n = s.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = s[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (i + 1 >= n) break;  // a final backslash is dropped
    const char e = s[i + 1];
    int octal = 0;
    if (const int simple = SimpleEscape(e); simple >= 0) {
      out += static_cast<char>(simple);
      ++i;
    } else if (e == '\r') {
      ++i;
      if (i + 1 < n && s[i + 1] == '\n') ++i;
    } else if (e == '\n') {
      ++i;
    } else if (const size_t digits = ReadOctal(s, i + 1, octal); digits > 0) {
      out += static_cast<char>(octal & 0xFF);
      i += digits;
    }
    // Otherwise only the backslash goes; the next byte is read as usual.
  }
  return out;
}

TBytes DecodeHex(TBytesView token) {
  TBytes out;
  if (token.size() < 2 || token.front() != '<' || token.back() != '>') return out;
  const TBytesView s = token.substr(1, token.size() - 2);
  // Two-character groups of letters and digits; a group holding a letter
  // beyond F is not a number and gives 0.
  int pair[2];
  int filled = 0;
  bool valid = true;
  out.reserve(s.size() / 2 + 1);
  auto flush = [&] {
    out += static_cast<char>(valid ? pair[0] * 16 + pair[1] : 0);
    filled = 0;
    valid = true;
  };
  // For example <414Z5> gives 41, then 00 for the pair holding Z, then 50 hexadecimal, the lone 5
  // being completed with 0.
  for (const char c : s) {
    const auto u = static_cast<uint8_t>(c);
    // Setting bit 0x20 folds upper case onto lower case, so one range test covers both.
    const bool letter = (u | 0x20) >= 'a' && (u | 0x20) <= 'z';
    if (!letter && !chars::IsDigit(c)) continue;
    if (chars::IsHexDigit(c)) {
      pair[filled] = chars::HexValue(c);
    } else {
      pair[filled] = 0;
      valid = false;
    }
    if (++filled == 2) flush();
  }
  if (filled == 1) {
    pair[1] = 0;
    flush();
  }
  return out;
}

TBytes DecodeHexContent(TBytesView s) {
  TBytes out;
  out.reserve(s.size() / 2 + 1);
  // -1 means no digit is waiting; 0 could not say so, being a digit's value. With G ignored, 4G1
  // gives the single byte 41 hexadecimal.
  int high = -1;
  for (const char c : s) {
    if (!chars::IsHexDigit(c)) continue;
    if (high < 0) {
      high = chars::HexValue(c);
    } else {
      out += static_cast<char>(high * 16 + chars::HexValue(c));
      high = -1;
    }
  }
  if (high >= 0) out += static_cast<char>(high * 16);
  return out;
}

}  // namespace quarvel::pdf
