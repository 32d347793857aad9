// Reading a content stream: tokens and operand numbers.
//
// Between tokens the bytes 0, 9, 10, 12, 13 and 32 are skipped, and "%"
// starts a comment that runs to the next CR or LF. A token is a literal
// string "(...)" with nested parentheses counted and the byte after a
// backslash skipped; a dictionary "<<" up to the next ">>" (no nesting);
// a hexadecimal string "<" up to the next ">"; one of the single bytes
// "'", "[" and "]"; or a run of bytes up to one of the white-space bytes
// above, "(", "/", "<", "[" or "]". An unterminated string or dictionary
// runs to the end of the content.
#pragma once

#include <cstddef>

#include "base/bytes.h"

namespace quarvel::render {

class TPDFContentTokenizer {
 public:
  explicit TPDFContentTokenizer(pdf::TBytesView content) : FContent(content) {}

  // The next token, or false at the end of the content.
  bool Next(pdf::TBytesView& token);
  // Where the last token started and where reading goes on (from 0).
  size_t TokenStart() const { return FTokenStart; }
  size_t Position() const { return FPos; }
  void SetPosition(size_t position) { FPos = position < FContent.size() ? position : FContent.size(); }
  pdf::TBytesView Content() const { return FContent; }

  static bool IsWhite(char c) { return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32; }

 private:
  void SkipWhiteAndComments();

  pdf::TBytesView FContent;
  size_t FPos = 0;
  size_t FTokenStart = 0;
};

// An operand's number as the interpreter reads it: leading spaces are
// skipped, any number of leading "-" make it negative, then decimal digits
// and, after ".", fraction digits; reading stops at the first other byte.
// So "+5" reads 0, "1e3" reads 1, ".5" reads 0.5 and a name reads 0. A
// value too large for a double reads 0.
double ReadContentNumber(pdf::TBytesView token);

// A name operand ("/Name", escapes "#xx" decoded) without its slash; the
// token itself when it does not start with "/".
pdf::TBytes ContentName(pdf::TBytesView token);

}  // namespace quarvel::render
