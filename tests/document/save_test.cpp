// The writer: the rewritten file's form, object streams broken up, and
// file saves that never destroy their target.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "pdf/syntax/filters.h"
#include "platform/xml/xml.h"
#define QUARVEL_DEFINE_ALLOC_FAULT
#include "tests/alloc_fault.h"
#include "tests/common/unprivileged.h"
#include "tests/document/document_test_util.h"

namespace quarvel::pdf {
namespace {

namespace fs = std::filesystem;
using test::FlatDocument;
using test::FlatTrailer;
using test::PdfBuilder;
using test::SavedText;

// The cross-reference lines of a saved file, checked for form.
std::vector<std::string> TableLines(const std::string& file) {
  const size_t start = file.rfind("\nxref\n");
  EXPECT_NE(start, std::string::npos);
  std::istringstream in(file.substr(start + 6));
  std::string subsection;
  std::getline(in, subsection);
  const int count = std::stoi(subsection.substr(2));
  EXPECT_EQ(subsection.substr(0, 2), "0 ");
  std::vector<std::string> lines;
  const size_t first = start + 6 + subsection.size() + 1;
  for (int i = 0; i < count; ++i) {
    const std::string line = file.substr(first + size_t(i) * 20, 20);
    EXPECT_TRUE(line.back() == '\n' && (line[17] == 'n' || line[17] == 'f')) << line;
    lines.push_back(line);
  }
  EXPECT_EQ(file.substr(first + size_t(count) * 20, 8), "trailer\n");
  return lines;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::string& data) {
  std::ofstream out(path, std::ios::binary);
  out << data;
}

TEST(Save, RoundTrip) {
  PdfBuilder b = FlatDocument(3, "%PDF-1.7\n");
  b.Stream(7, "/Filter /FlateDecode", filters::DeflateData("q 1 0 0 1 0 0 cm Q"));
  b.Obj(9, "(high number)", 99999);
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(b.WithTable(FlatTrailer(3))), kLoadOK);
  const std::string saved = SavedText(d);
  EXPECT_EQ(saved.substr(0, 15), "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  const std::vector<std::string> lines = TableLines(saved);
  // 1..7 and 9 from the file, 10 the drawing layer of page 1; 8 is free.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "0000000000 65535 f \n");
  EXPECT_EQ(lines[8], "0000000000 00000 f \n");
  EXPECT_EQ(lines[9].substr(11, 5), "65535");
  EXPECT_NE(saved.find("9 65535 obj\n(high number)\nendobj\n"), std::string::npos);
  EXPECT_NE(saved.find("/Size 11\n"), std::string::npos);
  EXPECT_EQ(saved.substr(std::stoll(lines[7].substr(0, 10)), 8), "7 0 obj\n");

  TPDFDocument again;
  ASSERT_EQ(again.LoadFromString(saved), kLoadOK);
  EXPECT_FALSE(again.IsRepaired());
  EXPECT_EQ(again.GetPageCount(), 3);
  EXPECT_EQ(again.GetInfo("Title"), u"Pages 3");
  EXPECT_EQ(PDFCast<TPDFStream>(again.Resolve(7))->GetDecodedStream(), "q 1 0 0 1 0 0 cm Q");
  // Nothing changes between two saves.
  EXPECT_EQ(SavedText(d), saved);
}

TEST(Save, ObjectStreamsAreBrokenUp) {
  PdfBuilder b("%PDF-1.5\n");
  b.Obj(1, "<</Type /Catalog /Pages 2 0 R>>");
  std::string dict;
  const std::string data = test::ObjStmBody(
      {{2, "<</Type /Pages /Count 1 /Kids [3 0 R]>>"}, {3, "<</Type /Page /Parent 2 0 R>>"}, {4, "<</Title (packed)>>"}},
      dict);
  b.Stream(10, dict + " /Filter /FlateDecode", filters::DeflateData(data));
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(b.WithXRefStream(20, "/Root 1 0 R /Info 4 0 R", {{2, {10, 0}}, {3, {10, 1}}, {4, {10, 2}}})),
            kLoadOK);
  const std::string saved = SavedText(d);
  EXPECT_EQ(saved.find("ObjStm"), std::string::npos);
  EXPECT_EQ(saved.find("/XRef"), std::string::npos);
  for (const char* member : {"\n2 0 obj\n", "\n3 0 obj\n", "\n4 0 obj\n"}) EXPECT_NE(saved.find(member), std::string::npos);
  const std::vector<std::string> lines = TableLines(saved);
  EXPECT_EQ(lines[10], "0000000000 00000 f \n");
  EXPECT_EQ(lines[20], "0000000000 00000 f \n");
  TPDFDocument again;
  ASSERT_EQ(again.LoadFromString(saved), kLoadOK);
  EXPECT_EQ(again.GetPageCount(), 1);
  EXPECT_EQ(again.GetInfo("Title"), u"packed");
}

TEST(Save, MetadataIsRewrittenWithoutFilter) {
  PdfBuilder b;
  b.Obj(1, "<</Type /Catalog /Pages 2 0 R /Metadata 4 0 R>>");
  b.Obj(2, "<</Type /Pages /Count 1 /Kids [3 0 R]>>");
  b.Obj(3, "<</Type /Page /Parent 2 0 R>>");
  b.Stream(4, "/Type /Metadata /Subtype /XML /Filter /FlateDecode /DecodeParms <</Predictor 1>> /DP <<>>",
           filters::DeflateData("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>"));
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(b.WithTable("/Root 1 0 R")), kLoadOK);
  d.SetInfo("Title", u"Fresh \u00e9t\u00e9 \u4e2d");
  EXPECT_EQ(d.GetInfo("Title"), u"Fresh \u00e9t\u00e9 \u4e2d");
  const auto* metadata = PDFCast<TPDFStream>(d.Resolve(4));
  ASSERT_NE(metadata, nullptr);
  const TPDFDictionary* dict = metadata->GetDictionary();
  for (const char* key : {"Filter", "DecodeParms", "DP"}) EXPECT_EQ(dict->FindValueByKeyName(key), nullptr) << key;
  EXPECT_NE(metadata->GetStream().find("Fresh"), std::string::npos);
  EXPECT_EQ(dict->IntValue("Length", 0), static_cast<int>(metadata->GetStream().size()));
}

// Opening, counting and saving unchanged need no XML: a blank document
// writes its packet without the XML library, and a packet the XML reader
// refuses is kept as it is. Only mirroring an entry into the loaded packet
// parses it (and, refused, replaces it by a fresh one). Run in a process of
// its own, so that no other test has loaded the library before.
TEST(Save, OpeningCountingAndSavingNeedNoXML) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string broken = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF>unclosed";
  PdfBuilder b;
  b.Obj(1, "<</Type /Catalog /Pages 2 0 R /Metadata 4 0 R>>");
  b.Obj(2, "<</Type /Pages /Count 1 /Kids [3 0 R]>>");
  b.Obj(3, "<</Type /Page /Parent 2 0 R>>");
  b.Stream(4, "/Type /Metadata /Subtype /XML", broken);
  const std::string file = b.WithTable("/Root 1 0 R");
  EXPECT_EXIT(
      {
        auto fail = [](const char* why) {
          std::fprintf(stderr, "%s\n", why);
          std::exit(1);
        };
        TPDFDocument blank;
        blank.CreateBlank();
        blank.SetInfo("Producer", u"P");
        if (SavedText(blank).find("<pdf:Producer>P</pdf:Producer>") == std::string::npos)
          fail("the blank document's packet lacks the producer");
        TPDFDocument d;
        if (d.LoadFromString(file) != kLoadOK || d.GetPageCount() != 1) fail("not loaded");
        if (SavedText(d).find(broken) == std::string::npos) fail("the packet was not kept");
        if (xml::LibraryLoaded()) fail("the XML library was loaded");
        d.SetInfo("Title", u"T");
        const std::string saved = SavedText(d);
        if (saved.find(broken) != std::string::npos) fail("the refused packet stayed");
        if (saved.find("<rdf:li xml:lang=\"x-default\">T</rdf:li>") == std::string::npos)
          fail("the title is not in the packet");
        if (!xml::LibraryLoaded()) fail("the packet was not parsed");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Save, SettingAnInfoEntryLeavesSharedObjectsAlone) {
  // CreationDate and ModDate share one date object, as some producers write.
  PdfBuilder b;
  b.Obj(1, "<</Type /Catalog /Pages 2 0 R>>");
  b.Obj(2, "<</Type /Pages /Count 1 /Kids [3 0 R]>>");
  b.Obj(3, "<</Type /Page /Parent 2 0 R>>");
  b.Obj(4, "<</CreationDate 5 0 R /ModDate 5 0 R /Title (direct)>>");
  b.Obj(5, "(D:20120224010252Z)");
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromString(b.WithTable("/Root 1 0 R /Info 4 0 R")), kLoadOK);
  d.SetInfo("ModDate", u"D:20261213120000Z");
  d.SetInfo("Title", u"changed");
  EXPECT_EQ(d.GetInfo("ModDate"), u"D:20261213120000Z");
  EXPECT_EQ(d.GetInfo("CreationDate"), u"D:20120224010252Z");
  EXPECT_EQ(d.GetInfo("Title"), u"changed");
  EXPECT_EQ(PDFCast<TPDFString>(d.Resolve(5))->AsString(), "D:20120224010252Z");
}

class SaveFile : public ::testing::Test {
 protected:
  void SetUp() override {
    FFolder = fs::path(::testing::TempDir()) / ("quarvel_save_" + std::to_string(::getpid()));
    fs::remove_all(FFolder);
    fs::create_directories(FFolder);
  }
  void TearDown() override { fs::remove_all(FFolder); }
  size_t FileCount() const { return static_cast<size_t>(std::distance(fs::directory_iterator(FFolder), {})); }

  fs::path FFolder;
};

TEST_F(SaveFile, MissingFolderFailsAndWritesNothing) {
  TPDFDocument d;
  d.CreateBlank();
  EXPECT_FALSE(d.SaveToFile(FFolder / "absent" / "out.pdf"));
  EXPECT_FALSE(fs::exists(FFolder / "absent"));
  EXPECT_EQ(FileCount(), 0u);
}

TEST_F(SaveFile, FailureLeavesTheOldFileAlone) {
  const fs::path target = FFolder / "doc.pdf";
  const std::string original = FlatDocument(2).WithTable(FlatTrailer(2));
  WriteFile(target, original);
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromFile(target), kLoadOK);
  d.SetInfo("Title", u"changed");
  const TPDFSaveFault faults[] = {{0, false}, {100, false}, {-1, true}};
  for (const TPDFSaveFault& fault : faults) {
    EXPECT_FALSE(d.SaveToFile(target, fault));
    EXPECT_FALSE(d.LastSaveError().empty());
    EXPECT_EQ(ReadFile(target), original);
    EXPECT_EQ(FileCount(), 1u);
  }
}

// An entry whose text cannot be made (memory runs out while the stream
// held directly in it is written) fails the whole save with that reason;
// nothing of the document reaches the file, in memory or on disk.
TEST_F(SaveFile, AnEntryThatCannotBeWrittenFailsTheSave) {
  const fs::path target = FFolder / "doc.pdf";
  const std::string original = FlatDocument(1).WithTable(FlatTrailer(1));
  WriteFile(target, original);
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromFile(target), kLoadOK);
  constexpr size_t kBig = size_t(8) << 20;
  TPDFStream* bulky = d.Structure().NewStream(TBytes(kBig, 'x'), false);
  d.GetCatalog()->Add("Bulky", bulky);

  {
    quarvel::test::AllocFault fault(kBig);
    EXPECT_FALSE(d.SaveToFile(target));
    EXPECT_TRUE(fault.Tripped());
  }
  EXPECT_EQ(d.LastSaveError(), "out of memory");
  EXPECT_EQ(ReadFile(target), original);
  EXPECT_EQ(FileCount(), 1u);
  {
    quarvel::test::AllocFault fault(kBig);
    TPDFStringSink sink;
    EXPECT_FALSE(d.SaveToSink(sink));
    EXPECT_TRUE(fault.Tripped());
    EXPECT_EQ(sink.Data().find("% bug"), std::string::npos);
  }

  // With memory to spare the same document saves whole.
  TPDFStringSink sink;
  ASSERT_TRUE(d.SaveToSink(sink));
  EXPECT_TRUE(d.LastSaveError().empty());
  EXPECT_NE(sink.Data().find("/Bulky <<"), std::string::npos);
  EXPECT_NE(sink.Data().find(TBytes(kBig, 'x')), std::string::npos);
}

// Names in the folder other than the ones given: what a save left behind.
std::vector<std::string> Leftovers(const fs::path& folder, const std::set<std::string>& expected) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (expected.count(name) == 0) names.push_back(name);
  }
  return names;
}

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Every failure names the system's reason, and leaves the target and the
// folder as they were.
TEST_F(SaveFile, FailuresGiveTheSystemsReason) {
  const fs::path target = FFolder / "doc.pdf";
  const std::string original = FlatDocument(1).WithTable(FlatTrailer(1));
  WriteFile(target, original);
  fs::create_directory(FFolder / "sub");
  fs::create_symlink("loop2", FFolder / "loop1");
  fs::create_symlink("loop1", FFolder / "loop2");
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromFile(target), kLoadOK);
  struct TCase {
    const char* Name;
    fs::path Target;
    TPDFSaveFault Fault;
    const char* Reason;
  };
  const TCase cases[] = {
      {"folder as target", FFolder / "sub", {}, "Is a directory"},
      {"missing folder", FFolder / "absent" / "out.pdf", {}, "No such file or directory"},
      {"a file as folder", target / "out.pdf", {}, "Not a directory"},
      {"link loop", FFolder / "loop1", {}, "Too many levels of symbolic links"},
      {"write fails", target, {100, false}, "Input/output error"},
      {"flush fails", target, {-1, true}, "Input/output error"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_FALSE(d.SaveToFile(c.Target, c.Fault));
    EXPECT_EQ(d.LastSaveError(), c.Reason);
    EXPECT_EQ(ReadFile(target), original);
    EXPECT_EQ(Leftovers(FFolder, {"doc.pdf", "sub", "loop1", "loop2"}), std::vector<std::string>{});
  }
}

// A file this process may not write is refused as a plain write would
// refuse it, even in a folder where it could be replaced; a file it may
// write is replaced keeping its mode.
TEST_F(SaveFile, ReadOnlyTargetsAreRefusedAndModesKept) {
  const fs::path target = FFolder / "ro.pdf";
  const std::string original = "old bytes";
  WriteFile(target, original);
  fs::permissions(FFolder, fs::perms::all);  // anyone may replace files here
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  const int result = quarvel::test::RunUnprivileged([&] {
    TPDFDocument d;
    d.CreateBlank();
    if (d.SaveToFile(target)) return 1;
    if (d.LastSaveError() != "Permission denied") return 2;
    struct stat st {};
    return ReadFile(target) == original && ::stat(target.c_str(), &st) == 0 && (st.st_mode & 07777) == 0444 ? 0 : 3;
  });
  if (result < 0) GTEST_SKIP() << "cannot run as an unprivileged user";
  EXPECT_EQ(result, 0) << "1: saved, 2: other reason, 3: target changed";
  EXPECT_EQ(Leftovers(FFolder, {"ro.pdf"}), std::vector<std::string>{});

  // Writable files keep their own mode, whatever the default would be.
  const fs::path own = FFolder / "own.pdf";
  WriteFile(own, original);
  ::chmod(own.c_str(), 0640);
  TPDFDocument d;
  d.CreateBlank();
  ASSERT_TRUE(d.SaveToFile(own)) << d.LastSaveError();
  EXPECT_EQ(ModeOf(own), 0640u);
  EXPECT_NE(ReadFile(own), original);
  if (::geteuid() == 0) {
    // Root may write a read-only file, so it is replaced, still read-only;
    // a file of another user stays that user's.
    ASSERT_EQ(::chown(own.c_str(), quarvel::test::kNobody, quarvel::test::kNobody), 0);
    ASSERT_TRUE(d.SaveToFile(target)) << d.LastSaveError();
    EXPECT_EQ(ModeOf(target), 0444u);
    ASSERT_TRUE(d.SaveToFile(own)) << d.LastSaveError();
    struct stat st {};
    ASSERT_EQ(::stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, quarvel::test::kNobody);
    EXPECT_EQ(st.st_gid, quarvel::test::kNobody);
  }
}

// A link is followed to the end of its chain: the file there is replaced
// and the links stay links; a dangling link makes the file it names.
TEST_F(SaveFile, LinksAreFollowedToTheFileTheyName) {
  fs::create_directory(FFolder / "real");
  const fs::path file = FFolder / "real" / "doc.pdf";
  WriteFile(file, "old bytes");
  fs::create_symlink("real/doc.pdf", FFolder / "first");        // relative to its folder
  fs::create_symlink(FFolder / "first", FFolder / "second");    // absolute, to a link
  fs::create_symlink("real/new.pdf", FFolder / "dangling");
  TPDFDocument d;
  d.CreateBlank();
  d.SetInfo("Title", u"through links");

  ASSERT_TRUE(d.SaveToFile(FFolder / "second")) << d.LastSaveError();
  EXPECT_TRUE(fs::is_symlink(FFolder / "second"));
  EXPECT_TRUE(fs::is_symlink(FFolder / "first"));
  TPDFDocument saved;
  ASSERT_EQ(saved.LoadFromFile(file), kLoadOK);
  EXPECT_EQ(saved.GetInfo("Title"), u"through links");

  ASSERT_TRUE(d.SaveToFile(FFolder / "dangling")) << d.LastSaveError();
  EXPECT_TRUE(fs::is_symlink(FFolder / "dangling"));
  EXPECT_EQ(ReadFile(FFolder / "real" / "new.pdf"), ReadFile(file));
  EXPECT_EQ(Leftovers(FFolder, {"real", "first", "second", "dangling"}), std::vector<std::string>{});
  EXPECT_EQ(Leftovers(FFolder / "real", {"doc.pdf", "new.pdf"}), std::vector<std::string>{});
}

// While the bytes are written the file has no name: a save killed then
// leaves nothing. What a killed save of the named kind left is removed by
// the next save once it is a few minutes old; anything else stays.
TEST_F(SaveFile, NothingNamedUntilCompleteAndStaleTemporariesGo) {
  const fs::path target = FFolder / "doc.pdf";
  WriteFile(target, "old bytes");
  const std::string prefix = SaveTempPrefix(target);
  ASSERT_EQ(prefix, target.string() + ".quarvel-tmp-");
  const std::vector<std::pair<std::string, bool>> others = {
      {"doc.pdf.quarvel-tmp-a1B2c3", true},      // old: removed
      {"doc.pdf.quarvel-tmp-d4E5f6", false},     // fresh: another save may be writing it
      {"doc.pdf.quarvel-tmp-toolong", false},    // not our naming
      {"doc.pdf.quarvel-tmp-ab_123", false},     // not our naming
      {"other.pdf.quarvel-tmp-a1B2c3", false},   // another target's
  };
  for (const auto& [name, stale] : others) {
    WriteFile(FFolder / name, "leftover");
    const auto age = stale ? std::chrono::minutes(10) : std::chrono::minutes(0);
    fs::last_write_time(FFolder / name, fs::file_time_type::clock::now() - age);
  }
  std::set<std::string> before = {"doc.pdf"};
  for (const auto& [name, stale] : others) before.insert(name);

  std::vector<std::string> seenWhileWriting;
  const TPDFSaveOutcome outcome = SaveFileReplacing(target, [&](TPDFOutputSink& sink) {
    sink.Write(TBytes(3 << 20, 'x'));  // past the write buffer: bytes are in the file
    seenWhileWriting = Leftovers(FFolder, before);
    return true;
  });
  ASSERT_TRUE(outcome.Saved()) << outcome.Reason();
  EXPECT_EQ(seenWhileWriting, std::vector<std::string>{});  // the stale one went first
  EXPECT_EQ(fs::file_size(target), size_t(3) << 20);
  std::vector<std::string> expected = {"doc.pdf"};
  for (const auto& [name, stale] : others)
    if (!stale) expected.push_back(name);
  std::vector<std::string> now = Leftovers(FFolder, {});
  std::sort(now.begin(), now.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(now, expected);
}

// A writer that gives up or throws leaves nothing; its exception passes.
TEST_F(SaveFile, AWriterThatFailsLeavesNothing) {
  const fs::path target = FFolder / "doc.pdf";
  WriteFile(target, "old bytes");
  const TPDFSaveOutcome refused = SaveFileReplacing(target, [](TPDFOutputSink& sink) {
    sink.Write("partial");
    return false;
  });
  EXPECT_EQ(refused.Stage, TPDFSaveOutcome::sgWrite);
  EXPECT_EQ(refused.Error, 0);
  EXPECT_THROW(SaveFileReplacing(target,
                                 [](TPDFOutputSink& sink) -> bool {
                                   sink.Write("partial");
                                   throw std::bad_alloc();
                                 }),
               std::bad_alloc);
  EXPECT_EQ(ReadFile(target), "old bytes");
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(SaveFile, OverTheLoadedFile) {
  const fs::path target = FFolder / "doc.pdf";
  WriteFile(target, FlatDocument(4).WithTable(FlatTrailer(4)));
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromFile(target), kLoadOK);
  d.SetInfo("Author", u"me");
  ASSERT_TRUE(d.SaveToFile(target));
  EXPECT_EQ(FileCount(), 1u);
  EXPECT_EQ(d.SourceFileSize(), static_cast<int64_t>(fs::file_size(target)));
  // Still readable in memory, and savable again.
  EXPECT_EQ(d.GetInfo("Title"), u"Pages 4");
  ASSERT_TRUE(d.SaveToFile(target));
  TPDFDocument again;
  ASSERT_EQ(again.LoadFromFile(target), kLoadOK);
  EXPECT_EQ(again.GetPageCount(), 4);
  EXPECT_EQ(again.GetInfo("Author"), u"me");
  EXPECT_EQ(again.GetInfo("Title"), u"Pages 4");
}

}  // namespace
}  // namespace quarvel::pdf
