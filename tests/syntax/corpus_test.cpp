// Real-world files through the cross-reference reader, the repair scan and
// the object parser: every object the tables point at is parsed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "pdf/syntax/syntax.h"

namespace quarvel::pdf {
namespace {

namespace fs = std::filesystem;

TEST(Corpus, EveryIndexedObjectParses) {
  const fs::path dir = fs::path(QUARVEL_CORPUS_DIR) / "pdfjs";
  if (!fs::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
  int files = 0;
  int chainsRead = 0;
  int64_t objects = 0;
  int64_t dictionaries = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() != ".pdf") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string file = buffer.str();
    ++files;

    TPDFXRefReader reader(file);
    std::vector<int64_t> offsets;
    reader.SetOnXRefItem([&](int32_t, int64_t n, int32_t, char type) {
      if (type == 'n') offsets.push_back(n);
    });
    chainsRead += reader.ReadXRef(reader.FindXRefPos());

    TKexRawAnalyser scan;
    scan.Load(file);
    for (int i = 0; i < scan.GetObjectCount(); ++i) offsets.push_back(scan.GetLocation(i));

    TPDFStructure s;
    for (const int64_t offset : offsets) {
      if (offset < 0 || offset >= static_cast<int64_t>(file.size())) continue;
      const size_t body = file.find("obj", static_cast<size_t>(offset));
      if (body == std::string::npos || body > static_cast<size_t>(offset) + 40) continue;
      size_t length = 0;
      const TPDFObject* obj = s.DecodeWithLength(file, length, body + 3);
      ASSERT_NE(obj, nullptr);
      ++objects;
      dictionaries += obj->SpyType() == TPDFDictionary::kSpyType;
      const TBytes text = obj->Output();
      TPDFStructure again;
      EXPECT_EQ(again.Decode(text)->Output(), text) << entry.path() << " @" << offset;
    }
  }
  // Almost every file of the corpus has a readable chain and mostly
  // dictionary objects; far fewer would mean the reader or parser broke.
  EXPECT_GT(chainsRead, files * 9 / 10);
  EXPECT_GT(dictionaries, objects / 2);
}

}  // namespace
}  // namespace quarvel::pdf
