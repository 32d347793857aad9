#include "pdf/syntax/crypt_cipher.h"

#include "pdf/syntax/crypt_primitives.h"

namespace quarvel::pdf::crypt {
namespace {

constexpr size_t kBlock = 16;

bool IsAESKey(std::string_view key) { return key.size() == 16 || key.size() == 32; }

// Removes well-formed padding: a last byte v from 1 to 16 repeated v times.
// Anything else is damage, and the decrypted bytes are kept as they are so
// that what could be recovered is not thrown away.
void RemovePadding(std::string& plain) {
  if (plain.empty()) {
    return;
  }
  const size_t v = uint8_t(plain.back());
  if (v == 0 || v > kBlock || v > plain.size()) {
    return;
  }
  for (size_t i = plain.size() - v; i < plain.size(); ++i) {
    if (uint8_t(plain[i]) != v) {
      return;
    }
  }
  plain.resize(plain.size() - v);
}

}  // namespace

std::string DecryptData(TPDFEncryptionAlgorithm algorithm, std::string_view key,
                        std::string_view data) {
  if (key.empty()) {
    return std::string(data);
  }
  if (algorithm == eaRC4) {
    return RC4(key, data);
  }
  if (!IsAESKey(key) || data.size() < 2 * kBlock) {
    return std::string();
  }
  // A trailing partial block cannot be decrypted; the whole blocks before
  // it still can.
  std::string plain = AESDecryptCBC(key, data.substr(0, kBlock), data.substr(kBlock));
  RemovePadding(plain);
  return plain;
}

std::string EncryptData(TPDFEncryptionAlgorithm algorithm, std::string_view key,
                        std::string_view data, const TAESInitVector& iv) {
  if (key.empty()) {
    return std::string(data);
  }
  if (algorithm == eaRC4) {
    return RC4(key, data);
  }
  if (!IsAESKey(key)) {
    return std::string();
  }
  std::string padded(data);
  padded.append(kBlock - data.size() % kBlock, char(kBlock - data.size() % kBlock));
  const std::string_view ivBytes(reinterpret_cast<const char*>(iv.data()), iv.size());
  std::string out(ivBytes);
  out.append(AESEncryptCBC(key, ivBytes, padded));
  return out;
}

}  // namespace quarvel::pdf::crypt
