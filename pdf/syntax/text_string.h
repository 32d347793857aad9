// PDF text strings: the single-byte PDF text encoding and UTF-16 with a
// byte order mark, in both directions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "base/bytes.h"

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

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
TBytes WideToUtf8(TWideView text);
// A file name as the file system takes it. Where names are UTF-16 (Windows)
// the characters pass unchanged; elsewhere they become UTF-8 as above. A
// path is never made from narrow text, which Windows would read in the
// ANSI code page.
std::filesystem::path FileNamePath(TWideView name);
// One code point (at most U+10FFFF) appended as UTF-8.
void AppendUtf8(TBytes& out, char32_t cp);
// The UTF-8 sequence at text[at]: its length in bytes with its code point
// in cp, or 0 when the bytes there are no valid sequence (a bad lead or
// continuation byte, a cut-off, overlong or surrogate form, or a value
// above U+10FFFF).
size_t DecodeUtf8At(TBytesView text, size_t at, char32_t& cp);
// UTF-8 to UTF-16; each byte that starts no valid sequence becomes U+FFFD.
TWideText Utf8ToWide(TBytesView text);
// The same, but nothing when any sequence is invalid.
std::optional<TWideText> StrictUtf8ToWide(TBytesView text);

}  // namespace quarvel::pdf
