// Speed of the syntax layer on real files: parsing every object, decoding
// every stream, and reading the cross-reference data (the chain and the
// repair scan). The largest files of the corpus are picked at run time.
// Number tokens with extreme exponents and mantissas are timed too: they
// must cost about their length, not their value.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/syntax/syntax.h"

namespace {

using namespace quarvel::pdf;
namespace fs = std::filesystem;

constexpr size_t kFilesToBench = 4;

// Where one object's text lies: in the file, or in a decoded object stream.
struct TObjectText {
  const TBytes* Source;
  size_t Pos;  // first byte after "obj", or the member's offset
};

// One corpus file with its objects and streams located once, outside the
// timed loops.
struct TCorpusFile {
  std::string Name;
  TBytes Data;
  std::map<int32_t, std::pair<int64_t, char>> Table;  // newest entry per object
  std::vector<TObjectText> Objects;
  std::vector<TBytes> ObjectStreams;  // decoded; Objects point into them
  TPDFStructure Factory;              // owns Streams
  std::vector<TPDFStream*> Streams;
  // Streams whose first filter decodes in the chain (image codecs pass
  // their data through untouched and would only measure a copy).
  std::vector<TPDFStream*> Encoded;
};

TBytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

bool DecodesInChain(const TPDFStream* stream) {
  TPDFObject* filter = stream->GetDictionary()->FindValueByKeyName("Filter");
  if (auto* list = PDFCast<TPDFArray>(filter)) filter = list->GetItem(0);
  const auto* name = PDFCast<TPDFName>(filter);
  if (name == nullptr) return false;
  const auto kind = quarvel::filters::GetFilterKind(name->GetValue());
  return quarvel::filters::IsStreamFilter(kind) && kind != quarvel::filters::TFilterKind::fkCrypt;
}

// Position just after "obj" of the header at offset, or npos.
size_t BodyAt(const TBytes& file, int64_t offset) {
  if (offset < 0 || offset >= static_cast<int64_t>(file.size())) return TBytes::npos;
  const size_t keyword = file.find("obj", static_cast<size_t>(offset));
  if (keyword == TBytes::npos || keyword > static_cast<size_t>(offset) + 40) return TBytes::npos;
  return keyword + 3;
}

// The object at a file offset, with its stream data attached when a stream
// follows the dictionary.
TPDFObject* ReadObject(TCorpusFile& f, int64_t offset) {
  const size_t body = BodyAt(f.Data, offset);
  if (body == TBytes::npos) return nullptr;
  size_t length = 0;
  TPDFObject* obj = f.Factory.DecodeWithLength(f.Data, length, body);
  auto* dict = PDFCast<TPDFDictionary>(obj);
  size_t at = f.Data.find_first_not_of(" \r\n", body + length);
  if (dict == nullptr || at == TBytes::npos || f.Data.compare(at, 6, "stream") != 0) return obj;
  at += 6;
  at += f.Data.compare(at, 2, "\r\n") == 0 ? 2 : (f.Data.compare(at, 1, "\n") == 0 ? 1 : 0);
  int32_t size = dict->IntValue("Length", -1);
  if (size < 0 || static_cast<size_t>(size) > f.Data.size() - at) {
    const size_t end = f.Data.find("endstream", at);
    size = static_cast<int32_t>((end == TBytes::npos ? f.Data.size() : end) - at);
  }
  return f.Factory.NewStreamWithDict(f.Data.substr(at, static_cast<size_t>(size)), dict);
}

void Locate(TCorpusFile& f) {
  TPDFXRefReader reader(f.Data);
  reader.SetOnXRefItem([&](int32_t num, int64_t n, int32_t, char type) { f.Table.emplace(num, std::make_pair(n, type)); });
  if (!reader.ReadXRef(reader.FindXRefPos()) || f.Table.empty()) {
    TKexRawAnalyser scan;
    scan.Load(f.Data);
    for (int i = 0; i < scan.GetObjectCount(); ++i) f.Table[scan.GetObjNum(i)] = {scan.GetLocation(i), 'n'};
  }
  // Indirect Length values resolve through the table.
  f.Factory.SetOnIndObjLookup([&f](TPDFIndRef*, int32_t num, int32_t) -> TPDFObject* {
    auto it = f.Table.find(num);
    if (it == f.Table.end() || it->second.second != 'n') return nullptr;
    const size_t body = BodyAt(f.Data, it->second.first);
    return body == TBytes::npos ? nullptr : f.Factory.Decode(TBytesView(f.Data).substr(body, 64));
  });

  for (const auto& [num, entry] : f.Table) {
    if (entry.second != 'n') continue;
    const size_t body = BodyAt(f.Data, entry.first);
    if (body == TBytes::npos) continue;
    f.Objects.push_back({&f.Data, body});
    auto* stream = PDFCast<TPDFStream>(ReadObject(f, entry.first));
    if (stream == nullptr) continue;
    f.Streams.push_back(stream);
    if (DecodesInChain(stream)) f.Encoded.push_back(stream);
    if (stream->GetDictionary()->DictType() == "ObjStm") f.ObjectStreams.push_back(stream->GetDecodedStream());
  }
  // Object stream members: pairs of numbers, then the objects from First.
  f.ObjectStreams.shrink_to_fit();  // Objects point into these: no more moves
  size_t streamIndex = 0;
  for (TPDFStream* stream : f.Streams) {
    if (stream->GetDictionary()->DictType() != "ObjStm") continue;
    const TBytes& data = f.ObjectStreams[streamIndex++];
    const int32_t first = stream->GetDictionary()->IntValue("First", 0);
    const int32_t count = stream->GetDictionary()->IntValue("N", 0);
    TPDFStructure header;
    size_t pos = 0;
    for (int32_t i = 0; i < count; ++i) {
      size_t length = 0;
      header.DecodeWithLength(data, length, pos);
      pos += length;
      const auto* offset = PDFCast<TPDFNumeric>(header.DecodeWithLength(data, length, pos));
      pos += length;
      if (offset == nullptr) break;
      const size_t at = static_cast<size_t>(first) + static_cast<size_t>(offset->AsInteger());
      if (at < data.size()) f.Objects.push_back({&data, at});
    }
  }
}

void BM_ParseObjects(benchmark::State& state, TCorpusFile* f) {
  size_t bytes = 0;
  for (auto _ : state) {
    TPDFStructure s;
    bytes = 0;
    for (const TObjectText& o : f->Objects) {
      size_t length = 0;
      benchmark::DoNotOptimize(s.DecodeWithLength(*o.Source, length, o.Pos));
      bytes += length;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["objects/s"] =
      benchmark::Counter(static_cast<double>(f->Objects.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DecodeStreams(benchmark::State& state, TCorpusFile* f) {
  size_t decoded = 0;
  size_t raw = 0;
  for (auto _ : state) {
    decoded = 0;
    raw = 0;
    for (const TPDFStream* stream : f->Encoded) {
      decoded += stream->GetDecodedStream().size();
      raw += stream->GetStream().size();
    }
  }
  // Bytes are those produced; "in/s" the encoded bytes consumed.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * decoded));
  state.counters["in/s"] = benchmark::Counter(static_cast<double>(raw), benchmark::Counter::kIsIterationInvariantRate,
                                              benchmark::Counter::kIs1024);
  state.counters["streams/s"] =
      benchmark::Counter(static_cast<double>(f->Encoded.size()), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_XRefChain(benchmark::State& state, TCorpusFile* f) {
  size_t entries = 0;
  for (auto _ : state) {
    entries = 0;
    TPDFXRefReader reader(f->Data);
    reader.SetOnXRefItem([&](int32_t, int64_t, int32_t, char) { ++entries; });
    benchmark::DoNotOptimize(reader.ReadXRef(reader.FindXRefPos()));
  }
  state.counters["entries/s"] =
      benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RawScan(benchmark::State& state, TCorpusFile* f) {
  int found = 0;
  for (auto _ : state) {
    TKexRawAnalyser scan;
    scan.Load(f->Data);
    found = scan.GetObjectCount();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f->Data.size()));
  state.counters["objects/s"] = benchmark::Counter(found, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ExtremeNumbers(benchmark::State& state) {
  const TBytes longMantissa = TBytes(1 << 20, '9') + "E-1048570";
  for (auto _ : state) {
    for (const char* text : {"1E999999999999", "1E-999999999999", "9E2147483648", "1E99999999999999999999999"}) {
      benchmark::DoNotOptimize(ParsePDFNumberToken(text));
    }
    benchmark::DoNotOptimize(ParsePDFNumberToken(longMantissa));
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RegisterBenchmark("ExtremeNumbers", BM_ExtremeNumbers);
  const fs::path dir = fs::path(QUARVEL_CORPUS_DIR) / "pdfjs";
  if (!fs::is_directory(dir)) {
    std::printf("bench_syntax: no corpus at %s, only the corpus-free cases\n", dir.string().c_str());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  }
  std::vector<fs::directory_entry> pdfs;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().extension() == ".pdf") pdfs.push_back(entry);
  }
  std::sort(pdfs.begin(), pdfs.end(), [](const auto& a, const auto& b) { return a.file_size() > b.file_size(); });
  pdfs.resize(std::min(pdfs.size(), kFilesToBench));

  std::vector<std::unique_ptr<TCorpusFile>> files;
  for (const auto& entry : pdfs) {
    auto f = std::make_unique<TCorpusFile>();
    f->Name = entry.path().filename().string();
    f->Data = ReadFile(entry.path());
    Locate(*f);
    std::printf("%s: %zu bytes, %zu objects, %zu streams (%zu filtered)\n", f->Name.c_str(), f->Data.size(),
                f->Objects.size(), f->Streams.size(), f->Encoded.size());
    benchmark::RegisterBenchmark(("ParseObjects/" + f->Name).c_str(), BM_ParseObjects, f.get());
    benchmark::RegisterBenchmark(("DecodeStreams/" + f->Name).c_str(), BM_DecodeStreams, f.get());
    benchmark::RegisterBenchmark(("XRefChain/" + f->Name).c_str(), BM_XRefChain, f.get());
    benchmark::RegisterBenchmark(("RawScan/" + f->Name).c_str(), BM_RawScan, f.get());
    files.push_back(std::move(f));
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
