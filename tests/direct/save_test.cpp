// The rewritten file: its exact layout, the information entries set on
// it, and saving that never destroys the file it replaces.
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "tests/common/unprivileged.h"
#include "tests/direct/direct_test_util.h"

namespace quarvel::pdf {
namespace {

namespace fs = std::filesystem;
using test::SimplePdf;
using test::TScratchDir;
using test::TTestPdf;
using test::Wide;

// A fixed date, so the tests can spell out the saved information dictionary byte for byte instead
// of matching the current time.
constexpr const char* kDate = "D:20240131174502+01'00'";

TSmartSaveOptions Dated(const std::string& date = kDate) {
  TSmartSaveOptions options;
  options.ModDate = date;
  return options;
}

// The text of an information entry of a saved file, "-" when absent.
std::string InfoEntry(const TSmartPDFLink& link, const char* key) {
  // A missing dictionary, a missing key and a value that is not a string all end as "-". Without a
  // dictionary PDFCast is handed null, so it has to accept that.
  const TPDFDictionary* info = link.Document()->InfoDict();
  const auto* value = PDFCast<TPDFString>(info != nullptr ? info->FindValueByKeyName(key) : nullptr);
  return value != nullptr ? value->AsString() : "-";
}

// Only exit status 0 passes, so a file that qpdf reads with mere warnings fails as well. The
// failure is recorded here together with qpdf's output, and callers may ignore the result.
bool QpdfChecks(const fs::path& file, const std::string& password = "") {
  const test::TCommandResult check = test::Run("qpdf --password=" + password + " --check " + test::Quote(file));
  EXPECT_EQ(check.Status, 0) << check.Output;
  return check.Status == 0;
}

TEST(DirectWriter, WritesTheExactLayout) {
  TPDFStringSink sink;
  TSmartPDFWriter writer(sink);
  writer.New("1.7");
  writer.AddObject(1, 0, "<<>>");
  // 70000 is above 65535, the largest generation number, and comes out as 65535 in both the
  // object's header and its table entry. The body already ends in a line feed and gets no second
  // one, unlike the "<<>>" of object 1.
  writer.AddObject(2, 70000, "(x)\n");
  // Number 3 is skipped on purpose: the table must still have an entry for it, which is then a
  // free one.
  writer.AddObject(4, 0, "null");
  TPDFStructure factory;
  TPDFDictionary* trailer = factory.NewDictionary();
  // Size is not set here; the writer adds it as the highest number plus one, 4 + 1 = 5.
  trailer->Add("Root", factory.NewIndirectRef(1, 0));
  writer.AddTrailer(*trailer);

  // The second line is a comment of four bytes above 127, which marks the file as binary for
  // programs that guess from its first bytes.
  const std::string head = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  const std::string one = "1 0 obj\n<<>>\nendobj\n";
  const std::string two = "2 65535 obj\n(x)\nendobj\n";
  const std::string four = "4 0 obj\nnull\nendobj\n";
  // The table starts right after the last object, so the lengths of all parts before it add up to
  // the offset that startxref must give.
  const size_t table = head.size() + one.size() + two.size() + four.size();
  char entries[128];
  // Each entry takes exactly 20 bytes, counting the space before the line feed, because readers
  // find entries by multiplication. The four fill 80 bytes of the buffer. Free entries form a
  // chain: entry 0 names 3 as the next free number, and entry 3 names 0, which ends it.
  std::snprintf(entries, sizeof entries, "%010zu 00000 n \n%010zu 65535 n \n0000000000 00001 f \n%010zu 00000 n \n",
                head.size(), head.size() + one.size(), head.size() + one.size() + two.size());
  EXPECT_EQ(sink.Data(), head + one + two + four + "xref\n0 5\n0000000003 65535 f \n" + entries +
                             "trailer\n<<\n/Root 1 0 R\n/Size 5\n>>\nstartxref\n" + std::to_string(table) +
                             "\n%%EOF\n");
}

TEST(DirectSave, EveryNumberComesOutOnceAsAPlainObject) {
  TTestPdf pdf = SimplePdf("2");
  // Length says 6 but eight bytes precede the line end. The saved stream must hold all the data up
  // to endstream, not just the first six bytes.
  pdf.Objects[4] = "<< /Length 6 >>\nstream\nABCDEFGH\nendstream";  // two bytes short
  pdf.Objects[6] = "(six)";
  // A free number between used ones is not left as a gap: it is written as a null object with its
  // generation, "5 1 obj".
  pdf.Free[5] = 1;
  TScratchDir dir;
  const fs::path in = dir.Write("in.pdf", pdf.Build());
  const fs::path out = dir.Path() / "out.pdf";
  TSmartPDFFiles files;
  const auto opened = files.Open(Wide(in.string()), u"", false);
  ASSERT_NE(opened.Link, nullptr);
  std::vector<int32_t> progress;
  TSmartSaveOptions options = Dated();
  options.OnProgress = [&progress](int32_t percent) { progress.push_back(percent); };
  const auto saved = files.SaveAsFile(opened.Link, Wide(out.string()), options);
  EXPECT_EQ(saved.Result, 1);
  EXPECT_EQ(saved.ErrorCode, 0);
  EXPECT_EQ(files.Close(opened.Link), 0);  // saving closed it
  // Sorted still allows the same percentage twice in a row; it must only never go back, and must
  // end at 100.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  EXPECT_EQ(progress.back(), 100);

  const std::string bytes = test::ReadFile(out);
  EXPECT_TRUE(bytes.starts_with("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n"));
  EXPECT_NE(bytes.find("\n5 1 obj\nnull\nendobj\n"), std::string::npos);
  // The first line feed was taken into the data when the wrong length was repaired, and the second
  // is the writer's own before endstream. That is why the stream reads back below as nine bytes,
  // "ABCDEFGH\n".
  EXPECT_NE(bytes.find("stream\nABCDEFGH\n\nendstream"), std::string::npos);
  TSmartPDFLink link(out, true, u"");
  ASSERT_TRUE(link.Okay());
  EXPECT_EQ(link.Document()->PageCount(), 2);
  EXPECT_EQ(InfoEntry(link, "ModDate"), kDate);
  EXPECT_EQ(InfoEntry(link, "Title"), "Old Title");
  EXPECT_EQ(link.Reader()->GetGenNum(5), 1);
  EXPECT_EQ(link.Reader()->GetObject(5)->Output(), "null");
  EXPECT_EQ(PDFCast<TPDFStream>(link.Reader()->GetObject(4))->GetStream(), "ABCDEFGH\n");
  // Without an ID in the file both elements are one new identifier.
  const auto* id = PDFCast<TPDFArray>(link.Reader()->TrailerDict()->FindValueByKeyName("ID"));
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(PDFCast<TPDFString>(id->GetItem(0))->AsString().size(), 16u);
  EXPECT_EQ(id->GetItem(0)->Output(), id->GetItem(1)->Output());
  if (test::HaveTool("qpdf")) QpdfChecks(out);
}

TEST(DirectSave, ObjectStreamMembersBecomePlainObjects) {
  // Objects 2 and 3 exist only inside stream 10, at index 0 and 1, as the map passed to
  // BuildWithXRefStream says. Object 1 and the stream itself are stored plainly.
  const std::map<int, std::string> objects = {
      {1, "<< /Type /Catalog /Pages 2 0 R >>"},
      {10, test::ObjectStream(2, {"<< /Type /Pages /Kids [] /Count 0 >>", "<< /Title (In a stream) >>"})},
  };
  TScratchDir dir;
  const fs::path file = dir.Write(
      "objstm.pdf", test::BuildWithXRefStream(objects, {{2, {10, 0}}, {3, {10, 1}}}, "/Root 1 0 R /Info 3 0 R"));
  {
    TSmartPDFLink link(file, false, u"");
    ASSERT_TRUE(link.Okay());
    // This changes object 3 while it is still a member of the object stream, so the save has to
    // write the changed dictionary and not the stored text.
    link.Document()->SetInformation("Producer", u"Orvanta");
    EXPECT_EQ(link.SaveAsFile(file, Dated()), rrReplaced);
  }
  const std::string bytes = test::ReadFile(file);
  // Existing entries keep their place and new ones follow, so Producer comes after Title.
  EXPECT_NE(bytes.find("3 0 obj\n<<\n/Title (In a stream)\n/Producer (Orvanta)\n"), std::string::npos);
  EXPECT_EQ(bytes.find("/XRefStm"), std::string::npos);
  // The first and last match are at the same position only if the text occurs no more than once; a
  // cross-reference stream written for the new file would add a second one.
  EXPECT_EQ(bytes.find("/W ["), bytes.rfind("/W ["));  // only the old stream object itself
  if (test::HaveTool("qpdf")) QpdfChecks(file);
}

TEST(DirectSave, InformationEntries) {
  struct TCase {
    const char* Name;
    // An empty string leaves Info out of the trailer altogether.
    std::string Info;     // object 3, or the trailer's direct Info with "direct:"
    std::vector<std::pair<std::string, std::u16string>> Sets;
    std::string Expected;  // the saved information dictionary
    // Always 3: either the file has its dictionary there, or a direct or missing one becomes a new
    // object after the highest number in use, 2.
    int InfoNumber;
  };
  // In the first case Title is set twice: the last value wins, but the entry keeps its original
  // place before Author. ModDate is appended from the options unless it was set explicitly. In the
  // last case U+4E2D becomes the byte order mark FE FF followed by the big-endian UTF-16 bytes 4E
  // 2D.
  const TCase cases[] = {
      {"same key twice", "<< /Title (Old) /Author (A) >>", {{"Title", u"One"}, {"Author", u"B"}, {"Title", u"Two"}},
       "<<\n/Title (Two)\n/Author (B)\n/ModDate (D:20240131174502+01'00')\n>>\n", 3},
      {"no information dictionary", "", {{"Producer", u"Orvanta"}},
       "<<\n/Producer (Orvanta)\n/ModDate (D:20240131174502+01'00')\n>>\n", 3},
      {"direct dictionary keeps its entries", "direct:<< /Title (Kept) >>", {{"Creator", u"Orvanta"}},
       "<<\n/Title (Kept)\n/Creator (Orvanta)\n/ModDate (D:20240131174502+01'00')\n>>\n", 3},
      {"explicit ModDate is kept", "<< >>", {{"ModDate", u"D:20000101000000Z"}},
       "<<\n/ModDate (D:20000101000000Z)\n>>\n", 3},
      {"text outside the single-byte encoding", "<< >>", {{"Subject", u"\u4e2d"}},
       "<<\n/Subject (\xFE\xFF\x4e\x2d)\n/ModDate (D:20240131174502+01'00')\n>>\n", 3},
  };
  TScratchDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestPdf pdf;
    pdf.Objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    pdf.Objects[2] = "<< /Type /Pages /Kids [] /Count 0 >>";
    pdf.Trailer = "/Root 1 0 R";
    if (c.Info.starts_with("direct:")) {
      // "direct:" is seven characters long, so the rest is the dictionary itself, placed in the
      // trailer without an object of its own.
      pdf.Trailer += " /Info " + c.Info.substr(7);
    } else if (!c.Info.empty()) {
      pdf.Objects[3] = c.Info;
      pdf.Trailer += " /Info 3 0 R";
    }
    const fs::path file = dir.Write("info.pdf", pdf.Build());
    TSmartPDFFiles files;
    const auto opened = files.Open(Wide(file.string()), u"", false);
    ASSERT_NE(opened.Link, nullptr);
    for (const auto& [key, value] : c.Sets) EXPECT_EQ(files.SetInformation(opened.Link, Wide(key), value), 1);
    ASSERT_EQ(files.SaveAsFile(opened.Link, Wide(file.string()), Dated()).Result, 1);

    // A fresh link reads the saved bytes, so nothing held in memory by the first one can satisfy
    // the checks.
    TSmartPDFLink link(file, true, u"");
    ASSERT_TRUE(link.Okay());
    EXPECT_EQ(link.Document()->InfoRef().ObjNum, c.InfoNumber);
    ASSERT_NE(link.Document()->InfoDict(), nullptr);
    EXPECT_EQ(link.Document()->InfoDict()->Output(), c.Expected);
  }
}

TEST(DirectSave, FormFieldsWorkThroughTheDocument) {
  TTestPdf pdf = SimplePdf();
  pdf.Objects[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>";
  pdf.Objects[4] = "<< /Fields [ 5 0 R ] >>";
  pdf.Objects[5] = "<< /FT /Tx /T (name) /V (old) >>";
  TScratchDir dir;
  const fs::path file = dir.Write("form.pdf", pdf.Build());
  {
    TSmartPDFLink link(file, false, u"");
    ASSERT_TRUE(link.Okay());
    TPDFForm* form = link.Document()->Form();
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->FieldCount(), 1);
    EXPECT_EQ(form->GetField(0)->Value(), u"old");
    // The value is set through the form and saved through the link; both must work on the same
    // document for the change to reach the file.
    EXPECT_TRUE(form->SetFormFieldByTitle(u"name", u"new"));
    EXPECT_EQ(link.SaveAsFile(file, Dated()), rrReplaced);
  }
  TSmartPDFLink link(file, true, u"");
  ASSERT_TRUE(link.Okay());
  EXPECT_EQ(link.Document()->Form()->GetField(0)->Value(), u"new");
}

// Sets the immutable flag of a file for its life; Active() is false where
// the file system or the user cannot.
class TImmutable {
 public:
  // If the file cannot be opened, the descriptor is negative and Set returns false, so the object
  // is merely inactive.
  explicit TImmutable(const fs::path& file) : FFd(::open(file.c_str(), O_RDONLY)) { FActive = Set(true); }
  ~TImmutable() {
    // The flag is cleared only if this object set it. It has to go before the scratch folder is
    // removed, since an immutable file cannot be deleted.
    if (FActive) Set(false);
    if (FFd >= 0) ::close(FFd);
  }
  bool Active() const { return FActive; }

 private:
  bool Set(bool on) {
    // The current flags are read first, so that changing the one bit leaves the file's other
    // attributes as they were.
    int flags = 0;
    if (FFd < 0 || ::ioctl(FFd, FS_IOC_GETFLAGS, &flags) != 0) return false;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    return ::ioctl(FFd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  int FFd;
  bool FActive = false;
};

// Limits the size of files this process writes, for its life.
class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &FOld);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG instead,
    // which the save can then report.
    FOldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = FOld;
    // Only the soft limit is lowered. The hard limit stays, because an unprivileged process could
    // not raise it again in the destructor.
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  // The limit is lifted before the old handler returns, so no write can meet the limit with the
  // default action in force.
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &FOld);
    ::signal(SIGXFSZ, FOldHandler);
  }

 private:
  rlimit FOld{};
  sighandler_t FOldHandler;
};

TEST(DirectSave, OverTheOpenFileAndFailuresThatLeaveItIntact) {
  TScratchDir dir;
  const fs::path file = dir.Write("doc.pdf", SimplePdf("5").Build());
  const std::string original = test::ReadFile(file);
  TSmartPDFFiles files;
  const auto opened = files.Open(Wide(file.string()), u"", false);
  ASSERT_NE(opened.Link, nullptr);
  files.SetInformation(opened.Link, u"Producer", u"Orvanta");

  // Run after each failure: the target has its old bytes, no temporary file is left in the folder,
  // and the link is still open for the next attempt.
  auto expectUntouched = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(test::ReadFile(file), original);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"doc.pdf"});
    EXPECT_NE(files.Find(opened.Link), nullptr);
  };

  const auto missingFolder = files.SaveAsFile(opened.Link, Wide((dir.Path() / "no" / "x.pdf").string()), Dated());
  EXPECT_EQ(missingFolder.Result, 0);
  EXPECT_EQ(missingFolder.ErrorCode, kSmartErrSaveFailed);
  EXPECT_EQ(missingFolder.ErrorText, "No such file or directory");
  expectUntouched("missing folder");

  const auto folder = files.SaveAsFile(opened.Link, Wide(dir.Path().string()), Dated());
  EXPECT_EQ(folder.ErrorCode, kSmartErrSaveFailed);
  EXPECT_EQ(folder.ErrorText, "Is a directory");
  expectUntouched("folder as target");

  {
    // 100 bytes are too few for this document, so the save fails while writing. The limit covers
    // the whole process and therefore ends before the checks that follow.
    TFileSizeLimit limit(100);
    const auto tooLarge = files.SaveAsFile(opened.Link, Wide(file.string()), Dated());
    EXPECT_EQ(tooLarge.ErrorCode, kSmartErrSaveFailed);
    EXPECT_EQ(tooLarge.ErrorText, "File too large");
  }
  expectUntouched("write fails");

  {
    // Even root cannot write to or rename over an immutable file. Where the flag cannot be set,
    // the step is left out. The block's end clears the flag, which the successful save below
    // depends on.
    TImmutable locked(file);
    if (locked.Active()) {
      EXPECT_EQ(files.SaveAsFile(opened.Link, Wide(file.string()), Dated()).ErrorCode, kSmartErrCannotReplace);
      expectUntouched("target cannot be replaced");
    }
  }

  // The same link now saves over the file it was opened from, and the Producer set before the
  // failures must still be there.
  const auto saved = files.SaveAsFile(opened.Link, Wide(file.string()), Dated());
  EXPECT_EQ(saved.Result, 1);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"doc.pdf"});
  TSmartPDFLink link(file, true, u"");
  ASSERT_TRUE(link.Okay());
  EXPECT_EQ(link.Document()->PageCount(), 5);
  EXPECT_EQ(InfoEntry(link, "Producer"), "Orvanta");
  EXPECT_EQ(InfoEntry(link, "Title"), "Old Title");
  if (test::HaveTool("qpdf")) QpdfChecks(file);
}

// A read-only file is refused with the "cannot replace" code and the
// system's reason, though its folder would allow replacing it; a link is
// saved through to the file it names, which keeps its mode.
TEST(DirectSave, ReadOnlyTargetsAndLinks) {
  TScratchDir dir;
  const fs::path source = dir.Write("doc.pdf", SimplePdf("3").Build());
  const fs::path readOnly = dir.Write("ro.pdf", "old bytes");
  // Anyone may create files in the folder, so the refusal can come only from the mode of the
  // target itself.
  fs::permissions(dir.Path(), fs::perms::all);
  ::chmod(source.c_str(), 0644);
  ::chmod(readOnly.c_str(), 0444);

  // Root passes over permission bits, so this part needs an ordinary user. The callback reports
  // through its return value, a different number for each failed step; a negative result means
  // that it could not be run.
  const int result = quarvel::test::RunUnprivileged([&] {
    TSmartPDFFiles files;
    const auto opened = files.Open(Wide(source.string()), u"", true);
    if (opened.Link == nullptr) return 1;
    const auto saved = files.SaveAsFile(opened.Link, Wide(readOnly.string()), Dated());
    if (saved.Result != 0 || saved.ErrorCode != kSmartErrCannotReplace) return 2;
    if (saved.ErrorText != "Permission denied") return 3;
    return test::ReadFile(readOnly) == "old bytes" ? 0 : 4;
  });
  if (result < 0) GTEST_SKIP() << "cannot run as an unprivileged user";
  EXPECT_EQ(result, 0) << "1: not opened, 2: wrong result, 3: wrong reason, 4: target changed";

  fs::create_directory(dir.Path() / "real");
  const fs::path file = dir.Write("real/out.pdf", "old bytes");
  ::chmod(file.c_str(), 0600);
  // A relative target is resolved from the folder of the link, so this one leads to real/out.pdf.
  fs::create_symlink("real/out.pdf", dir.Path() / "link.pdf");
  TSmartPDFFiles files;
  const auto opened = files.Open(Wide(source.string()), u"", true);
  ASSERT_NE(opened.Link, nullptr);
  const auto saved = files.SaveAsFile(opened.Link, Wide((dir.Path() / "link.pdf").string()), Dated());
  ASSERT_EQ(saved.Result, 1) << saved.ErrorText;
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.pdf"));
  // 0600 differs from the mode a new file usually gets, so it shows that the mode of the replaced
  // file was carried over.
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  TSmartPDFLink link(file, true, u"");
  ASSERT_TRUE(link.Okay());
  EXPECT_EQ(link.Document()->PageCount(), 3);
  EXPECT_EQ(fs::directory_iterator(dir.Path() / "real")->path().filename(), "out.pdf");
  // A single entry means that no temporary file stays behind in the folder of the real file
  // either.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path() / "real"), {}), 1);
}

}  // namespace
}  // namespace quarvel::pdf
