/*
 * Derives the RC4 and 128-bit AES file key from a padded password, the U value that confirms it,
 * and the user password held in O. ComputeU needs the result of ComputeFileKey; when starting from
 * an owner password, RecoverUserPassword comes before both.
 */
#include "pdf/syntax/crypt_keys.h"

#include "pdf/syntax/crypt_password.h"
#include "pdf/syntax/crypt_primitives.h"

namespace quarvel::pdf::crypt {
namespace {

// O and U of these revisions are 32 bytes; longer values are padded by
// their writer and only their first 32 bytes count.
constexpr size_t kOUBytes = 32;

std::string XorKey(std::string_view key, uint8_t value) {
  std::string out(key);
  for (char& c : out) {
    c = char(uint8_t(c) ^ value);
  }
  return out;
}

}  // namespace

std::string ComputeFileKey(const TKeyParams& params, std::string_view paddedPassword) {
  std::string input(paddedPassword);
  input.append(params.O.substr(0, kOUBytes));
  const uint32_t p = uint32_t(params.P);
  // P goes in low byte first: -4 adds FC FF FF FF.
  for (int shift = 0; shift < 32; shift += 8) {
    input += char((p >> shift) & 0xFF);
  }
  input.append(params.FileID);
  if (!params.EncryptMetadata) {
    input.append(4, '\xFF');
  }
  std::string digest = MD5(input);
  if (params.Iterate) {
    for (int i = 0; i < 50; ++i) {
      // Only the first KeyBytes bytes are hashed again, whereas RecoverUserPassword feeds back the
      // whole digest.
      digest = MD5(std::string_view(digest).substr(0, params.KeyBytes));
    }
  }
  return digest.substr(0, params.KeyBytes);
}

std::string ComputeU(const TKeyParams& params, std::string_view fileKey) {
  if (!params.Iterate) {
    return RC4(fileKey, kPasswordPadding);
  }
  std::string x = RC4(fileKey, MD5(std::string(kPasswordPadding) + std::string(params.FileID)));
  // The call above is the pass for 0, where the XOR changes nothing, so there are 20 passes in
  // all.
  for (uint8_t i = 1; i <= 19; ++i) {
    x = RC4(XorKey(fileKey, i), x);
  }
  // Fills the 16 bytes up to the 32 of a stored U; the password check compares only the first 16.
  x.append(16, '\0');
  return x;
}

std::string RecoverUserPassword(const TKeyParams& params, std::string_view paddedOwnerPassword) {
  std::string digest = MD5(paddedOwnerPassword);
  if (params.Iterate) {
    for (int i = 0; i < 50; ++i) {
      digest = MD5(digest);
    }
  }
  const std::string key = digest.substr(0, params.KeyBytes);
  const std::string_view o = params.O.substr(0, kOUBytes);
  if (params.R == 2) {
    return RC4(key, o);
  }
  std::string x(o);
  // RC4 is its own inverse, so running the same 20 keys again removes the passes that built O.
  for (int i = 19; i >= 0; --i) {
    x = RC4(XorKey(key, uint8_t(i)), x);
  }
  return x;
}

}  // namespace quarvel::pdf::crypt
