// Reading the values of an Encrypt dictionary into the parameters of a
// supported combination of version, revision and crypt filter.
#include "pdf/syntax/crypt.h"

namespace quarvel::pdf {
namespace {

// The crypt filter that both strings and streams use, or none when they
// differ from StdCF or it is not a dictionary.
const TPDFCryptFilterData* StandardFilter(const TPDFEncryptDictData& dict) {
  if (dict.StmF != "StdCF" || dict.StrF != "StdCF") {
    return nullptr;
  }
  const auto it = dict.CF.find("StdCF");
  return it == dict.CF.end() ? nullptr : &it->second;
}

bool IsIdentityFilter(const std::string& name) { return name.empty() || name == "Identity"; }

// A file that leaves strings and streams in the clear (StmF and StrF
// Identity, or absent, which means Identity) and encrypts only embedded
// files through the filter EFF names: that filter, else none.
const TPDFCryptFilterData* EmbeddedFilesFilter(const TPDFEncryptDictData& dict) {
  if (!IsIdentityFilter(dict.StmF) || !IsIdentityFilter(dict.StrF) || IsIdentityFilter(dict.EFF)) {
    return nullptr;
  }
  const auto it = dict.CF.find(dict.EFF);
  return it == dict.CF.end() ? nullptr : &it->second;
}

// The filter whose method and key length the file key follows, and
// whether objects other than embedded files are stored in the clear.
const TPDFCryptFilterData* KeyFilter(const TPDFEncryptDictData& dict, bool& objectsInClear) {
  objectsInClear = false;
  if (const TPDFCryptFilterData* filter = StandardFilter(dict)) return filter;
  const TPDFCryptFilterData* filter = EmbeddedFilesFilter(dict);
  objectsInClear = filter != nullptr;
  return filter;
}

// A crypt filter's Length is written in bytes by most producers and in bits
// by some; values from 40 on can only be bits. A length that is not
// positive counts as absent.
int32_t FilterKeyBits(const TPDFCryptFilterData& filter, int32_t fallback) {
  if (!filter.Length || *filter.Length <= 0) {
    return fallback;
  }
  const int32_t length = *filter.Length;
  return length >= 40 ? length : length * 8;
}

}  // namespace

TPDFCryptMethod CryptMethodFromName(std::string_view name) {
  if (name.empty() || name == "None") return cmNone;
  if (name == "V2") return cmV2;
  if (name == "AESV2") return cmAESV2;
  if (name == "AESV3") return cmAESV3;
  return cmUnknown;
}

TPDFSecurityHandler::TPDFSecurityHandler(const TPDFEncryptDictData& dict)
    : FFileID(dict.FileID), FDictionaryPresent(dict.DictionaryPresent) {
  FEncryption.DictionaryObjNum = dict.DictionaryObjNum;
  if (!dict.DictionaryPresent) {
    FEncrypted = peDecrypted;
    return;
  }
  if (dict.Filter != "Standard") {
    return;
  }
  const int32_t v = dict.V;
  const int32_t r = dict.R;
  TPDFEncryption& e = FEncryption;
  if ((v == 1 || v == 2) && (r == 2 || r == 3)) {
    e.Length = (v == 2 || r == 3) ? dict.Length : 40;
    e.Algorithm = eaRC4;
  } else if (v == 4 && r == 4) {
    const TPDFCryptFilterData* filter = KeyFilter(dict, FObjectsInClear);
    if (filter && filter->CFM == cmAESV2) {
      e.Length = FilterKeyBits(*filter, 128);
      e.Algorithm = eaAES128;
    } else if (filter && filter->CFM == cmV2) {
      e.Length = FilterKeyBits(*filter, 40);
      e.Algorithm = eaRC4;
    } else {
      return;
    }
    e.EncryptMetadata = dict.EncryptMetadata;
  } else if (v == 5 && (r == 5 || r == 6)) {
    const TPDFCryptFilterData* filter = KeyFilter(dict, FObjectsInClear);
    if (!filter || filter->CFM != cmAESV3) {
      return;
    }
    e.Length = FilterKeyBits(*filter, 128);
    e.Algorithm = eaAES256;
    e.EncryptMetadata = dict.EncryptMetadata;
    e.OE = dict.OE;
    e.UE = dict.UE;
    e.Perms = dict.Perms;
  } else {
    return;
  }
  e.V = v;
  e.R = r;
  e.O = dict.O;
  e.U = dict.U;
  e.P = dict.P;
  PermKey = dict.P;
  FEncrypted = peEncrypted;

  if (e.Algorithm == eaAES256) {
    FEncryptionStrength = r == 5 ? esAES256Bit : esAES256BitAcroX;
  } else if (e.Algorithm == eaAES128) {
    FEncryptionStrength = esAES128Bit;
  } else if (e.Length == 40) {
    FEncryptionStrength = esStd;
  } else if (e.Length > 40 && e.Length < 128) {
    FEncryptionStrength = esVariable;
  } else {
    FEncryptionStrength = es128Bit;
  }
}

size_t TPDFSecurityHandler::KeyBytes() const {
  switch (FEncryptionStrength) {
    case esStd: return 5;
    case esVariable: return size_t(FEncryption.Length / 8);
    case esAES256Bit:
    case esAES256BitAcroX: return 32;
    default: return 16;
  }
}

}  // namespace quarvel::pdf
