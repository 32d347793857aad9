#pragma once

#include <string>

#include "pdf/syntax/crypt.h"
#include "tests/common/pdf_builder.h"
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

// A one-page file that encrypts only its embedded files: StmF and StrF are
// Identity and EFF names an AES-256 filter (the values of kAes256R5: user
// password 'pässwörd', owner 'owner'). Object 5 is an EmbeddedFile stream
// whose data is the attachment encrypted; object 6 is the Encrypt
// dictionary; the Info Title is "Pages 1".
inline std::string EmbeddedFilesOnlyPdf(const std::string& attachment) {
  const QpdfVector& v = kAes256R5;
  TPDFEncryptDictData dict = DictOf(v);
  dict.StmF = dict.StrF = "Identity";
  dict.EFF = "StdCF";
  TPDFSecurityHandler handler(dict);
  handler.SetPassword(u"owner");
  const std::string sealed = handler.Encrypt(handler.ObjectKey(5, 0), attachment);

  PdfBuilder b = FlatDocument(1);
  b.Stream(5, "/Type /EmbeddedFile", sealed);
  b.Obj(6, "<</Filter /Standard /V 5 /R 5 /Length 256 /P -4 /O <" + std::string(v.O) + "> /U <" + v.U + "> /OE <" +
               v.OE + "> /UE <" + v.UE + "> /Perms <" + v.Perms +
               "> /CF <</StdCF <</AuthEvent /EFOpen /CFM /AESV3 /Length 32>>>> /StmF /Identity /StrF /Identity "
               "/EFF /StdCF>>");
  return b.WithTable(FlatTrailer(1) + " /Encrypt 6 0 R /ID [<" + v.FileID + "> <" + v.FileID + ">]");
}

}  // namespace quarvel::pdf::test
