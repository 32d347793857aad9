// The standard security handler: password checks, file and object keys, and
// RC4 / AES encryption of the strings and stream data of PDF objects.
//
// The handler works on plain values. A caller copies the entries of the
// trailer's Encrypt dictionary into TPDFEncryptDictData, builds a
// TPDFSecurityHandler from it, offers a password with SetPassword, and then,
// for each indirect object, asks ObjectKey(number, generation) once and runs
// every string and every stream's data of that object through Decrypt (on
// load) or Encrypt (on save) with that key. An empty key means the object
// is stored in the clear (the Encrypt dictionary itself, or no password was
// accepted) and is left as it is. Streams for which IsExemptStream answers
// true keep their data as stored.
//
// Byte strings are std::string (a counted sequence of 8-bit bytes);
// passwords are wide text (UTF-16). Nothing here throws for bad input:
// malformed values make a password check fail or decrypt to what could be
// recovered.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::pdf {

namespace crypt {
struct TKeyParams;
}

// Encryption state of a document.
enum TPDFEncrypted {
  peDecrypted = 0,          // no Encrypt dictionary
  peEncrypted = 1,          // a supported standard security handler
  peUnknownEncryption = 2,  // some other handler, version or crypt filter
};

enum TPDFEncryptionAlgorithm { eaRC4, eaAES128, eaAES256 };

// esStd: 40-bit RC4; esVariable: RC4 keys of 41 to 127 bits; es128Bit:
// 128-bit RC4; esAES256Bit: revision 5; esAES256BitAcroX: revision 6.
enum TPDFEncryptionStrength {
  esStd,
  es128Bit,
  esAES128Bit,
  esAES256Bit,
  esVariable,
  esAES256BitAcroX,
};

// The CFM entry of a crypt filter dictionary.
enum TPDFCryptMethod { cmNone, cmV2, cmAESV2, cmAESV3, cmUnknown };

// Maps a CFM name ("None", "V2", "AESV2", "AESV3") to its method; a missing
// CFM is "None", any other name cmUnknown.
TPDFCryptMethod CryptMethodFromName(std::string_view name);

// One entry of the CF dictionary.
struct TPDFCryptFilterData {
  TPDFCryptMethod CFM = cmNone;
  std::optional<int32_t> Length;  // the filter's Length entry as written
};

// The values of an Encrypt dictionary, copied as they are by the caller.
// Numbers are read as integers (P keeps the low 32 bits of the rounded
// value, so 4294967292 is -4). Entries of the wrong type are left at their
// defaults.
struct TPDFEncryptDictData {
  bool DictionaryPresent = true;  // false: the trailer has no Encrypt entry
  int32_t DictionaryObjNum = 0;   // object number of the dictionary, or 0
  std::string Filter;             // a name
  int32_t V = 0;
  int32_t R = 0;
  int32_t Length = 40;
  int32_t P = 0;
  std::string O, U, OE, UE, Perms;
  bool EncryptMetadata = true;
  std::string StmF, StrF, EFF;                    // names, empty when absent
  std::map<std::string, TPDFCryptFilterData> CF;  // the dictionaries in CF
  std::string FileID;  // first element of the trailer's ID, empty if none
};

// The parameters accepted from the dictionary. V and R stay 0 unless a
// supported combination was found.
struct TPDFEncryption {
  int32_t DictionaryObjNum = 0;
  int32_t V = 0;
  int32_t R = 0;
  int32_t Length = 0;  // key length in bits
  std::string O, U, OE, UE, Perms;
  int32_t P = 0;
  bool EncryptMetadata = true;
  TPDFEncryptionAlgorithm Algorithm = eaRC4;
};

// Which password SetPassword accepted.
enum TPDFPasswordKind { pkNone, pkUser, pkOwner };

using TAESInitVector = std::array<uint8_t, 16>;

class TPDFSecurityHandler {
 public:
  explicit TPDFSecurityHandler(const TPDFEncryptDictData& dict);

  TPDFEncrypted GetEncrypted() const { return FEncrypted; }
  const TPDFEncryption& Encryption() const { return FEncryption; }
  TPDFEncryptionStrength EncryptionStrength() const { return FEncryptionStrength; }

  // Each check leaves in EncryptionKey() the file key it found, or empty
  // when it fails; both fail when GetEncrypted() is not peEncrypted.
  // Without an Encrypt dictionary both accept exactly the empty password.
  // A 256-bit AES check also takes P from Perms into Encryption().P when
  // Perms carries its marker.
  bool CheckUserPassword(std::u16string_view password);
  bool CheckOwnerPassword(std::u16string_view password);

  // Runs the user check, then the owner check (for a 256-bit AES file the
  // empty password is the owner password only when it is not also the
  // user password), and keeps the key of the last that succeeded as
  // IndObjEncKey(). Answers the strongest match.
  TPDFPasswordKind SetPassword(std::u16string_view password);

  // A password was accepted for a supported encryption.
  bool CanDecrypt() const;

  // Strings and streams are stored in the clear (StmF and StrF are
  // Identity) and only embedded files are encrypted, through the filter
  // EFF names, whose method the password checks follow. Such a file reads
  // without any password; only its embedded files need one.
  bool ObjectsInClear() const { return FEncrypted == peEncrypted && FObjectsInClear; }

  // Whether strings are encrypted (not when objects are in the clear).
  bool EncryptsStrings() const { return !ObjectsInClear(); }

  const std::string& EncryptionKey() const { return FEncryptionKey; }
  const std::string& IndObjEncKey() const { return FIndObjEncKey; }

  // The key for the strings and streams of one indirect object, derived
  // from IndObjEncKey(). Empty for the Encrypt dictionary's own object and
  // while no password is accepted.
  std::string ObjectKey(uint32_t objNum, uint32_t generation) const;

  // Stream types whose data is stored in the clear: XRef, Metadata when
  // the dictionary says EncryptMetadata false, and every type but
  // EmbeddedFile when objects are in the clear.
  bool IsExemptStream(std::string_view type) const;

  // Decrypts a string's bytes or a stream's data under an object key. An
  // empty key gives the data back unchanged. AES data is a 16-byte
  // initialisation vector followed by whole blocks: less than a vector and
  // one block decrypts to empty; a trailing partial block is dropped; the
  // padding is removed when it is well formed and otherwise the decrypted
  // bytes are kept; a key of other than 16 or 32 bytes decrypts to empty.
  std::string Decrypt(std::string_view key, std::string_view data) const;

  // The reverse, for saving. AES takes a fresh random initialisation vector
  // from the operating system, or the one given (which RC4 ignores).
  std::string Encrypt(std::string_view key, std::string_view data) const;
  std::string Encrypt(std::string_view key, std::string_view data,
                      const TAESInitVector& iv) const;

 private:
  bool CheckUserPasswordBytes(const std::string& password);
  bool CheckUserPasswordAES256(const std::string& password);
  bool CheckOwnerPasswordAES256(const std::string& password);
  void TakePermsAES256();
  size_t KeyBytes() const;
  crypt::TKeyParams KeyParams() const;

  TPDFEncryption FEncryption;
  TPDFEncrypted FEncrypted = peUnknownEncryption;
  TPDFEncryptionStrength FEncryptionStrength = esStd;
  std::string FFileID;
  bool FDictionaryPresent = true;
  bool FObjectsInClear = false;
  TPDFPasswordKind FAccepted = pkNone;
  std::string FEncryptionKey;
  std::string FIndObjEncKey;
  int32_t PermKey = 0;  // the P that enters the key derivation
};

}  // namespace quarvel::pdf
