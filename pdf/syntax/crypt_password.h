// Turning a password typed as wide text into the bytes the key derivation
// hashes.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::pdf::crypt {

// The 32 bytes that pad short passwords for RC4 and 128-bit AES.
inline constexpr std::string_view kPasswordPadding{
    "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
    "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A",
    32};

// Password bytes for RC4 and 128-bit AES: Windows-1252, with '?' for
// characters it cannot represent.
std::string PasswordToAnsi(std::u16string_view password);

// Password bytes for 256-bit AES: UTF-8 (unpaired surrogates become
// U+FFFD), cut to 127 bytes. A leading pair of code units E7xx F8yy is a
// length header that limits the text to the yyxx units after it.
std::string PasswordToUTF8(std::u16string_view password);

// The first 32 bytes of the password followed by the padding.
std::string PadPassword(std::string_view password);

}  // namespace quarvel::pdf::crypt
