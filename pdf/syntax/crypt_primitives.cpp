/*
 * Wraps Nettle's hashes, RC4 and AES-CBC as functions from byte strings to a new byte string. The
 * hashes share Digest and both AES directions share RunCBC. Each call builds its own context, so
 * nothing carries over from one call to the next.
 */
#include "pdf/syntax/crypt_primitives.h"

#include <nettle/aes.h>
#include <nettle/arcfour.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>
#include <nettle/nettle-meta.h>
#include <nettle/sha2.h>

#include <algorithm>

namespace quarvel::pdf::crypt {
namespace {

const uint8_t* Bytes(std::string_view s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

// Writes go straight into the string's storage, so it must already have its full size.
uint8_t* Bytes(std::string& s) { return reinterpret_cast<uint8_t*>(s.data()); }

std::string Digest(const nettle_hash& hash, std::string_view data) {
  // Large enough for every context used here; sha512 has the largest.
  alignas(16) uint8_t ctx[sizeof(sha512_ctx) > sizeof(md5_ctx) ? sizeof(sha512_ctx)
                                                               : sizeof(md5_ctx)];
  // The descriptor's functions take an untyped context, so the buffer must suit whichever hash is
  // passed, in alignment as well as in size.
  hash.init(ctx);
  hash.update(ctx, data.size(), Bytes(data));
  std::string out(hash.digest_size, '\0');
  hash.digest(ctx, out.size(), Bytes(out));
  return out;
}

// Runs CBC over the whole blocks of data with a 128- or 256-bit key.
std::string RunCBC(bool encrypt, std::string_view key, std::string_view iv,
                   std::string_view data) {
  // Rounds down to whole blocks: 35 bytes are processed as 32.
  const size_t len = data.size() / AES_BLOCK_SIZE * AES_BLOCK_SIZE;
  if (len == 0 || iv.size() != AES_BLOCK_SIZE) {
    return std::string();
  }
  std::string out(len, '\0');
  // Nettle updates the vector in place while chaining, so it works on a copy and the caller's view
  // stays untouched.
  uint8_t chain[AES_BLOCK_SIZE];
  std::copy(iv.begin(), iv.end(), chain);
  if (key.size() == AES128_KEY_SIZE) {
    aes128_ctx ctx;
    if (encrypt) {
      aes128_set_encrypt_key(&ctx, Bytes(key));
      // The cast hides the context type from the compiler: the context, the key setup and the
      // block function must all be of the same key size.
      cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes128_encrypt),
                  AES_BLOCK_SIZE, chain, len, Bytes(out), Bytes(data));
    } else {
      // AES decryption uses a different key schedule from encryption, so the setup call must match
      // the direction.
      aes128_set_decrypt_key(&ctx, Bytes(key));
      cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes128_decrypt),
                  AES_BLOCK_SIZE, chain, len, Bytes(out), Bytes(data));
    }
  } else if (key.size() == AES256_KEY_SIZE) {
    aes256_ctx ctx;
    if (encrypt) {
      aes256_set_encrypt_key(&ctx, Bytes(key));
      cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes256_encrypt),
                  AES_BLOCK_SIZE, chain, len, Bytes(out), Bytes(data));
    } else {
      aes256_set_decrypt_key(&ctx, Bytes(key));
      cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(aes256_decrypt),
                  AES_BLOCK_SIZE, chain, len, Bytes(out), Bytes(data));
    }
  } else {
    // A key of any other size gives an empty string, the same result as data without a whole
    // block.
    return std::string();
  }
  return out;
}

}  // namespace

// The descriptor also fixes the result's length: 16, 32, 48 and 64 bytes for these four.
std::string MD5(std::string_view data) { return Digest(nettle_md5, data); }
std::string SHA256(std::string_view data) { return Digest(nettle_sha256, data); }
std::string SHA384(std::string_view data) { return Digest(nettle_sha384, data); }
std::string SHA512(std::string_view data) { return Digest(nettle_sha512, data); }

// The same call encrypts and decrypts, since RC4 only XORs a key stream onto the data.
std::string RC4(std::string_view key, std::string_view data) {
  if (key.empty() || data.empty()) {
    return std::string(data);
  }
  std::string out(data.size(), '\0');
  arcfour_ctx ctx;
  // Nettle accepts at most 256 key bytes, hence the limit; the empty key has been handled above
  // because its key setup needs at least one.
  arcfour_set_key(&ctx, std::min<size_t>(key.size(), ARCFOUR_MAX_KEY_SIZE), Bytes(key));
  arcfour_crypt(&ctx, data.size(), Bytes(out), Bytes(data));
  return out;
}

std::string AESEncryptCBC(std::string_view key, std::string_view iv, std::string_view data) {
  return RunCBC(true, key, iv, data);
}

// Padding is left in the result, so a caller that expects some has to remove it.
std::string AESDecryptCBC(std::string_view key, std::string_view iv, std::string_view data) {
  return RunCBC(false, key, iv, data);
}

}  // namespace quarvel::pdf::crypt
