/*
 * Checks passwords against the values of an Encrypt dictionary and, once one is accepted, derives
 * object keys and runs the cipher. SetPassword tries the text as user and then as owner password;
 * each check takes an MD5 and RC4 path or a 256-bit AES path and leaves the file key in
 * FEncryptionKey. SetPassword copies the accepted key to FIndObjEncKey, which ObjectKey builds on,
 * so ObjectKey returns nothing before a successful SetPassword. Decrypt and Encrypt take their key
 * from the caller and do not consult that state.
 */
#include "pdf/syntax/crypt.h"

#include <algorithm>

#include "pdf/syntax/crypt_cipher.h"
#include "pdf/syntax/crypt_keys.h"
#include "pdf/syntax/crypt_password.h"
#include "pdf/syntax/crypt_primitives.h"

namespace quarvel::pdf {
namespace {

// Sizes the 256-bit AES checks read: U and O hold a 32-byte hash and two
// 8-byte salts, UE and OE a 32-byte key, Perms one block.
constexpr size_t kSaltedHashBytes = 48;
constexpr size_t kWrappedKeyBytes = 32;
constexpr size_t kPermsBytes = 16;

// With a zero vector, CBC over a single block equals plain ECB, so one helper serves both the
// two-block UE and OE and the one-block Perms.
constexpr char kZeroIV[16] = {};

std::string DecryptWrapped(std::string_view key, std::string_view wrapped, size_t bytes) {
  return crypt::AESDecryptCBC(key, std::string_view(kZeroIV, 16), wrapped.substr(0, bytes));
}

}  // namespace

// O and FileID are stored as views, so the result is usable only while the strings behind them
// stay unchanged.
crypt::TKeyParams TPDFSecurityHandler::KeyParams() const {
  crypt::TKeyParams params;
  params.R = FEncryption.R;
  params.KeyBytes = KeyBytes();
  // Only a 40-bit key of revision 2 skips the extra rounds: revision 3 with Length 40 still has a
  // 5-byte key but iterates.
  params.Iterate = FEncryptionStrength != esStd || FEncryption.R >= 3;
  params.O = FEncryption.O;
  // PermKey keeps the P that was read from the dictionary; FEncryption.P may be replaced by
  // TakePermsAES256.
  params.P = PermKey;
  params.FileID = FFileID;
  params.EncryptMetadata = FEncryption.EncryptMetadata;
  return params;
}

bool TPDFSecurityHandler::CheckUserPassword(std::u16string_view password) {
  // Cleared before any test, so a failed check leaves no key from an earlier password behind.
  FEncryptionKey.clear();
  if (!FDictionaryPresent) {
    return password.empty();
  }
  // Reached when a dictionary exists but the constructor did not support its combination of
  // values; no password can succeed then.
  if (FEncrypted != peEncrypted) {
    return false;
  }
  if (FEncryption.Algorithm == eaAES256) {
    return CheckUserPasswordAES256(crypt::PasswordToUTF8(password));
  }
  return CheckUserPasswordBytes(crypt::PasswordToAnsi(password));
}

bool TPDFSecurityHandler::CheckOwnerPassword(std::u16string_view password) {
  FEncryptionKey.clear();
  if (!FDictionaryPresent) {
    return password.empty();
  }
  if (FEncrypted != peEncrypted) {
    return false;
  }
  if (FEncryption.Algorithm == eaAES256) {
    return CheckOwnerPasswordAES256(crypt::PasswordToUTF8(password));
  }
  // O hides the user password under a key made from the owner password. A wrong owner password
  // merely yields other bytes, which then fail the comparison with U.
  const crypt::TKeyParams params = KeyParams();
  const std::string padded = crypt::PadPassword(crypt::PasswordToAnsi(password));
  // From a 32-byte O the recovered password is already 32 bytes long, so the padding step inside
  // the user check leaves it as it is.
  return CheckUserPasswordBytes(crypt::RecoverUserPassword(params, padded));
}

bool TPDFSecurityHandler::CheckUserPasswordBytes(const std::string& password) {
  const crypt::TKeyParams params = KeyParams();
  const std::string key = crypt::ComputeFileKey(params, crypt::PadPassword(password));
  const std::string userKey = crypt::ComputeU(params, key);
  // 40-bit revision 2 stores all 32 bytes of U; later ones only 16 that
  // count, the rest being arbitrary.
  const size_t compared = params.Iterate ? 16 : 32;
  const std::string_view u = FEncryption.U;
  // The size test comes first, so a U that is too short is refused instead of matching on fewer
  // bytes.
  if (u.size() < compared || u.substr(0, compared) != std::string_view(userKey).substr(0, compared)) {
    return false;
  }
  FEncryptionKey = key;
  return true;
}

bool TPDFSecurityHandler::CheckUserPasswordAES256(const std::string& password) {
  const std::string_view u = FEncryption.U;
  // All sizes are checked up front because the fixed offsets below rely on them: hash at 0 to 31,
  // validation salt at 32 to 39, key salt at 40 to 47.
  if (u.size() < kSaltedHashBytes || FEncryption.UE.size() < kWrappedKeyBytes ||
      FEncryption.Perms.size() < kPermsBytes) {
    return false;
  }
  const int32_t r = FEncryption.R;
  if (crypt::HashAES256(r, password, u.substr(32, 8), {}) != u.substr(0, 32)) {
    return false;
  }
  // The same password hashed with the second salt gives the key that unwraps UE; the stored hash
  // itself reveals only whether the password matches.
  const std::string k = crypt::HashAES256(r, password, u.substr(40, 8), {});
  FEncryptionKey = DecryptWrapped(k, FEncryption.UE, kWrappedKeyBytes);
  TakePermsAES256();
  return true;
}

bool TPDFSecurityHandler::CheckOwnerPasswordAES256(const std::string& password) {
  const std::string_view o = FEncryption.O;
  // Owner hashes also cover the first 48 bytes of U, so the same cut of U must go into both hash
  // calls below.
  const std::string_view u = std::string_view(FEncryption.U).substr(0, kSaltedHashBytes);
  if (o.size() < kSaltedHashBytes || u.size() < kSaltedHashBytes ||
      FEncryption.OE.size() < kWrappedKeyBytes || FEncryption.Perms.size() < kPermsBytes) {
    return false;
  }
  const int32_t r = FEncryption.R;
  if (crypt::HashAES256(r, password, o.substr(32, 8), u) != o.substr(0, 32)) {
    return false;
  }
  const std::string k = crypt::HashAES256(r, password, o.substr(40, 8), u);
  FEncryptionKey = DecryptWrapped(k, FEncryption.OE, kWrappedKeyBytes);
  TakePermsAES256();
  return true;
}

// Perms holds P again, encrypted under the file key, followed by the
// marker "adb" at offset 9; a marked copy overrides the dictionary's P.
void TPDFSecurityHandler::TakePermsAES256() {
  // Needs FEncryptionKey already set, which is why both AES checks call this last.
  const std::string perms = DecryptWrapped(FEncryptionKey, FEncryption.Perms, kPermsBytes);
  if (perms.size() == kPermsBytes && perms.find("adb") == 9) {
    int32_t p = 0;
    // P is stored low byte first, so the loop starts at the highest byte: FC FF FF FF becomes
    // 0xFFFFFFFC, which is -4.
    for (int i = 3; i >= 0; --i) {
      p = int32_t(uint32_t(p) << 8 | uint8_t(perms[i]));
    }
    FEncryption.P = p;
  }
}

TPDFPasswordKind TPDFSecurityHandler::SetPassword(std::u16string_view password) {
  TPDFPasswordKind kind = pkNone;
  std::string key;
  // Each check clears FEncryptionKey, so the user's key is saved here and survives a failed owner
  // check. When both succeed, owner wins.
  if (CheckUserPassword(password)) {
    kind = pkUser;
    key = FEncryptionKey;
  }
  // The empty password does not make a 256-bit AES file's user into its
  // owner; it is still the owner password of a file whose owner password
  // is empty and whose user password is not, which every reader opens.
  const bool ownerAllowed = !(password.empty() && FEncryption.Algorithm == eaAES256 && kind == pkUser);
  if (ownerAllowed && CheckOwnerPassword(password)) {
    kind = pkOwner;
    key = FEncryptionKey;
  }
  FEncryptionKey = key;
  FIndObjEncKey = key;
  FAccepted = kind;
  return kind;
}

bool TPDFSecurityHandler::CanDecrypt() const {
  // The state is tested as well because a file without an Encrypt dictionary also accepts the
  // empty password.
  return FEncrypted == peEncrypted && FAccepted != pkNone;
}

std::string TPDFSecurityHandler::ObjectKey(uint32_t objNum, uint32_t generation) const {
  // The Encrypt dictionary's own object gets no key, since its strings are needed before any key
  // exists. A DictionaryObjNum of 0 excludes no object.
  if (!CanDecrypt() ||
      (FEncryption.DictionaryObjNum != 0 && objNum == uint32_t(FEncryption.DictionaryObjNum))) {
    return std::string();
  }
  if (FEncryption.Algorithm == eaAES256) {
    return FIndObjEncKey;
  }
  // The hash input is the file key, three bytes of object number and two of generation, low byte
  // first: object 10, generation 0 adds 0A 00 00 00 00. AES-128 adds four more bytes, so its
  // object keys differ from RC4 ones.
  std::string input = FIndObjEncKey;
  input += char(objNum & 0xFF);
  input += char((objNum >> 8) & 0xFF);
  input += char((objNum >> 16) & 0xFF);
  input += char(generation & 0xFF);
  input += char((generation >> 8) & 0xFF);
  if (FEncryptionStrength == esAES128Bit) {
    input += "sAlT";
  }
  // The key grows by 5 bytes up to the 16 that MD5 yields: a 5-byte file key gives 10 bytes, a
  // 16-byte one stays at 16.
  return crypt::MD5(input).substr(0, std::min<size_t>(FIndObjEncKey.size() + 5, 16));
}

bool TPDFSecurityHandler::IsExemptStream(std::string_view type) const {
  // When only embedded files are encrypted, the type alone decides and EncryptMetadata plays no
  // part.
  if (ObjectsInClear()) return type != "EmbeddedFile";
  return type == "XRef" || (type == "Metadata" && !FEncryption.EncryptMetadata);
}

std::string TPDFSecurityHandler::Decrypt(std::string_view key, std::string_view data) const {
  return crypt::DecryptData(FEncryption.Algorithm, key, data);
}

std::string TPDFSecurityHandler::Encrypt(std::string_view key, std::string_view data) const {
  TAESInitVector iv{};
  // A fresh vector for each call keeps equal data from giving equal AES output. RC4 has no vector,
  // so the zeros stay unused.
  if (FEncryption.Algorithm != eaRC4) {
    crypt::RandomBytes(iv.data(), iv.size());
  }
  return crypt::EncryptData(FEncryption.Algorithm, key, data, iv);
}

std::string TPDFSecurityHandler::Encrypt(std::string_view key, std::string_view data,
                                         const TAESInitVector& iv) const {
  return crypt::EncryptData(FEncryption.Algorithm, key, data, iv);
}

}  // namespace quarvel::pdf
