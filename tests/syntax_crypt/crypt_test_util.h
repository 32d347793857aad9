#pragma once

#include <string>

#include "pdf/syntax/crypt.h"
#include "tests/syntax_crypt/qpdf_vectors.h"

namespace quarvel::pdf::test {

inline std::string FromHex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += char(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return out;
}

// The dictionary values a caller would copy out of the vector's file.
inline TPDFEncryptDictData DictOf(const QpdfVector& v) {
  TPDFEncryptDictData d;
  d.DictionaryObjNum = int32_t(v.EncryptObjNum);
  d.Filter = "Standard";
  d.V = v.V;
  d.R = v.R;
  d.Length = v.Length;
  d.P = v.P;
  d.O = FromHex(v.O);
  d.U = FromHex(v.U);
  d.OE = FromHex(v.OE);
  d.UE = FromHex(v.UE);
  d.Perms = FromHex(v.Perms);
  d.EncryptMetadata = v.EncryptMetadata;
  if (*v.CFM) {
    d.StmF = d.StrF = "StdCF";
    d.CF["StdCF"] = {CryptMethodFromName(v.CFM), v.CFLength};
  }
  d.FileID = FromHex(v.FileID);
  return d;
}

}  // namespace quarvel::pdf::test
