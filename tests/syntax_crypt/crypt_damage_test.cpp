// Encrypt dictionaries and encrypted data that are damaged or unsupported:
// the handler answers with a refusal or with what it could recover, and
// never reads past the values it was given (checked under the sanitizers).
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace std::string_literals;

#include "tests/syntax_crypt/crypt_test_util.h"

namespace quarvel::pdf::test {
namespace {

// Damages known-good encryption dictionaries and AES data one detail at a time and pins down what
// the security handler still accepts. A dictionary case copies a vector's values, applies its
// change, builds a handler and then tries the empty password and the owner password on that same
// handler, in that order. The data tests skip passwords and pass a key straight to Encrypt and
// Decrypt, so only block and padding handling is exercised. An unsupported dictionary shows in the
// handler's state, while damaged values show only when a password is refused.
struct DictCase {
  const char* Name;
  const QpdfVector* Vector;
  std::function<void(TPDFEncryptDictData&)> Change;
  TPDFEncrypted State;
  TPDFPasswordKind EmptyPassword;  // what the empty password opens
  TPDFPasswordKind Owner;          // what the vector's owner password opens
};

// GoogleTest calls this to show the parameter in failure messages; without it the struct would be
// printed as raw bytes.
void PrintTo(const DictCase& c, std::ostream* os) { *os << c.Name; }

// Tells vectors apart by address, so cases must point at the shared vector objects and not at
// copies. The strings are static because the function returns references to them.
const std::u16string& OwnerOf(const QpdfVector* v) {
  static const std::u16string owner = u"owner";
  static const std::u16string longOwner = kLongAesPassword;
  return v == &kAes256R6 ? longOwner : owner;
}

// In the 256-bit rows each password has its own wrapped copy of the file key: a short UE stops
// only the user password and a short OE only the owner password. A short U stops both, because the
// owner check also hashes U, while a short O leaves the user password working. Bytes appended to O
// are ignored.
const DictCase kDictCases[] = {
    {"NotStandard", &kAes128, [](auto& d) { d.Filter = "PublicKey"; },
     peUnknownEncryption, pkNone, pkNone},
    {"UnknownVersion", &kRc4Bits128, [](auto& d) { d.V = 3; }, peUnknownEncryption, pkNone,
     pkNone},
    {"IdentityStrings", &kAes128, [](auto& d) { d.StrF = "Identity"; }, peUnknownEncryption,
     pkNone, pkNone},
    {"NoStdCF", &kAes128, [](auto& d) { d.CF.clear(); }, peUnknownEncryption, pkNone, pkNone},
    {"AesV2ForRevision6", &kAes256R6, [](auto& d) { d.CF["StdCF"].CFM = cmAESV2; },
     peUnknownEncryption, pkNone, pkNone},
    {"WrongFileID", &kAes128, [](auto& d) { d.FileID[0] ^= 1; }, peEncrypted, pkNone, pkNone},
    {"ShortURevision2", &kRc4Bits40, [](auto& d) { d.U.resize(31); }, peEncrypted, pkNone,
     pkNone},
    {"ShortURevision3", &kRc4Bits128, [](auto& d) { d.U.resize(15); }, peEncrypted, pkNone,
     pkNone},
    {"PaddedO", &kAes128, [](auto& d) { d.O.append(16, '\0'); }, peEncrypted, pkUser, pkOwner},
    {"ShortUE", &kAes256R6, [](auto& d) { d.UE.resize(31); }, peEncrypted, pkNone, pkOwner},
    {"ShortOE", &kAes256R6, [](auto& d) { d.OE.resize(31); }, peEncrypted, pkUser, pkNone},
    {"ShortPerms", &kAes256R6, [](auto& d) { d.Perms.resize(15); }, peEncrypted, pkNone,
     pkNone},
    {"ShortU", &kAes256R6, [](auto& d) { d.U.resize(47); }, peEncrypted, pkNone, pkNone},
    {"ShortO", &kAes256R6, [](auto& d) { d.O.resize(47); }, peEncrypted, pkUser, pkNone},
    {"EmptyStrings", &kAes256R5,
     [](auto& d) { d.O = d.U = d.OE = d.UE = d.Perms = ""; }, peEncrypted, pkNone, pkNone},
};

class DamagedDictionaryTest : public ::testing::TestWithParam<DictCase> {};

TEST_P(DamagedDictionaryTest, RefusesWithoutReadingPastValues) {
  const DictCase& c = GetParam();
  TPDFEncryptDictData dict = DictOf(*c.Vector);
  c.Change(dict);
  TPDFSecurityHandler handler(dict);
  EXPECT_EQ(handler.GetEncrypted(), c.State);
  EXPECT_EQ(handler.SetPassword(u""), c.EmptyPassword);
  EXPECT_EQ(handler.CanDecrypt(), c.EmptyPassword != pkNone);
  // Reuses the handler on purpose. In ShortOE the empty password has just opened the file, so the
  // refused owner password must also discard that key, which the ObjectKey check below confirms.
  EXPECT_EQ(handler.SetPassword(OwnerOf(c.Vector)), c.Owner);
  if (c.Owner == pkNone) {
    EXPECT_EQ(handler.ObjectKey(c.Vector->TitleObjNum, 0), "");
  }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Dictionaries, DamagedDictionaryTest, ::testing::ValuesIn(kDictCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(NoEncryptDictionary, OnlyTheEmptyPasswordAndNoKeys) {
  TPDFEncryptDictData dict;
  dict.DictionaryPresent = false;
  TPDFSecurityHandler handler(dict);
  EXPECT_EQ(handler.GetEncrypted(), peDecrypted);
  EXPECT_TRUE(handler.CheckUserPassword(u""));
  EXPECT_TRUE(handler.CheckOwnerPassword(u""));
  EXPECT_FALSE(handler.CheckUserPassword(u"x"));
  // Without a dictionary the empty password is accepted, yet there is no key to decrypt with, so
  // acceptance alone does not imply CanDecrypt.
  EXPECT_NE(handler.SetPassword(u""), pkNone);
  EXPECT_FALSE(handler.CanDecrypt());
  EXPECT_EQ(handler.ObjectKey(1, 0), "");
}

// AES data under a fixed key: a 16-byte vector, then the blocks.
class DamagedAESDataTest : public ::testing::TestWithParam<int> {};

TEST_P(DamagedAESDataTest, DecryptsWhatTheWholeBlocksHold) {
  const std::string key(size_t(GetParam()), 'k');
  // The handler's vector has to match the key size under test: AES-128 for 16 bytes, AES-256 for
  // 32.
  TPDFSecurityHandler handler(DictOf(GetParam() == 16 ? kAes128 : kAes256R6));
  TAESInitVector iv{};
  iv.fill(7);

  std::string plain40;
  for (int i = 0; i < 40; ++i) plain40 += char('A' + i % 26);
  // Padding fills the 40 bytes up to 48, and the vector in front makes 64. The cuts below rely on
  // this layout.
  const std::string stored = handler.Encrypt(key, plain40, iv);  // 16 + 48 bytes
  ASSERT_EQ(stored.size(), 64u);

  // Encrypting two blocks and dropping the padding block that follows
  // leaves data whose last block ends as the plaintext does.
  const auto unpadded = [&](const std::string& blocks) {
    return handler.Encrypt(key, blocks, iv).substr(0, 16 + blocks.size());
  };
  // With three more bytes this fills exactly two blocks, which unpadded needs for its cut to fall
  // on a block boundary.
  const std::string body(29, 'x');

  // Padding is removed only if the last byte is 1 to 16 and that many final bytes are equal;
  // otherwise the plaintext stays whole. The cut at 55 bytes leaves the vector, two whole blocks
  // and 7 bytes that are dropped. The second block ends in 'F', which is no padding length, so all
  // 32 bytes remain.
  const struct {
    const char* Name;
    std::string Data;
    std::string Plain;
  } cases[] = {
      {"empty", "", ""},
      {"part of a vector", stored.substr(0, 15), ""},
      {"vector only", stored.substr(0, 16), ""},
      {"vector and a partial block", stored.substr(0, 31), ""},
      {"trailing partial block", stored + "xyz", plain40},
      {"cut in the last block", stored.substr(0, 16 + 32 + 7), plain40.substr(0, 32)},
      {"last byte zero", unpadded(body + "ab\0"s), body + "ab\0"s},
      {"last byte above 16", unpadded(body + "ab\x11"), body + "ab\x11"},
      {"padding bytes differ", unpadded(body + "\x01\x02\x03"), body + "\x01\x02\x03"},
      {"valid padding", unpadded(body + "\x03\x03\x03"), body},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(handler.Decrypt(key, c.Data), c.Plain) << c.Name;
  }

  // Even 24, a valid AES key size in general, is refused, since the handler takes only 16 or 32
  // here. A wrong size gives empty output, unlike the empty key below, which passes data through.
  for (size_t badSize : {5, 24, 33}) {
    EXPECT_EQ(handler.Decrypt(std::string(badSize, 'k'), stored), "") << badSize;
    EXPECT_EQ(handler.Encrypt(std::string(badSize, 'k'), plain40), "") << badSize;
  }
  EXPECT_EQ(handler.Decrypt("", stored), stored) << "no key: stored in the clear";
}

INSTANTIATE_TEST_SUITE_P(KeySizes, DamagedAESDataTest, ::testing::Values(16, 32));

}  // namespace
}  // namespace quarvel::pdf::test
