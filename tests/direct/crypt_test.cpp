// Encrypted files: a rewritten file keeps its encryption and the first ID
// string, new entries are encrypted with their object's key; a file
// without an ID is decrypted and written in the clear.
#include <gtest/gtest.h>

#include "pdf/syntax/crypt.h"
#include "pdf/syntax/crypt_primitives.h"
#include "tests/direct/direct_test_util.h"
#include "tests/syntax_crypt/crypt_test_util.h"

namespace quarvel::pdf {
namespace {

namespace fs = std::filesystem;
using test::TScratchDir;
using test::Wide;

// Makes small encrypted PDFs, opens them with right and wrong passwords, changes the Producer
// entry, saves, and examines the result both through a fresh TSmartPDFLink and as raw bytes or
// qpdf output. Edits and saves go through TSmartPDFFiles: Open gives a link, Find turns it into
// the object to inspect, and SetInformation must come before SaveAsFile for the change to reach
// the file. The inputs come from qpdf, from TNoIDFile, which computes its encryption entries by
// hand, or from a shared helper. The saves share one fixed modification date, so it does not vary
// with the clock.
TSmartSaveOptions Dated() {
  TSmartSaveOptions options;
  options.ModDate = "D:20240131174502+01'00'";
  return options;
}

// An ID value that is not an array gives null, which IDString checks before it takes an item.
const TPDFArray* TrailerID(const TSmartPDFLink& link) {
  return PDFCast<TPDFArray>(link.Reader()->TrailerDict()->FindValueByKeyName("ID"));
}

// The raw bytes of one ID string. "-" stands for a missing array or an item that is no string;
// being one byte long, it cannot pass the tests for 16 bytes.
std::string IDString(const TSmartPDFLink& link, int index) {
  const TPDFArray* id = TrailerID(link);
  const auto* str = PDFCast<TPDFString>(id != nullptr ? id->GetItem(index) : nullptr);
  return str != nullptr ? str->AsString() : "-";
}

TEST(DirectCrypt, ARewrittenFileKeepsItsEncryption) {
  if (!test::HaveTool("qpdf")) GTEST_SKIP() << "qpdf is not installed";
  struct TCase {
    const char* Name;
    // Placed between the owner password and the file names. The first "--" ends the encryption
    // options, so what follows it is an ordinary qpdf option.
    std::string Arguments;
    // Whether the information dictionary is expected inside an object stream, where its strings
    // have no encryption of their own and the stream is encrypted as a whole.
    bool InfoInObjectStream;
  };
  const TCase cases[] = {
      {"aes-128", "128 --use-aes=y --", false},
      {"aes-256", "256 --", false},
      {"aes-128, object streams", "128 --use-aes=y -- --object-streams=generate", true},
      {"aes-256, object streams", "256 -- --object-streams=generate", true},
  };
  TScratchDir dir;
  const fs::path plain = dir.Write("plain.pdf", test::SimplePdf("3").Build());
  const fs::path encrypted = dir.Path() / "encrypted.pdf";
  const fs::path out = dir.Path() / "out.pdf";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The user password is empty and the owner password is "owner", so the file opens with u""
    // below but not with "wrong".
    const auto made = test::Run("qpdf --encrypt '' owner " + c.Arguments + " " + test::Quote(plain) + " " +
                                test::Quote(encrypted));
    ASSERT_EQ(made.Status, 0) << made.Output;
    EXPECT_FALSE(TSmartPDFLink(encrypted, true, u"wrong").Okay());
    EXPECT_EQ(TSmartPDFLink(encrypted, true, u"wrong").OpenProblem(), opBadPassword);
    EXPECT_TRUE(TSmartPDFLink(encrypted, true, u"owner").Okay());

    TSmartPDFFiles files;
    const auto opened = files.Open(Wide(encrypted.string()), u"", false);
    ASSERT_NE(opened.Link, nullptr);
    const TSmartPDFLink& in = *files.Find(opened.Link);
    // Both IDs are copied out before the save, so nothing the save does to the open link can
    // change what the new file is compared with.
    const std::string firstID = IDString(in, 0);
    const std::string secondID = IDString(in, 1);
    // The number is asked from the document, as qpdf may renumber the objects when it writes the
    // file.
    EXPECT_EQ(in.Reader()->IsCompact(in.Document()->InfoRef().ObjNum), c.InfoInObjectStream);
    EXPECT_EQ(files.GetPageCount(opened.Link), 3);
    files.SetInformation(opened.Link, u"Producer", u"Orvanta");
    ASSERT_EQ(files.SaveAsFile(opened.Link, Wide(out.string()), Dated()).Result, 1);

    TSmartPDFLink saved(out, true, u"");
    ASSERT_TRUE(saved.Okay());
    EXPECT_EQ(saved.Info()->State(), spEncrypted);
    // With the 128-bit encryption the first ID string is hashed into the file key, so a changed
    // one would make the kept encryption unreadable. The second string marks this writing of the
    // file and has to change.
    EXPECT_EQ(IDString(saved, 0), firstID);
    EXPECT_NE(IDString(saved, 1), secondID);
    const int32_t info = saved.Document()->InfoRef().ObjNum;
    // qpdf decrypts the strings it shows. A new Producer encrypted with the wrong object key would
    // come out as garbage, and Title shows that an entry nobody touched survives as well.
    const auto shown = test::Run("qpdf --password= --show-object=" + std::to_string(info) + " " + test::Quote(out));
    EXPECT_NE(shown.Output.find("/Producer (Orvanta)"), std::string::npos) << shown.Output;
    EXPECT_NE(shown.Output.find("/Title (Old Title)"), std::string::npos) << shown.Output;
    const auto check = test::Run("qpdf --password= --check " + test::Quote(out));
    EXPECT_EQ(check.Status, 0) << check.Output;
  }
}

// A 40-bit file (revision 2) without an ID, user password "user".
class TNoIDFile {
 public:
  TNoIDFile() {
    // The length is given because the bytes include a zero: without it the string would end after
    // nine of the 32 bytes.
    static const std::string kPadding(
        "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
        "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A",
        32);
    // Fills or cuts a password to 32 bytes: "user" is followed by the first 28 padding bytes, and
    // an empty password would give the padding itself.
    auto pad = [](const std::string& password) { return (password + kPadding).substr(0, 32); };
    TPDFEncryptDictData data;
    data.Filter = "Standard";
    data.V = 1;
    data.R = 2;
    data.P = -4;
    // Five bytes of the digest make the 40-bit key. O is the padded user password encrypted under
    // a key from the owner password.
    data.O = crypt::RC4(crypt::MD5(pad("owner")).substr(0, 5), pad("user"));
    // The four bytes are P, lowest byte first: -4 is 0xFFFFFFFC. The first ID string would be
    // hashed after them, but this file has none, so the hash ends here.
    const std::string fileKey = crypt::MD5(pad("user") + data.O + std::string("\xFC\xFF\xFF\xFF", 4)).substr(0, 5);
    data.U = crypt::RC4(fileKey, kPadding);
    FHandler = std::make_unique<TPDFSecurityHandler>(data);
    // Checks the values computed above against the handler, and gives it the password before
    // Encrypt asks it for object keys.
    EXPECT_EQ(FHandler->SetPassword(u"user"), pkUser);
    FEncryptDict = "<< /Filter /Standard /V 1 /R 2 /P -4 /O " + Hex(data.O) + " /U " + Hex(data.U) + " >>";
  }

  std::string Build() const {
    test::TTestPdf pdf = test::SimplePdf();
    // Replaces the whole dictionary of SimplePdf. Its plain Author string would otherwise be
    // decrypted on reading and turn into garbage.
    pdf.Objects[3] = "<< /Title " + Hex(Encrypt(3, "Secret Title")) + " >>";
    const std::string content = Encrypt(4, "hello stream");
    pdf.Objects[4] = "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
    // The encryption dictionary stays in the clear, since a reader needs its O and U before it has
    // any key.
    pdf.Objects[5] = FEncryptDict;
    pdf.Trailer += " /Encrypt 5 0 R";
    return pdf.Build();
  }

 private:
  // The key depends on the object number, so objNum must be the number the text is stored under.
  // Generation 0 is what TTestPdf writes for its objects.
  std::string Encrypt(int objNum, const std::string& text) const {
    return FHandler->Encrypt(FHandler->ObjectKey(objNum, 0), text);
  }
  static std::string Hex(const std::string& bytes) {
    std::string out = "<";
    char digits[3];
    for (const char c : bytes) {
      // Without the cast a byte such as 0xBF could be a negative char, printed as FFFFFFBF and cut
      // to "FF" by the small buffer.
      std::snprintf(digits, sizeof digits, "%02X", static_cast<uint8_t>(c));
      out += digits;
    }
    return out + ">";
  }

  std::unique_ptr<TPDFSecurityHandler> FHandler;
  std::string FEncryptDict;
};

TEST(DirectCrypt, WithoutAnIDTheFileIsWrittenInTheClear) {
  TScratchDir dir;
  const fs::path file = dir.Write("noid.pdf", TNoIDFile().Build());
  EXPECT_EQ(TSmartPDFLink(file, true, u"").OpenProblem(), opBadPassword);

  TSmartPDFFiles files;
  const auto opened = files.Open(Wide(file.string()), u"user", false);
  ASSERT_NE(opened.Link, nullptr);
  const TSmartPDFLink& link = *files.Find(opened.Link);
  EXPECT_EQ(link.Info()->State(), spDecrypted);
  const auto* title = PDFCast<TPDFString>(link.Document()->InfoDict()->FindValueByKeyName("Title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->AsString(), "Secret Title");
  files.SetInformation(opened.Link, u"Producer", u"Orvanta");
  // Saves over the file that is still open, so the bytes read next are those of the rewritten
  // file.
  ASSERT_EQ(files.SaveAsFile(opened.Link, Wide(file.string()), Dated()).Result, 1);

  const std::string bytes = test::ReadFile(file);
  EXPECT_EQ(bytes.find("/Encrypt"), std::string::npos);
  EXPECT_NE(bytes.find("stream\nhello stream\nendstream"), std::string::npos);
  TSmartPDFLink saved(file, true, u"");
  ASSERT_TRUE(saved.Okay());
  // A file with no encryption at all reports the same state as one decrypted on opening.
  EXPECT_EQ(saved.Info()->State(), spDecrypted);
  const TPDFDictionary* info = saved.Document()->InfoDict();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->StringValue("Title"), "Secret Title");
  EXPECT_EQ(info->StringValue("Producer"), "Orvanta");
  EXPECT_EQ(IDString(saved, 0).size(), 16u);
  EXPECT_EQ(IDString(saved, 1).size(), 16u);
  EXPECT_NE(IDString(saved, 0), IDString(saved, 1));
  if (test::HaveTool("qpdf")) {
    const auto check = test::Run("qpdf --check " + test::Quote(file));
    EXPECT_EQ(check.Status, 0) << check.Output;
  }
}

// A file whose only encrypted parts are embedded files opens without a
// password, and a rewrite leaves its strings in the clear.
TEST(DirectCrypt, OnlyEmbeddedFilesEncrypted) {
  TScratchDir dir;
  const fs::path file = dir.Write("eff.pdf", test::EmbeddedFilesOnlyPdf("attached words"));
  // The user and the owner password must both lead to the same result; the second pass overwrites
  // out.pdf.
  for (const char16_t* password : {u"", u"owner"}) {
    TSmartPDFFiles files;
    const auto opened = files.Open(Wide(file.string()), password, false);
    ASSERT_NE(opened.Link, nullptr);
    EXPECT_EQ(files.GetPageCount(opened.Link), 1);
    EXPECT_EQ(files.Find(opened.Link)->Info()->State(), spEncrypted);
    files.SetInformation(opened.Link, u"Producer", u"Orvanta");
    const fs::path out = dir.Path() / "out.pdf";
    ASSERT_EQ(files.SaveAsFile(opened.Link, Wide(out.string()), Dated()).Result, 1);
    const std::string bytes = test::ReadFile(out);
    // The raw bytes tell what is encrypted: Producer is readable as written, while the
    // attachment's words must not appear.
    EXPECT_NE(bytes.find("(Orvanta)"), std::string::npos);
    EXPECT_NE(bytes.find("/Encrypt 6 0 R"), std::string::npos);
    EXPECT_EQ(bytes.find("attached words"), std::string::npos);
  }
}

}  // namespace
}  // namespace quarvel::pdf
