// The engine object: documents, handles, selection, error codes, settings.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/document_store.h"
#include "engine/engine.h"
#include "platform/xml/xml.h"
#define QUARVEL_DEFINE_ALLOC_FAULT
#include "tests/alloc_fault.h"
#include "tests/common/pdf_builder.h"
#include "tests/common/unprivileged.h"

namespace fs = std::filesystem;
using quarvel::engine::TKestrin;

namespace {

// A PDF with `pages` empty pages, offsets computed.
std::string MakePdf(int pages) {
  quarvel::pdf::test::PdfBuilder b;
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + i) + " 0 R ";
  b.Obj(1, "<< /Type /Catalog /Pages 2 0 R >>");
  b.Obj(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " /MediaBox [0 0 612 792] >>");
  for (int i = 0; i < pages; ++i) b.Obj(3 + i, "<< /Type /Page /Parent 2 0 R >>");
  return b.WithTable("/Root 1 0 R");
}

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quarvel-engine-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::u16string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    std::string p = (dir_ / name).string();
    return std::u16string(p.begin(), p.end());
  }
  std::u16string PathOf(const std::string& name) {
    std::string p = (dir_ / name).string();
    return std::u16string(p.begin(), p.end());
  }
  fs::path dir_;
};

TEST_F(EngineTest, FreshEngineHasOneBlankPageSelected) {
  TKestrin e;
  EXPECT_EQ(e.DocumentCount(), 1);
  EXPECT_EQ(e.PageCount(), 1);
  EXPECT_EQ(e.SelectedPage(), 1);
  EXPECT_EQ(e.JPEGQuality(), 75u);
  auto& doc = *e.Selected().Doc;
  for (const char* key : {"Producer", "Creator", "CreationDate", "ModDate"})
    EXPECT_FALSE(doc.GetInfo(key).empty()) << key;
  EXPECT_EQ(e.FormFieldCount(), 0);
}

// Creating an engine (with its blank document), loading a file, opening
// it for direct access and counting its pages load neither the XML library
// nor any of the drawing stack: cairo, the image codecs, colour management
// and the font libraries stay unmapped (the loader finds none of them
// already loaded). In a process of its own, so that no other test has
// loaded them before.
TEST_F(EngineTest, StartingAndCountingLoadNoXMLOrDrawingLibrary) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::u16string file = Write("two.pdf", MakePdf(2));
  EXPECT_EXIT(
      {
        TKestrin e;
        const bool loaded = e.LoadFromFile(file, u"") == 1 && e.PageCount() == 2;
        const int32_t handle = e.DAOpenFile(file, u"");
        const bool counted = handle > 0 && e.DAGetPageCount(handle) == 2;
        if (!loaded || !counted) {
          std::fprintf(stderr, "not counted\n");
          std::exit(1);
        }
        if (quarvel::xml::LibraryLoaded()) {
          std::fprintf(stderr, "the XML library was loaded\n");
          std::exit(2);
        }
        for (const char* soname : {QUARVEL_DRAWING_SONAMES}) {
          if (dlopen(soname, RTLD_NOW | RTLD_NOLOAD) != nullptr) {
            std::fprintf(stderr, "%s was loaded\n", soname);
            std::exit(3);
          }
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(EngineTest, HandlesAreStableAndNeverReused) {
  TKestrin e;
  const int32_t first = e.SelectedDocument();
  EXPECT_EQ(first, 0x58000000);
  EXPECT_EQ(e.SelectedDocument(), first);
  const int32_t second = e.NewDocument();
  EXPECT_GT(second, first);
  EXPECT_EQ(e.SelectedDocument(), second);
  EXPECT_EQ(e.GetDocumentID(1), first);
  EXPECT_EQ(e.GetDocumentID(2), second);
  EXPECT_EQ(e.GetDocumentID(0), 0);
  EXPECT_EQ(e.GetDocumentID(3), 0);

  EXPECT_EQ(e.RemoveDocument(second), 1);
  EXPECT_EQ(e.SelectedDocument(), first);  // the one before it
  EXPECT_EQ(e.SelectDocument(second), 0);  // gone, and its handle stays dead
  EXPECT_EQ(e.RemoveDocument(second), 0);
  const int32_t third = e.NewDocument();
  EXPECT_GT(third, second);

  // Removing the only document leaves a new blank one selected.
  TKestrin single;
  const int32_t only = single.SelectedDocument();
  EXPECT_EQ(single.RemoveDocument(only), 1);
  EXPECT_EQ(single.DocumentCount(), 1);
  EXPECT_NE(single.SelectedDocument(), only);
  EXPECT_EQ(single.PageCount(), 1);
  for (int32_t bad : {0, -1, 0x58000000 + 99, 0x12345678}) EXPECT_EQ(single.SelectDocument(bad), 0) << bad;
}

TEST_F(EngineTest, LoadingAppendsAndSelectsAndFailuresKeepTheSelection) {
  TKestrin e;
  const std::u16string two = Write("two.pdf", MakePdf(2));
  const std::u16string three = Write("three.pdf", MakePdf(3));
  ASSERT_EQ(e.LoadFromFile(two, u""), 1);
  EXPECT_EQ(e.PageCount(), 2);
  ASSERT_EQ(e.LoadFromFile(three, u""), 1);
  EXPECT_EQ(e.DocumentCount(), 3);
  EXPECT_EQ(e.PageCount(), 3);
  const int32_t selected = e.SelectedDocument();

  struct Case {
    const char* label;
    std::u16string file;
    int32_t code;
  } cases[] = {
      {"missing file", PathOf("nothere.pdf"), 401},
      {"folder", PathOf(""), 401},
      {"empty name", u"", 401},
      {"not a PDF", Write("junk.pdf", "this is not a PDF at all"), 401},
      {"header only", Write("head.pdf", "%PDF-1.4\n"), 401},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(e.LoadFromFile(c.file, u""), 0);
    EXPECT_EQ(e.LastErrorCode(), c.code);
    EXPECT_EQ(e.LastErrorCode(), 0);  // reading the code cleared it
    EXPECT_EQ(e.SelectedDocument(), selected);
    EXPECT_EQ(e.DocumentCount(), 3);
  }
}

// Memory running out is told apart from a damaged file: loading keeps its
// code but says "out of memory", and the selection stays as it was;
// damage gives the code without that text.
TEST_F(EngineTest, AllocationFailureIsReportedAsWhatItIs) {
  constexpr size_t kBig = size_t(4) << 20;
  std::string padded = MakePdf(2);
  // The file is read on demand, not whole: the catalog's own text is what
  // needs more memory than there is.
  padded.insert(padded.find("1 0 obj") + 7, "\n%" + std::string(kBig, 'p') + "\n");
  const std::u16string big = Write("big.pdf", padded);
  const std::u16string junk = Write("junk.pdf", "no PDF here");

  TKestrin e;
  const int32_t selected = e.SelectedDocument();
  {
    quarvel::test::AllocFault fault(kBig);
    EXPECT_EQ(e.LoadFromFile(big, u""), 0);
    EXPECT_TRUE(fault.Tripped());
  }
  EXPECT_EQ(e.LastErrorText(), "out of memory");
  EXPECT_EQ(e.LastErrorCode(), 401);
  EXPECT_EQ(e.SelectedDocument(), selected);
  EXPECT_EQ(e.DocumentCount(), 1);

  EXPECT_EQ(e.LoadFromFile(junk, u""), 0);
  EXPECT_EQ(e.LastErrorCode(), 401);
  EXPECT_EQ(e.LastErrorText(), "");

  // With memory the same file loads; saving it then fails for want of
  // memory, says so, and leaves the target alone.
  ASSERT_EQ(e.LoadFromFile(big, u""), 1);
  EXPECT_EQ(e.LastErrorText(), "");
  const std::u16string target = Write("target.pdf", "old contents");
  quarvel::pdf::TPDFDocument& doc = *e.Selected().Doc;
  doc.GetCatalog()->Add("Bulky", doc.Structure().NewStream(std::string(kBig, 'b'), false));
  {
    quarvel::test::AllocFault fault(kBig);
    EXPECT_EQ(e.SaveToFile(target), 0);
    EXPECT_TRUE(fault.Tripped());
  }
  EXPECT_EQ(e.LastErrorText(), "out of memory");
  EXPECT_EQ(e.LastErrorCode(), 0);  // saving records no code
  std::ifstream in(dir_ / "target.pdf", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old contents");
}

// The warning output: what loading repaired, once each, and what made a
// file unreadable; nothing without an output.
TEST_F(EngineTest, WarningsAreWrittenOnceEachToTheWarningOutput) {
  std::string broken = MakePdf(2);
  broken.replace(broken.rfind("startxref\n") + 10, 1, "9");  // points past the end
  const std::u16string damaged = Write("damaged.pdf", broken);
  const std::u16string headerOnly = Write("head.pdf", "%PDF-1.4\n");
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  auto written = [out] {
    std::string text;
    std::rewind(out);
    char buf[1024];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, out)) > 0) text.append(buf, n);
    return text;
  };
  auto count = [](const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };

  TKestrin quiet;
  ASSERT_EQ(quiet.LoadFromFile(damaged, u""), 1);
  EXPECT_TRUE(quiet.Selected().Doc->IsRepaired());

  TKestrin e;
  e.SetWarningOutput(out);
  ASSERT_EQ(e.LoadFromFile(damaged, u""), 1);
  EXPECT_EQ(count(written(), "warning: xref-rebuilt object=- offset=- limit=- count=1\n"), 1u) << written();
  EXPECT_EQ(count(written(), "warning: xref-section-unreadable"), 1u) << written();
  // Asking again writes nothing new; a save reads the rest of the file.
  e.ReportWarnings();
  ASSERT_EQ(e.SaveToFile(PathOf("saved.pdf")), 1);
  EXPECT_EQ(count(written(), "xref-rebuilt"), 1u) << written();

  // A file that cannot be loaded still says what was found wrong.
  EXPECT_EQ(e.LoadFromFile(headerOnly, u""), 0);
  EXPECT_EQ(count(written(), "xref-rebuilt"), 2u) << written();
  std::fclose(out);
}

TEST_F(EngineTest, JpegQualityIsClamped) {
  TKestrin e;
  const std::pair<int32_t, uint32_t> cases[] = {{0, 1}, {250, 100}, {-5, 1}, {100, 100}, {1, 1}, {50, 50}};
  for (auto [in, stored] : cases) {
    EXPECT_EQ(e.SetJPEGQuality(in), 1);
    EXPECT_EQ(e.JPEGQuality(), stored) << in;
  }
}

TEST_F(EngineTest, SavingStampsModDateAndNeverDamagesTheTarget) {
  TKestrin e;
  const std::u16string src = Write("in.pdf", MakePdf(2));
  ASSERT_EQ(e.LoadFromFile(src, u""), 1);
  // A missing folder: nothing written.
  EXPECT_EQ(e.SaveToFile(PathOf("no/such/folder/out.pdf")), 0);
  EXPECT_FALSE(fs::exists(dir_ / "no"));
  // Over the loaded file itself.
  ASSERT_EQ(e.SaveToFile(src), 1);
  TKestrin again;
  ASSERT_EQ(again.LoadFromFile(src, u""), 1);
  EXPECT_EQ(again.PageCount(), 2);
  EXPECT_FALSE(again.Selected().Doc->GetInfo("ModDate").empty());
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// After a failed load the engine holds only its own blank document:
// saving that would pass a blank page off as the file, so it fails with
// a reason and writes nothing. A document asked for, or one loaded before
// the failure and still selected, saves.
TEST_F(EngineTest, NoDocumentNoSave) {
  const std::u16string junk = Write("junk.pdf", "no PDF here");
  const std::u16string good = Write("good.pdf", MakePdf(3));
  const std::u16string existing = Write("existing.pdf", "old contents");
  const std::u16string absent = PathOf("absent.pdf");
  auto read = [this](const char* name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };

  TKestrin e;
  for (const std::u16string& bad : {junk, PathOf("missing.pdf")}) {
    EXPECT_EQ(e.LoadFromFile(bad, u""), 0);
    EXPECT_EQ(e.SaveToFile(absent), 0);
    EXPECT_EQ(e.LastErrorText(), "no document is loaded: the last load failed");
    EXPECT_FALSE(fs::exists(dir_ / "absent.pdf"));
    EXPECT_EQ(e.SaveToFile(existing), 0);
    EXPECT_EQ(read("existing.pdf"), "old contents");
  }
  // A blank document made on purpose saves.
  ASSERT_NE(e.NewDocument(), 0);
  EXPECT_EQ(e.SaveToFile(absent), 1) << e.LastErrorText();
  EXPECT_TRUE(fs::exists(dir_ / "absent.pdf"));

  // A loaded document stays selected through a failed load and saves.
  TKestrin loaded;
  ASSERT_EQ(loaded.LoadFromFile(good, u""), 1);
  EXPECT_EQ(loaded.LoadFromFile(junk, u""), 0);
  ASSERT_EQ(loaded.SaveToFile(existing), 1) << loaded.LastErrorText();
  TKestrin check;
  ASSERT_EQ(check.LoadFromFile(existing, u""), 1);
  EXPECT_EQ(check.PageCount(), 3);

  // Nor is the engine's own blank document saved before any load.
  TKestrin fresh;
  EXPECT_EQ(fresh.SaveToFile(PathOf("fresh.pdf")), 0);
  EXPECT_EQ(fresh.LastErrorText(), "no document is loaded");
  EXPECT_FALSE(fs::exists(dir_ / "fresh.pdf"));
}

// Both roads to a file (SaveToFile and DASaveAsFile) refuse a read-only
// file with the system's reason, keep their codes, and save through links.
TEST_F(EngineTest, SavingRefusesReadOnlyFilesWithTheReason) {
  const std::u16string src = Write("in.pdf", MakePdf(2));
  const std::u16string readOnly = Write("ro.pdf", "old contents");
  fs::permissions(dir_, fs::perms::all);
  ::chmod((dir_ / "in.pdf").c_str(), 0644);
  ::chmod((dir_ / "ro.pdf").c_str(), 0444);

  const int result = quarvel::test::RunUnprivileged([&] {
    TKestrin e;
    if (e.LoadFromFile(src, u"") != 1) return 1;
    if (e.SaveToFile(readOnly) != 0 || e.LastErrorText() != "Permission denied") return 2;
    const int32_t handle = e.DAOpenFileReadOnly(src, u"");
    if (handle <= 0) return 3;
    if (e.DASaveAsFile(handle, readOnly) != 0) return 4;
    if (e.LastErrorText() != "Permission denied" || e.LastErrorCode() != 402) return 5;
    std::ifstream in(dir_ / "ro.pdf", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {}) == "old contents" ? 0 : 6;
  });
  if (result < 0) GTEST_SKIP() << "cannot run as an unprivileged user";
  EXPECT_EQ(result, 0) << "1: load, 2: SaveToFile, 3: DAOpenFile, 4: DASaveAsFile saved, 5: its error, "
                          "6: target changed";

  fs::create_symlink("in.pdf", dir_ / "link.pdf");
  TKestrin e;
  ASSERT_EQ(e.LoadFromFile(src, u""), 1);
  ASSERT_EQ(e.SaveToFile(PathOf("link.pdf")), 1) << e.LastErrorText();
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.pdf"));
  const int32_t handle = e.DAOpenFileReadOnly(src, u"");
  ASSERT_GT(handle, 0);
  ASSERT_EQ(e.DASaveAsFile(handle, PathOf("link.pdf")), 1) << e.LastErrorText();
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.pdf"));
  EXPECT_EQ(e.DASaveAsFile(e.DAOpenFileReadOnly(src, u""), PathOf("no/folder/x.pdf")), 0);
  EXPECT_EQ(e.LastErrorCode(), 403);
  EXPECT_EQ(e.LastErrorText(), "No such file or directory");
  TKestrin check;
  ASSERT_EQ(check.LoadFromFile(src, u""), 1);
  EXPECT_EQ(check.PageCount(), 2);
}

TEST_F(EngineTest, EncryptedFilesOpenOnlyWithAnAcceptedPassword) {
  if (std::system("command -v qpdf >/dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf is not installed";
  Write("plain.pdf", MakePdf(2));
  const std::string plain = (dir_ / "plain.pdf").string();
  const std::string open = (dir_ / "open.pdf").string();
  const std::string locked = (dir_ / "locked.pdf").string();
  ASSERT_EQ(std::system(("qpdf --allow-weak-crypto --encrypt '' owner 128 -- '" + plain + "' '" + open + "'").c_str()), 0);
  ASSERT_EQ(std::system(("qpdf --encrypt user owner 256 -- '" + plain + "' '" + locked + "'").c_str()), 0);
  TKestrin e;
  EXPECT_EQ(e.LoadFromFile(PathOf("open.pdf"), u""), 1);
  EXPECT_EQ(e.PageCount(), 2);
  EXPECT_EQ(e.LoadFromFile(PathOf("locked.pdf"), u""), 0);
  EXPECT_EQ(e.LastErrorCode(), 404);
  EXPECT_EQ(e.LoadFromFile(PathOf("locked.pdf"), u"user"), 1);
  EXPECT_EQ(e.LoadFromFile(PathOf("locked.pdf"), u"owner"), 1);
}

}  // namespace


TEST_F(EngineTest, FilesThatCannotBeReadOrWrittenSayWhy) {
  const std::u16string good = Write("in.pdf", MakePdf(2));
  fs::create_directories(dir_ / "folder");
  const struct {
    std::u16string Name;
    std::string Reason;
  } reads[] = {
      {PathOf("missing.pdf"), "No such file or directory"},
      {PathOf("folder"), "Is a directory"},
      {good + u"/x.pdf", "Not a directory"},
  };
  for (const auto& c : reads) {
    SCOPED_TRACE(std::string(c.Name.begin(), c.Name.end()));
    TKestrin engine;
    EXPECT_EQ(engine.LoadFromFile(c.Name, u""), 0);
    EXPECT_EQ(engine.LastErrorReason(), c.Reason);
    EXPECT_EQ(engine.DAOpenFile(c.Name, u""), 0);
    EXPECT_EQ(engine.LastErrorReason(), c.Reason);
  }
  // A file that opens gives no reason, and a reason does not outlive the
  // next call.
  TKestrin engine;
  EXPECT_EQ(engine.LoadFromFile(PathOf("folder"), u""), 0);
  EXPECT_EQ(engine.LoadFromFile(good, u""), 1);
  EXPECT_EQ(engine.LastErrorReason(), "");

  // Pages written where no file can be made: the render texts end with
  // the system's reason.
  EXPECT_EQ(engine.RenderPageToFile(10, 1, 1, good + u"/p.jpg"), 2);
  EXPECT_EQ(engine.RenderErrorText(), u"Not a directory");
  try {
    engine.RenderDocumentToFile(10, 1, 2, 1, good + u"/p.jpg");
    ADD_FAILURE() << "a range into a file that cannot be made raises";
  } catch (const std::exception& e) {
    EXPECT_TRUE(std::string(e.what()).ends_with("p1.jpg\": Not a directory")) << e.what();
  }

  // A folder the user may not write to.
  fs::create_directories(dir_ / "ro");
  fs::permissions(dir_ / "ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                   fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir_, fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
  const std::u16string readOnly = PathOf("ro/p.jpg");
  const int denied = quarvel::test::RunUnprivileged([&] {
    return engine.RenderPageToFile(10, 1, 1, readOnly) == 2 && engine.RenderErrorText() == u"Permission denied"
               ? 0
               : 1;
  });
  fs::permissions(dir_ / "ro", fs::perms::owner_all, fs::perm_options::add);
  if (denied < 0) GTEST_SKIP() << "no unprivileged user to write as";
  EXPECT_EQ(denied, 0);
}
