// TSmartPDFInfo: the encryption state of a file opened for direct access
// and the security handler that decrypts and encrypts its objects.
#pragma once

#include <cstdint>
#include <memory>

#include "base/bytes.h"
#include "pdf/syntax/crypt.h"

namespace quarvel::pdf {

class TPDFObject;
class TPDFStructure;
class TSmartPDFReader;

enum TSmartPDFEncrypted {
  spDecrypted,          // no encryption dictionary, or decrypted in memory
  spEncrypted,          // a version the handler knows, or one no password opens
  spUnknownEncryption,  // an encryption dictionary without a version
};

class TSmartPDFInfo {
 public:
  // Reads the Encrypt dictionary through the reader's trailers. The file
  // identifier is the first ID string only when ID is a direct array.
  explicit TSmartPDFInfo(TSmartPDFReader& reader);
  ~TSmartPDFInfo();
  TSmartPDFInfo(const TSmartPDFInfo&) = delete;
  TSmartPDFInfo& operator=(const TSmartPDFInfo&) = delete;

  TSmartPDFEncrypted State() const { return FState; }
  const TBytes& FileID() const { return FFileID; }

  // The password is the user or the owner password.
  bool CheckPassword(TWideView password);
  // Only embedded files are encrypted: the file reads without a password.
  bool ObjectsInClear() const { return FHandler != nullptr && FHandler->ObjectsInClear(); }
  // A password was accepted and objects can be decrypted.
  bool CanDecrypt() const { return FHandler != nullptr && FHandler->CanDecrypt(); }
  // Takes the password for the object keys; the reader's object streams
  // are decrypted from then on.
  void SetPassword(TWideView password);

  // The object's strings and stream data decrypted in place with the key of
  // object objNum genNum.
  void DecryptObject(TPDFObject* obj, int32_t objNum, int32_t genNum) const;
  // A string's bytes encrypted with that key.
  TBytes EncryptString(int32_t objNum, int32_t genNum, TBytesView bytes) const;
  // An encrypted copy of obj in scratch.
  TPDFObject* EncryptedCopy(const TPDFObject* obj, int32_t objNum, int32_t genNum, TPDFStructure& scratch) const;

  // The document was decrypted as a whole: nothing is encrypted any more
  // when it is written. Object streams read later are still decrypted.
  void MarkDecryptedInMemory() { FState = spDecrypted; }

 private:
  TSmartPDFReader& FReader;
  TSmartPDFEncrypted FState = spDecrypted;
  TBytes FFileID;
  std::unique_ptr<TPDFSecurityHandler> FHandler;
};

}  // namespace quarvel::pdf
