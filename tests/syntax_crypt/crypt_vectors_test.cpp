// Files encrypted by qpdf (see make_vectors.py): every supported revision
// opens with its user and its owner password, and their strings and streams
// decrypt to the known plaintext and encrypt back to the same bytes.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/syntax_crypt/crypt_test_util.h"

namespace quarvel::pdf::test {
namespace {

// Runs the security handler against files made by another program, so that a mistake shared by its
// own encryption and decryption cannot hide. Each case builds a handler from a vector's
// dictionary, opens it with a password, derives a key per object and compares the stored bytes
// with the known plaintext in both directions. A password has to be accepted before ObjectKey
// gives a usable key. Further tests cover password truncation, the units of the key length and the
// streams left unencrypted.
struct VectorCase {
  const char* Name;
  const QpdfVector* Vector;
  std::u16string UserPassword;
  std::u16string OwnerPassword;
  TPDFEncryptionStrength Strength;
};

void PrintTo(const VectorCase& c, std::ostream* os) { *os << c.Name; }

// The user password is empty where a file opens without asking. The long passwords are there for
// the truncation limits, one as a user and one as an owner password.
const VectorCase kCases[] = {
    {"Rc4Bits40", &kRc4Bits40, u"", u"owner", esStd},
    {"Rc4Bits128", &kRc4Bits128, kLongRc4Password, u"owner", es128Bit},
    {"Rc4V4ClearMetadata", &kRc4V4ClearMetadata, u"", u"owner", es128Bit},
    {"Aes128", &kAes128, u"", u"owner", esAES128Bit},
    {"Aes256R5", &kAes256R5, u"p\u00e4ssw\u00f6rd", u"owner", esAES256Bit},
    {"Aes256R6", &kAes256R6, u"", kLongAesPassword, esAES256BitAcroX},
};

class QpdfVectorTest : public ::testing::TestWithParam<VectorCase> {};

TEST_P(QpdfVectorTest, UserAndOwnerPasswordsOpenWithTheSameKey) {
  const VectorCase& c = GetParam();
  TPDFSecurityHandler handler(DictOf(*c.Vector));
  ASSERT_EQ(handler.GetEncrypted(), peEncrypted);
  EXPECT_EQ(handler.EncryptionStrength(), c.Strength);

  // A wrong password comes first, to show that the handler holds no key until one is accepted.
  EXPECT_EQ(handler.SetPassword(u"wrong"), pkNone);
  EXPECT_FALSE(handler.CanDecrypt());
  EXPECT_EQ(handler.ObjectKey(c.Vector->TitleObjNum, 0), "");

  ASSERT_EQ(handler.SetPassword(c.UserPassword), pkUser);
  const std::string userKey = handler.IndObjEncKey();
  EXPECT_FALSE(userKey.empty());

  ASSERT_EQ(handler.SetPassword(c.OwnerPassword), pkOwner);
  // Both passwords must lead to the one file key; a different key here would mean the owner path
  // accepted the password but recovered the wrong value.
  EXPECT_EQ(handler.IndObjEncKey(), userKey);
  EXPECT_TRUE(handler.CanDecrypt());
  // The Encrypt dictionary's own strings are stored unencrypted, so its object number gets no key
  // even after a password is accepted.
  EXPECT_EQ(handler.ObjectKey(c.Vector->EncryptObjNum, 0), "");
}

TEST_P(QpdfVectorTest, StringAndStreamDecryptAndEncryptBack) {
  const VectorCase& c = GetParam();
  TPDFSecurityHandler handler(DictOf(*c.Vector));
  ASSERT_EQ(handler.SetPassword(c.UserPassword), pkUser);
  const bool aes = handler.Encryption().Algorithm != eaRC4;

  const struct {
    uint32_t ObjNum;
    std::string Stored;
    std::string Plain;
  } items[] = {
      {c.Vector->TitleObjNum, FromHex(c.Vector->Title), kTitle},
      {c.Vector->StreamObjNum, FromHex(c.Vector->Stream), kContent},
  };
  for (const auto& item : items) {
    const std::string key = handler.ObjectKey(item.ObjNum, 0);
    EXPECT_EQ(handler.Decrypt(key, item.Stored), item.Plain);

    // AES data starts with its 16-byte vector. Encrypting with that same vector makes the output
    // repeatable, so it can be compared with the stored bytes. RC4 uses no vector, and the zeros
    // go unused.
    TAESInitVector iv{};
    if (aes) {
      std::copy_n(item.Stored.begin(), 16, iv.begin());
    }
    EXPECT_EQ(handler.Encrypt(key, item.Plain, iv), item.Stored);

    const std::string fresh = handler.Encrypt(key, item.Plain);
    EXPECT_EQ(handler.Decrypt(key, fresh), item.Plain);
    if (aes) {
      // Key and plaintext are the same in both calls, so only the leading vectors can differ. RC4
      // is left out because its output would be identical.
      EXPECT_NE(fresh.substr(0, 16), handler.Encrypt(key, item.Plain).substr(0, 16))
          << "every encryption takes a fresh vector";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, QpdfVectorTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(QpdfVectors, PasswordsAreCutBeforeUse) {
  // RC4: 32 bytes count. 256-bit AES: 127 bytes count.
  const std::u16string rc4(kLongRc4Password);
  TPDFSecurityHandler rc4Handler(DictOf(kRc4Bits128));
  EXPECT_EQ(rc4Handler.SetPassword(rc4.substr(0, 32)), pkUser);
  EXPECT_EQ(rc4Handler.SetPassword(rc4.substr(0, 32) + u"anything"), pkUser);
  // One character short fails because a padding byte takes the place of the missing 32nd byte.
  EXPECT_EQ(rc4Handler.SetPassword(rc4.substr(0, 31)), pkNone);

  const std::u16string aes(kLongAesPassword);  // 127 characters
  TPDFSecurityHandler aesHandler(DictOf(kAes256R6));
  EXPECT_EQ(aesHandler.SetPassword(aes + u"and 73 more characters make 200 in all."), pkOwner);
  EXPECT_EQ(aesHandler.SetPassword(aes.substr(0, 126)), pkNone);
}

TEST(QpdfVectors, CryptFilterLengthInBitsOrBytes) {
  // Producers write the filter's Length as 16 (bytes) or 128 (bits).
  for (int32_t length : {16, 128}) {
    TPDFEncryptDictData dict = DictOf(kRc4V4ClearMetadata);
    // Both spellings must end as 128 bits: 16 is taken as bytes and multiplied by 8, while 128 is
    // kept.
    dict.CF["StdCF"].Length = length;
    TPDFSecurityHandler handler(dict);
    EXPECT_EQ(handler.Encryption().Length, 128);
    EXPECT_EQ(handler.SetPassword(u"owner"), pkOwner) << length;
  }
}

TEST(QpdfVectors, MetadataStaysClearOnlyWhenTheDictionarySaysSo) {
  TPDFSecurityHandler clear(DictOf(kRc4V4ClearMetadata));
  TPDFSecurityHandler encrypted(DictOf(kAes128));
  EXPECT_TRUE(clear.IsExemptStream("Metadata"));
  EXPECT_FALSE(encrypted.IsExemptStream("Metadata"));
  // Cross-reference streams stay readable in any encrypted file, because they are needed before
  // decryption can start. Object streams get no such exemption, as they are encrypted as a whole.
  EXPECT_TRUE(encrypted.IsExemptStream("XRef"));
  EXPECT_FALSE(encrypted.IsExemptStream("ObjStm"));
}

}  // namespace
}  // namespace quarvel::pdf::test
