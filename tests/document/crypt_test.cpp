// Encrypted documents made with qpdf: opened with the empty password, kept
// encrypted when saved (from encrypted copies), and readable by qpdf again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "pdf/syntax/filters.h"
#include "tests/document/document_test_util.h"
#include "tests/syntax_crypt/crypt_test_util.h"

namespace quarvel::pdf {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

const char kContent[] = "BT /F1 12 Tf 72 700 Td (secret words) Tj ET";

class Encrypted : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Shell("qpdf --version")) GTEST_SKIP() << "qpdf is not installed";
    FFolder = fs::path(::testing::TempDir()) / ("quarvel_crypt_" + std::to_string(::getpid()));
    fs::remove_all(FFolder);
    fs::create_directories(FFolder);
    test::PdfBuilder b = test::FlatDocument(2);
    b.Stream(6, "", kContent);
    std::ofstream(FFolder / "plain.pdf", std::ios::binary)
        << b.WithTable(test::FlatTrailer(2)).replace(b.Offset(3) + 8, 29, "<</Type/Page/Contents 6 0 R>>");
  }
  void TearDown() override { fs::remove_all(FFolder); }

  fs::path Encrypt(const std::string& name, const std::string& args, const std::string& options = "") {
    const fs::path out = FFolder / name;
    EXPECT_TRUE(Shell("qpdf --allow-weak-crypto " + options + " --encrypt " + args + " -- " +
                      (FFolder / "plain.pdf").string() + " " + out.string()));
    return out;
  }

  fs::path FFolder;
};

TEST_F(Encrypted, OpenWithEmptyPasswordAndSaveEncrypted) {
  const struct {
    const char* name;
    const char* args;
    const char* options;
  } cases[] = {
      {"rc4_40", "'' owner 40", ""},
      {"rc4_128", "'' owner 128", ""},
      {"aes_128", "'' owner 128 --use-aes=y", "--object-streams=generate"},
      {"aes_256", "'' owner 256", "--object-streams=generate"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path source = Encrypt(std::string(c.name) + ".pdf", c.args, c.options);
    TPDFDocument d;
    ASSERT_EQ(d.LoadFromFile(source), kLoadOK);
    EXPECT_EQ(d.GetEncrypted(), peEncrypted);
    EXPECT_TRUE(d.UserPasswordBlank());
    EXPECT_EQ(d.GetPageCount(), 2);
    EXPECT_EQ(d.GetInfo("Title"), u"Pages 2");
    auto* content = PDFCast<TPDFStream>(d.Resolve(d.PageTree().PageContent().front()->IndObjNum()));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->GetDecodedStream(), kContent);
    // Dropped, the data is read from the file and decrypted again.
    EXPECT_GT(d.ReleaseReadData(), 0);
    EXPECT_TRUE(content->DataDropped());
    EXPECT_EQ(content->GetDecodedStream(), kContent);
    EXPECT_FALSE(content->GetChanged());

    const fs::path saved = FFolder / (std::string(c.name) + "_saved.pdf");
    ASSERT_TRUE(d.SaveToFile(saved));
    // The document in memory is still readable after the save.
    EXPECT_EQ(d.GetInfo("Title"), u"Pages 2");
    EXPECT_EQ(content->GetDecodedStream(), kContent);
    const std::string text = ReadFile(saved);
    EXPECT_NE(text.find("/Encrypt"), std::string::npos);
    EXPECT_EQ(text.find("Pages 2"), std::string::npos);
    EXPECT_EQ(text.find("secret words"), std::string::npos);
    EXPECT_TRUE(Shell("qpdf --password= --check " + saved.string()));
    const fs::path clear = FFolder / (std::string(c.name) + "_clear.pdf");
    ASSERT_TRUE(Shell("qpdf --password= --decrypt --object-streams=disable --stream-data=uncompress " + saved.string() +
                    " " + clear.string()));
    const std::string decrypted = ReadFile(clear);
    EXPECT_NE(decrypted.find("(Pages 2)"), std::string::npos);
    EXPECT_NE(decrypted.find("secret words"), std::string::npos);

    TPDFDocument again;
    ASSERT_EQ(again.LoadFromFile(saved), kLoadOK);
    EXPECT_EQ(again.GetEncrypted(), peEncrypted);
    EXPECT_EQ(again.GetInfo("Title"), u"Pages 2");
  }
}

TEST_F(Encrypted, UserPasswordIsRequired) {
  const fs::path source = Encrypt("user.pdf", "user owner 256");
  TPDFDocument d;
  EXPECT_EQ(d.LoadFromFile(source), kLoadBadPassword);
  EXPECT_EQ(d.GetPageCount(), 0);
  EXPECT_EQ(d.LoadFromFile(source, u"wrong"), kLoadBadPassword);
  ASSERT_EQ(d.LoadFromFile(source, u"user"), kLoadOK);
  EXPECT_TRUE(d.IsUserPassword());
  ASSERT_EQ(d.LoadFromFile(source, u"owner"), kLoadOK);
  EXPECT_TRUE(d.IsOwnerPassword());
  EXPECT_EQ(d.GetInfo("Title"), u"Pages 2");
}

// A 256-bit file whose owner password is empty opens without a password
// (as its owner); one whose user password is empty too stays a user's.
TEST_F(Encrypted, EmptyOwnerPasswordOpensAes256) {
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromFile(Encrypt("empty_owner.pdf", "user '' 256 --allow-insecure")), kLoadOK);
  EXPECT_TRUE(d.IsOwnerPassword());
  EXPECT_FALSE(d.UserPasswordBlank());
  EXPECT_EQ(d.GetPageCount(), 2);
  EXPECT_EQ(d.GetInfo("Title"), u"Pages 2");
  ASSERT_EQ(d.LoadFromFile(Encrypt("both_empty.pdf", "'' '' 256 --allow-insecure")), kLoadOK);
  EXPECT_TRUE(d.IsUserPassword());
  EXPECT_FALSE(d.IsOwnerPassword());
}

TEST_F(Encrypted, WithoutIDTheDocumentIsDecryptedAtLoad) {
  // 256-bit keys do not depend on the ID, so the file stays readable when
  // its ID is renamed away (same length, offsets unchanged).
  std::string file = ReadFile(Encrypt("noid.pdf", "'' owner 256", "--object-streams=disable"));
  const size_t id = file.rfind("/ID [");
  ASSERT_NE(id, std::string::npos);
  file.replace(id, 3, "/XX");
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(file), kLoadOK);
  EXPECT_EQ(d.GetEncrypted(), peDecrypted);
  EXPECT_EQ(d.GetTrailer()->FindValueByKeyName("Encrypt"), nullptr);
  EXPECT_EQ(d.GetID()->GetCount(), 2);
  EXPECT_EQ(d.GetInfo("Title"), u"Pages 2");
  // Decrypted at load, the data stays in memory: the file's bytes would
  // need the handler that is gone.
  auto* content = PDFCast<TPDFStream>(d.Resolve(d.PageTree().PageContent().front()->IndObjNum()));
  ASSERT_NE(content, nullptr);
  d.ReleaseReadData();
  EXPECT_FALSE(content->DataDropped());
  EXPECT_EQ(content->GetDecodedStream(), kContent);
  const fs::path saved = FFolder / "noid_saved.pdf";
  ASSERT_TRUE(d.SaveToFile(saved));
  const std::string text = ReadFile(saved);
  EXPECT_EQ(text.find("/Encrypt"), std::string::npos);
  EXPECT_TRUE(Shell("qpdf --check " + saved.string()));
  TPDFDocument again;
  ASSERT_EQ(again.LoadFromString(text), kLoadOK);
  EXPECT_EQ(again.GetEncrypted(), peDecrypted);
  EXPECT_EQ(again.GetInfo("Title"), u"Pages 2");
}

// A file that encrypts only its embedded files: its pages and strings are
// in the clear; the attachment's data is encrypted.
class EmbeddedFilesOnly : public ::testing::Test {
 protected:
  static constexpr char kAttachment[] = "attached words";

  void SetUp() override { FFile = test::EmbeddedFilesOnlyPdf(kAttachment); }

  std::string StoredAttachment(TPDFDocument& d) {
    auto* stream = PDFCast<TPDFStream>(d.Resolve(5));
    return stream != nullptr ? std::string(stream->GetStream()) : std::string();
  }

  std::string FFile;
};

TEST(EmbeddedFilesOnlyHandler, FollowsTheEmbeddedFileFilter) {
  TPDFEncryptDictData dict = test::DictOf(test::kAes256R5);
  dict.StmF = dict.StrF = "Identity";
  dict.EFF = "StdCF";
  TPDFSecurityHandler handler(dict);
  EXPECT_TRUE(handler.ObjectsInClear());
  EXPECT_FALSE(handler.EncryptsStrings());
  EXPECT_EQ(handler.EncryptionStrength(), esAES256Bit);
  EXPECT_TRUE(handler.IsExemptStream("XObject"));
  EXPECT_TRUE(handler.IsExemptStream(""));
  EXPECT_FALSE(handler.IsExemptStream("EmbeddedFile"));
  EXPECT_EQ(handler.SetPassword(u""), pkNone);
  EXPECT_EQ(handler.SetPassword(u"owner"), pkOwner);
  // Without EFF, or with an EFF that names no filter, nothing opens it.
  for (const char* eff : {"", "Identity", "Missing"}) {
    dict.EFF = eff;
    EXPECT_FALSE(TPDFSecurityHandler(dict).ObjectsInClear()) << eff;
    EXPECT_EQ(TPDFSecurityHandler(dict).GetEncrypted(), peUnknownEncryption) << eff;
  }
}

TEST_F(EmbeddedFilesOnly, ReadsWithoutPasswordAndKeepsTheAttachmentSealed) {
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(FFile), kLoadOK);
  EXPECT_EQ(d.GetEncrypted(), peEncrypted);
  EXPECT_EQ(d.GetPageCount(), 1);
  EXPECT_EQ(d.GetInfo("Title"), u"Pages 1");
  const std::string sealed = StoredAttachment(d);
  EXPECT_NE(sealed, kAttachment);

  // Saved without a password: the Encrypt dictionary and the sealed data
  // stay, the rest stays in the clear, and the password still opens the
  // attachment of the saved file.
  const std::string saved = test::SavedText(d);
  EXPECT_NE(saved.find("/Encrypt 6 0 R"), std::string::npos);
  EXPECT_NE(saved.find("(Pages 1)"), std::string::npos);
  TPDFDocument again;
  ASSERT_EQ(again.LoadFromString(saved, u"owner"), kLoadOK);
  EXPECT_TRUE(again.IsOwnerPassword());
  EXPECT_EQ(StoredAttachment(again), kAttachment);
}

TEST_F(EmbeddedFilesOnly, PasswordOpensOnlyTheAttachment) {
  for (const char16_t* password : {u"owner", u"p\u00e4ssw\u00f6rd"}) {
    TPDFDocument d;
    ASSERT_EQ(d.LoadFromString(FFile, password), kLoadOK);
    EXPECT_EQ(d.GetInfo("Title"), u"Pages 1");
    EXPECT_EQ(StoredAttachment(d), kAttachment);
    // Saved with the password's key: only the attachment is encrypted again.
    const std::string saved = test::SavedText(d);
    EXPECT_NE(saved.find("(Pages 1)"), std::string::npos);
    EXPECT_EQ(saved.find(kAttachment), std::string::npos);
    TPDFDocument again;
    ASSERT_EQ(again.LoadFromString(saved, password), kLoadOK);
    EXPECT_EQ(StoredAttachment(again), kAttachment);
  }
  // A wrong password is no worse than none.
  TPDFDocument wrong;
  EXPECT_EQ(wrong.LoadFromString(FFile, u"wrong"), kLoadOK);
  EXPECT_EQ(wrong.GetPageCount(), 1);
}

}  // namespace
}  // namespace quarvel::pdf
