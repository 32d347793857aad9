// PDF text strings: the single-byte PDF text encoding and UTF-16 with a
// byte order mark, in both directions.
#pragma once

#include <cstdint>

#include "pdf/syntax/bytes.h"

namespace quarvel::pdf {

// The character a byte stands for in the single-byte encoding.
char16_t PDFDocToUnicode(uint8_t byte);
// The byte that stands for ch (the byte equal to ch's low 8 bits when it
// matches, else the lowest matching byte); false when no byte does.
bool UnicodeToPDFDoc(char16_t ch, uint8_t& byte);

// Bytes to text: FE FF starts UTF-16 big-endian, FF FE UTF-16
// little-endian; anything else is the single-byte encoding.
TWideText DecodeTextString(TBytesView bytes);

// Text to bytes. Options 0 and 2 give the single-byte encoding when every
// character has a byte; otherwise, and always for options 1 and 3, FE FF and
// UTF-16 big-endian. Unpaired surrogates and noncharacters become U+FFFD.
TBytes EncodeTextString(TWideView text, int options);

}  // namespace quarvel::pdf
