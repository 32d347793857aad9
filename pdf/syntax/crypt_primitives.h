// Thin wrappers over the hash functions and ciphers the security handler
// needs. Byte strings in, byte strings out; callers check key sizes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::pdf::crypt {

std::string MD5(std::string_view data);
std::string SHA256(std::string_view data);
std::string SHA384(std::string_view data);
std::string SHA512(std::string_view data);

// RC4 with a key of 1 to 256 bytes (longer keys use their first 256); an
// empty key gives the data back unchanged.
std::string RC4(std::string_view key, std::string_view data);

// AES in CBC mode without padding over the whole blocks of data; a trailing
// partial block is ignored. The key must be 16 or 32 bytes and iv 16.
std::string AESEncryptCBC(std::string_view key, std::string_view iv, std::string_view data);
std::string AESDecryptCBC(std::string_view key, std::string_view iv, std::string_view data);

// Fills buf with bytes from the operating system's secure generator.
void RandomBytes(uint8_t* buf, size_t len);

}  // namespace quarvel::pdf::crypt
