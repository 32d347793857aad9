// The document's side of the standard security handler: reading the
// Encrypt dictionary into the handler's plain values, decrypting a parsed
// object in place, and making encrypted copies for saving.
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "base/diagnostics.h"
#include "pdf/syntax/crypt.h"

namespace quarvel::pdf {

class TPDFDictionary;
class TPDFObject;
class TPDFStructure;

// The values of the trailer's Encrypt entry (a dictionary or a reference to
// one) and of the first ID string. DictionaryPresent is false when there is
// no such dictionary.
TPDFEncryptDictData ReadEncryptDict(const TPDFDictionary& trailer);

// Decrypts every string and (unless its type is exempt) every stream's data
// of obj, the value of indirect object objNum genNum. An object the handler
// gives no key for is left alone.
// Data that decrypts to nothing, and nesting past the limit, are reported
// to sink (may be null).
void DecryptObject(const TPDFSecurityHandler& handler, int32_t objNum, int32_t genNum, TPDFObject* obj,
                   diag::TDiagnostics* sink = nullptr);

// The data of a stream of objNum genNum with dictionary dict, read again
// from the file: decrypted as DecryptObject decrypted it the first time.
TBytes DecryptStreamData(const TPDFSecurityHandler& handler, int32_t objNum, int32_t genNum,
                         const TPDFDictionary& dict, TBytes data);

// A copy of obj in scratch with its strings and stream data encrypted for
// objNum genNum; obj itself is not touched. Without a key the copy is
// plain.
TPDFObject* EncryptedCopy(const TPDFSecurityHandler& handler, int32_t objNum, int32_t genNum,
                          const TPDFObject* obj, TPDFStructure& scratch);

}  // namespace quarvel::pdf
