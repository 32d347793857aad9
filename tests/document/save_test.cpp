// The writer: the rewritten file's form, object streams broken up, and
// file saves that never destroy their target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pdf/syntax/filters.h"
#define QUARVEL_DEFINE_ALLOC_FAULT
#include "tests/alloc_fault.h"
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
