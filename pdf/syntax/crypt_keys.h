// Key derivation of the standard security handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::pdf::crypt {

// Inputs of the RC4 / 128-bit AES derivations (revisions 2 to 4).
struct TKeyParams {
  int32_t R = 0;
  size_t KeyBytes = 5;    // n: 5 to 16
  bool Iterate = false;   // the 50 extra MD5 rounds of 128-bit strength
  std::string_view O;     // the dictionary's O
  int32_t P = 0;
  std::string_view FileID;
  bool EncryptMetadata = true;
};

// The file key from a padded 32-byte password.
std::string ComputeFileKey(const TKeyParams& params, std::string_view paddedPassword);

// The U value that the file key produces (32 bytes).
std::string ComputeU(const TKeyParams& params, std::string_view fileKey);

// The user password hidden in O, given a padded owner password.
std::string RecoverUserPassword(const TKeyParams& params, std::string_view paddedOwnerPassword);

// The hash of revisions 5 (SHA-256) and 6 (the iterated hash) over
// password + salt + udata, 32 bytes. The password is at most 127 bytes.
std::string HashAES256(int32_t R, std::string_view password, std::string_view salt,
                       std::string_view udata);

}  // namespace quarvel::pdf::crypt
