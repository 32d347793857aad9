// A document loaded from a file reads it on demand: objects and streams as
// from memory, the repair scan in blocks, stream data dropped and read
// again, saving over the open file, and a file that changes under it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/limits.h"
#include "pdf/syntax/byte_source.h"
#include "pdf/syntax/raw_analyser.h"
#include "pdf/syntax/source.h"
#include "tests/document/document_test_util.h"

namespace quarvel::pdf {
namespace {

namespace fs = std::filesystem;
using test::FlatDocument;
using test::FlatTrailer;

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Distinct bytes at every position, so that a read from a wrong place
// shows.
std::string Pattern(size_t size) {
  std::string text(size, '\0');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return text;
}

// Two pages, each with a content stream (6 and 7); the second page's
// stream is large enough to be read past the block cache. Object 8 comes
// last, well before the table.
std::string TwoPagesWithContent() {
  test::PdfBuilder b = FlatDocument(2);
  b.Stream(6, "", "BT /F1 12 Tf 72 700 Td (first page) Tj ET");
  b.Stream(7, "", "% " + Pattern(size_t(limits::kSourceBlockBytes) * 12) + "\nBT (second page) Tj ET");
  b.Obj(8, "<< /Marker (after the streams) >>");
  // Keeps object 8 out of the blocks that reading the table brings in.
  b.Raw("% " + Pattern(size_t(limits::kSourceBlockBytes) * 3) + "\n");
  std::string text = b.WithTable(FlatTrailer(2));
  text.replace(static_cast<size_t>(b.Offset(4)) + 8, 29, "<</Type/Page/Contents 7 0 R>>");
  text.replace(static_cast<size_t>(b.Offset(3)) + 8, 29, "<</Type/Page/Contents 6 0 R>>");
  return text;
}

class SourceFile : public ::testing::Test {
 protected:
  void SetUp() override {
    FFolder = fs::path(::testing::TempDir()) / ("quarvel_source_" + std::to_string(::getpid()));
    fs::remove_all(FFolder);
    fs::create_directories(FFolder);
  }
  void TearDown() override { fs::remove_all(FFolder); }

  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path path = FFolder / name;
    WriteFile(path, text);
    return path;
  }

  fs::path FFolder;
};

// Reads of every shape (inside a block, across a border, larger than a
// block, past the end) give the bytes at that place, and small reads come
// back from the cache instead of the file.
TEST_F(SourceFile, ReadsGiveTheBytesOfTheirPlace) {
  const int64_t block = limits::kSourceBlockBytes;
  const std::string text = Pattern(size_t(block) * 5 + 123);
  auto source = TPDFSource::OpenFile(Write("pattern.bin", text));
  ASSERT_NE(source, nullptr);
  EXPECT_FALSE(source->InMemory());
  EXPECT_EQ(source->Size(), static_cast<int64_t>(text.size()));
  const struct {
    int64_t pos;
    int64_t count;
  } reads[] = {
      {0, 10},           {block - 3, 7},         {block * 2 - 1, block},  {block * 3, block},
      {5, block * 3},    {block * 5 + 100, 500}, {block * 5 + 123, 1},    {-4, 8},
      {block * 4 + 9, 0}, {block, block * 4 + 123},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(std::to_string(r.pos) + " +" + std::to_string(r.count));
    const int64_t pos = std::max<int64_t>(r.pos, 0);
    const std::string expected = pos < static_cast<int64_t>(text.size()) && r.count > 0
                                     ? text.substr(size_t(pos), size_t(r.count))
                                     : std::string();
    EXPECT_EQ(source->View(r.pos, r.count), expected);
    EXPECT_EQ(source->Copy(r.pos, r.count), expected);
  }
  EXPECT_FALSE(source->CameShort());

  auto fresh = TPDFSource::OpenFile(FFolder / "pattern.bin");
  for (int i = 0; i < 100; ++i) EXPECT_EQ(fresh->View(block + 10, 20), text.substr(size_t(block) + 10, 20));
  EXPECT_EQ(fresh->BytesRead(), block);
  // A base moves every position.
  fresh->SetBase(1000);
  EXPECT_EQ(fresh->Size(), static_cast<int64_t>(text.size()) - 1000);
  EXPECT_EQ(fresh->View(0, 50), text.substr(1000, 50));
  EXPECT_EQ(TPDFSource::OpenFile(FFolder / "absent.pdf"), nullptr);
}

// The repair scan over a file read in blocks finds the headers and the
// trailer a scan of the same bytes in memory finds, also those that
// straddle a block border.
TEST_F(SourceFile, RepairScanInBlocksFindsWhatTheWholeScanFinds) {
  std::string text = "%PDF-1.4\n";
  int num = 1;
  while (text.size() < (size_t(3) << 20)) {
    text += std::to_string(num) + " 0 obj\n<< /N " + std::to_string(num + 1) + " >>\nendobj\n";
    ++num;
    if (num % 1000 == 0) text += std::string(size_t(num % 97), ' ');  // moves the headers against the borders
  }
  text += "trailer\n<< /Size " + std::to_string(num) + " /Root 1 0 R >>\n%%EOF\n";
  TKexRawAnalyser whole;
  whole.Load(TBytesView(text));
  std::istringstream stream(text);
  TKexRawAnalyser blocks;
  blocks.LoadFromStream(stream);
  ASSERT_EQ(whole.GetObjectCount(), num - 1);
  ASSERT_EQ(blocks.GetObjectCount(), whole.GetObjectCount());
  for (int i = 0; i < whole.GetObjectCount(); ++i) {
    ASSERT_EQ(blocks.GetObjNum(i), whole.GetObjNum(i)) << i;
    ASSERT_EQ(blocks.GetLocation(i), whole.GetLocation(i)) << i;
  }
  EXPECT_EQ(blocks.GetTrailer(), whole.GetTrailer());
  EXPECT_NE(blocks.GetTrailer().find("/Root 1 0 R"), std::string::npos);
}

// Loaded from a file, sound or damaged, a document reads the objects and
// streams (and saves the text) it reads loaded from memory, with the same
// warnings.
TEST_F(SourceFile, FileAndMemoryReadAlike) {
  const std::string sound = TwoPagesWithContent();
  std::string noTable = sound.substr(0, sound.find("xref"));  // rebuilt by the scan
  std::string moved = sound;
  moved.insert(moved.find("6 0 obj"), "% moves stream 6 and all after it\n");
  const std::string junk = "junk before the header\n" + sound;
  const struct {
    const char* name;
    const std::string* text;
  } cases[] = {{"sound", &sound}, {"no_table", &noTable}, {"moved", &moved}, {"junk", &junk}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFDocument fromFile;
    ASSERT_EQ(fromFile.LoadFromFile(Write(std::string(c.name) + ".pdf", *c.text)), kLoadOK);
    EXPECT_FALSE(fromFile.Source().InMemory());
    TPDFDocument fromMemory;
    ASSERT_EQ(fromMemory.LoadFromString(*c.text), kLoadOK);
    ASSERT_EQ(fromFile.GetPageCount(), 2);
    for (int objNum : {6, 7}) {
      auto* a = PDFCast<TPDFStream>(fromFile.Resolve(objNum));
      auto* b = PDFCast<TPDFStream>(fromMemory.Resolve(objNum));
      ASSERT_NE(a, nullptr);
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(a->GetStream(), b->GetStream());
    }
    EXPECT_EQ(test::SavedText(fromFile), test::SavedText(fromMemory));
    EXPECT_EQ(fromFile.Diagnostics().Warnings().size(), fromMemory.Diagnostics().Warnings().size());
    EXPECT_EQ(fromFile.IsRepaired(), fromMemory.IsRepaired());
  }
}

// Released stream data is read again as it was, and only the file's own
// unchanged data goes; the objects stay where they are.
TEST_F(SourceFile, DroppedStreamsReadAgainAlike) {
  const std::string text = TwoPagesWithContent();
  for (const bool fromFile : {true, false}) {
    SCOPED_TRACE(fromFile ? "file" : "memory");
    TPDFDocument d;
    ASSERT_EQ(fromFile ? d.LoadFromFile(Write("drop.pdf", text)) : d.LoadFromString(text), kLoadOK);
    auto* first = PDFCast<TPDFStream>(d.Resolve(6));
    auto* second = PDFCast<TPDFStream>(d.Resolve(7));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const TBytes firstData = first->GetStream();
    const TBytes secondData = second->GetStream();
    second->SetTo("BT (changed) Tj ET", false);

    EXPECT_EQ(d.ReleaseReadData(), static_cast<int64_t>(firstData.size()));
    EXPECT_TRUE(first->DataDropped());
    EXPECT_FALSE(second->DataDropped());
    EXPECT_EQ(d.Resolve(6), first);
    EXPECT_EQ(first->GetStream(), firstData);
    EXPECT_EQ(first->GetDecodedStream(), "BT /F1 12 Tf 72 700 Td (first page) Tj ET");
    EXPECT_FALSE(first->GetChanged());
    EXPECT_EQ(second->GetStream(), "BT (changed) Tj ET");
    // Read again, it can be released again; nothing read since, nothing goes.
    EXPECT_EQ(d.ReleaseReadData(), static_cast<int64_t>(firstData.size()));
    EXPECT_EQ(d.ReleaseReadData(), 0);
    const std::string saved = test::SavedText(d);
    EXPECT_NE(saved.find("(first page)"), std::string::npos);
    EXPECT_NE(saved.find("(changed)"), std::string::npos);
    EXPECT_EQ(saved.find("(second page)"), std::string::npos);
    EXPECT_NE(secondData.find("(second page)"), std::string::npos);
  }
}

// Saving over the file the document reads from replaces it, and the
// document still reads its dropped data (the old file's bytes) afterwards.
TEST_F(SourceFile, SavingOverTheLoadedFile) {
  const fs::path path = Write("over.pdf", TwoPagesWithContent());
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromFile(path), kLoadOK);
  auto* second = PDFCast<TPDFStream>(d.Resolve(7));
  ASSERT_NE(second, nullptr);
  const TBytes secondData = second->GetStream();
  EXPECT_GT(d.ReleaseReadData(), 0);
  d.SetInfo("Title", u"saved over");
  ASSERT_TRUE(d.SaveToFile(path)) << d.LastSaveError();
  EXPECT_EQ(second->GetStream(), secondData);
  EXPECT_EQ(PDFCast<TPDFStream>(d.Resolve(6))->GetDecodedStream(), "BT /F1 12 Tf 72 700 Td (first page) Tj ET");
  ASSERT_TRUE(d.SaveToFile(path)) << d.LastSaveError();

  TPDFDocument again;
  ASSERT_EQ(again.LoadFromFile(path), kLoadOK);
  EXPECT_EQ(again.GetInfo("Title"), u"saved over");
  EXPECT_EQ(PDFCast<TPDFStream>(again.Resolve(7))->GetStream(), secondData);
  EXPECT_EQ(test::SavedText(again), test::SavedText(d));
}

// A file cut short while it is open gives short data with a warning and
// objects past the cut that read as null; one removed reads on from the
// open file.
TEST_F(SourceFile, AFileThatChangesUnderTheDocument) {
  const std::string text = TwoPagesWithContent();
  const fs::path path = Write("cut.pdf", text);
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromFile(path), kLoadOK);
  auto* second = PDFCast<TPDFStream>(d.Resolve(7));
  ASSERT_NE(second, nullptr);
  const TBytes secondData = second->GetStream();
  d.ReleaseReadData();
  const size_t cut = static_cast<size_t>(second->SourcePos()) + 100;
  ASSERT_FALSE(d.FindObj(8)->Decoded());
  fs::resize_file(path, cut);

  EXPECT_EQ(second->GetStream(), secondData.substr(0, 100));
  EXPECT_TRUE(d.Diagnostics().Has(diag::TWarningKind::wkStreamDataDamaged));
  EXPECT_TRUE(d.Source().CameShort());
  // Object 8 lies past the cut and was not read yet.
  EXPECT_EQ(PDFCast<TPDFNull>(d.Resolve(8)) != nullptr, true);
  EXPECT_TRUE(d.Diagnostics().Has(diag::TWarningKind::wkObjectUnreadable));
  EXPECT_FALSE(test::SavedText(d).empty());

  const fs::path gone = Write("gone.pdf", text);
  TPDFDocument e;
  ASSERT_EQ(e.LoadFromFile(gone), kLoadOK);
  fs::remove(gone);
  EXPECT_EQ(e.GetInfo("Title"), u"Pages 2");
  EXPECT_EQ(PDFCast<TPDFStream>(e.Resolve(7))->GetStream(), secondData);
  EXPECT_NE(PDFCast<TPDFDictionary>(e.Resolve(8)), nullptr);
}

// Loading from a file reads the cross-reference data, the trailer, the
// catalog and the page tree, not the whole file.
TEST_F(SourceFile, LoadingReadsLittleOfALargeFile) {
  const std::string text = TwoPagesWithContent();
  TPDFDocument d;
  ASSERT_EQ(d.LoadFromFile(Write("large.pdf", text)), kLoadOK);
  EXPECT_EQ(d.GetPageCount(), 2);
  EXPECT_LT(d.Source().BytesRead(), static_cast<int64_t>(text.size()) / 2);
}

}  // namespace
}  // namespace quarvel::pdf
