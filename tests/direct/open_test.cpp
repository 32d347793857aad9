// Opening a file for direct access, the reasons it fails, and the page
// count read from the page tree root alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/direct/direct_test_util.h"

namespace quarvel::pdf {
namespace {

namespace fs = std::filesystem;
using test::SimplePdf;
using test::TScratchDir;
using test::TTestPdf;

// Builds small PDFs, some deliberately damaged, opens them and compares error codes, page counts
// and answers to handles that are not open. OpenCode folds an attempt into one number: 1 for an
// opened file, otherwise the error code. Most tests go through TSmartPDFFiles, where the link from
// Open is the key for later calls until Close; the junk test uses a TSmartPDFLink directly to look
// at its reader and document.
int32_t OpenCode(const fs::path& file, const char16_t* password = u"") {
  TSmartPDFFiles files;
  const TSmartPDFFiles::TOpened opened = files.Open(test::Wide(file.string()), password, true);
  // A link must come exactly when there is no error and one file is open. The error code alone
  // does not decide it, since a failed open may also leave it at 0.
  EXPECT_EQ(opened.Link != nullptr, opened.ErrorCode == 0 && files.Count() == 1);
  return opened.Link != nullptr ? 1 : opened.ErrorCode;
}

TEST(DirectOpen, ProblemsGiveTheirCodes) {
  TScratchDir dir;
  TTestPdf brokenPrev = SimplePdf();
  brokenPrev.Trailer += " /Prev 9";  // inside the header: no cross-reference data there
  TTestPdf unknownFilter = SimplePdf();
  unknownFilter.Objects[4] = "<< /Filter /Other >>";
  unknownFilter.Trailer += " /Encrypt 4 0 R";
  TTestPdf unknownVersion = SimplePdf();
  // The filter is known but V 3 is not supported, which is reported as a password problem and not
  // as damage.
  unknownVersion.Objects[4] = "<< /Filter /Standard /V 3 /R 3 /O (x) /U (y) /P -4 >>";
  unknownVersion.Trailer += " /Encrypt 4 0 R";
  const std::string good = SimplePdf().Build();

  struct TCase {
    const char* Name;
    std::string Bytes;  // empty: the file is not written
    int32_t Expected;
  };
  // An unknown filter gives 0: no link and no specific code either.
  const TCase cases[] = {
      {"good", good, 1},
      {"missing", "", kSmartErrNotFound},
      {"not a pdf", "hello, world\n", kSmartErrDamaged},
      {"no startxref", good.substr(0, good.find("startxref")), kSmartErrDamaged},
      {"prev to garbage", brokenPrev.Build(), kSmartErrDamaged},
      {"unknown filter", unknownFilter.Build(), 0},
      {"unknown version", unknownVersion.Build(), kSmartErrPassword},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The written cases share one file name, each replacing the one before; missing.pdf is never
    // created.
    const fs::path file = c.Bytes.empty() ? dir.Path() / "missing.pdf" : dir.Write("case.pdf", c.Bytes);
    EXPECT_EQ(OpenCode(file), c.Expected);
  }

  // A folder is no file; a pipe cannot be read at positions.
  EXPECT_EQ(OpenCode(dir.Path()), kSmartErrNotFound);
  // The pipe exists, so the answer differs from that for a missing file. Nothing writes to it, so
  // a plain blocking open for reading would hang the test.
  const fs::path fifo = dir.Path() / "pipe.pdf";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(OpenCode(fifo), kSmartErrCannotOpen);
}

TEST(DirectOpen, PageCountComesFromTheRootCountOnly) {
  struct TCase {
    const char* Name;
    std::string Catalog;
    std::string Pages;
    int32_t Expected;
  };
  const std::string catalog = "<< /Type /Catalog /Pages 2 0 R >>";
  // A negative count becomes 0, but a count or page tree root that cannot be used gives 1. The
  // root must be a separate object: written directly into the catalog, its Count of 5 is ignored.
  const TCase cases[] = {
      {"integer", catalog, "<< /Type /Pages /Count 3 >>", 3},
      {"real", catalog, "<< /Type /Pages /Count 3.0 >>", 3},
      {"indirect count", catalog, "<< /Type /Pages /Count 4 0 R >>", 7},
      {"negative", catalog, "<< /Type /Pages /Count -5 >>", 0},
      {"no count", catalog, "<< /Type /Pages /Kids [] >>", 1},
      {"name count", catalog, "<< /Type /Pages /Count /Three >>", 1},
      {"pages not a dictionary", catalog, "[ 1 2 3 ]", 1},
      {"direct pages", "<< /Type /Catalog /Pages << /Type /Pages /Count 5 >> >>", "null", 1},
      {"no catalog", "null", "<< /Type /Pages /Count 5 >>", 1},
  };
  TScratchDir dir;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestPdf pdf;
    pdf.Objects[1] = c.Catalog;
    pdf.Objects[2] = c.Pages;
    // Present in each case, though only "indirect count" refers to it. Number 3 is left unset and
    // becomes a free entry.
    pdf.Objects[4] = "7";
    TSmartPDFFiles files;
    const auto opened = files.Open(test::Wide(dir.Write("count.pdf", pdf.Build()).string()), u"", false);
    ASSERT_NE(opened.Link, nullptr);
    EXPECT_EQ(files.GetPageCount(opened.Link), c.Expected);
  }
}

TEST(DirectOpen, OperationsAnswerOnlyForOpenLinks) {
  TScratchDir dir;
  const fs::path file = dir.Write("a.pdf", SimplePdf("2").Build());
  TSmartPDFFiles files;
  const auto opened = files.Open(test::Wide(file.string()), u"", false);
  ASSERT_NE(opened.Link, nullptr);
  // The address of a plain int was never given out by Open, so the calls have to look a handle up
  // before they use what it points to.
  int notALink = 0;
  EXPECT_EQ(files.GetPageCount(&notALink), 0);
  EXPECT_EQ(files.SetInformation(&notALink, u"Title", u"x"), 0);
  EXPECT_EQ(files.SaveAsFile(&notALink, test::Wide(file.string()), {}).ErrorCode, kSmartErrUnknownHandle);
  EXPECT_EQ(files.GetPageCount(opened.Link), 2);
  EXPECT_EQ(files.Close(opened.Link), 1);
  // After the first Close the pointer is only a value that is no longer found, so closing again
  // and asking for pages both give 0.
  EXPECT_EQ(files.Close(opened.Link), 0);
  EXPECT_EQ(files.GetPageCount(opened.Link), 0);
}

TEST(DirectOpen, JunkBeforeTheHeaderIsPartOfThePositions) {
  TTestPdf pdf = SimplePdf("3");
  // The prefix is 301 bytes and part of the text whose offsets the builder records. With 15 header
  // bytes after it, object 1 is listed at 316 and not at 15.
  pdf.Prefix = std::string(300, 'j') + "\n";
  TScratchDir dir;
  TSmartPDFLink link(dir.Write("junk.pdf", pdf.Build()), true, u"");
  ASSERT_TRUE(link.Okay());
  EXPECT_EQ(link.Reader()->Version(), "1.4");
  EXPECT_EQ(link.Document()->PageCount(), 3);
}

}  // namespace
}  // namespace quarvel::pdf
