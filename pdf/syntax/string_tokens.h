// Decoding of string tokens: literal "(...)" and hexadecimal "<...>".
#pragma once

#include "base/bytes.h"

namespace quarvel::pdf {

// The bytes of a literal string token cut from a content stream: the first
// and last byte (the parentheses) are dropped, escapes decoded; line ends
// are kept as they are.
TBytes DecodeString(TBytesView token);

// The bytes of a hexadecimal string token "<...>" (also ASCIIHex data framed
// by the caller): letters and digits are kept, an odd count is completed
// with "0", and a pair that is not hexadecimal gives 0. Empty when the
// token is not framed by "<" and ">".
TBytes DecodeHex(TBytesView token);

// The object parser's forms, given the content between the delimiters.
// Literal: escapes decoded, unescaped CR and CR LF become LF.
TBytes DecodeLiteralContent(TBytesView content);
// Hexadecimal: every byte that is not a hexadecimal digit is ignored.
TBytes DecodeHexContent(TBytesView content);

}  // namespace quarvel::pdf
