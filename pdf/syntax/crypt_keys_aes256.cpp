#include "pdf/syntax/crypt_keys.h"
#include "pdf/syntax/crypt_primitives.h"

namespace quarvel::pdf::crypt {

std::string HashAES256(int32_t R, std::string_view password, std::string_view salt,
                       std::string_view udata) {
  std::string input(password);
  input.append(salt);
  input.append(udata);
  std::string k = SHA256(input);
  if (R != 6) {
    return k;
  }
  // Each round encrypts 64 copies of password + K + udata under the first
  // half of K and hashes the result with the function the ciphertext picks.
  // Rounds are counted from 1; from round 64 on, the loop stops once the
  // last byte of E is at most the round number less 32, so by round 287.
  std::string block;
  for (int round = 1;; ++round) {
    block.assign(password);
    block.append(k);
    block.append(udata);
    std::string k1;
    k1.reserve(block.size() * 64);
    for (int i = 0; i < 64; ++i) {
      k1.append(block);
    }
    const std::string e = AESEncryptCBC(std::string_view(k).substr(0, 16),
                                        std::string_view(k).substr(16, 16), k1);
    // The first 16 bytes as a big-endian number modulo 3: 256 is 1 modulo
    // 3, so that is the sum of the bytes modulo 3.
    unsigned sum = 0;
    for (size_t i = 0; i < 16; ++i) {
      sum += uint8_t(e[i]);
    }
    switch (sum % 3) {
      case 0: k = SHA256(e); break;
      case 1: k = SHA384(e); break;
      default: k = SHA512(e); break;
    }
    if (round >= 64 && int(uint8_t(e.back())) <= round - 32) {
      break;
    }
  }
  return k.substr(0, 32);
}

}  // namespace quarvel::pdf::crypt
