// Fuzz target for cross-reference reading: the input is a whole file. The
// chain is read from "startxref", from memory and through a stream (both
// must report the same), the repair scan runs over the bytes, and a few of
// the objects found are resolved, streams and object streams included.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/syntax/syntax.h"

namespace {

using namespace quarvel::pdf;

// Objects resolved per input, and how deep one resolution may pull in
// others (a stream's indirect Length, the object stream of a member).
constexpr int kMaxResolved = 24;
constexpr int kMaxNesting = 4;
// Members of an object stream whose offsets are read at most.
constexpr int kMaxStreamMembers = 4096;

void Check(bool ok) {
  if (!ok) std::abort();
}

// Everything one reader reported, in order.
struct TReports {
  std::vector<std::string> Lines;
  std::map<int32_t, std::pair<int64_t, int32_t>> Entries;  // newest entry per object: n, gen
  std::map<int32_t, char> Types;

  void Attach(TPDFXRefReader& reader) {
    reader.SetOnXRefItem([this](int32_t num, int64_t n, int32_t gen, char type) {
      Check(num >= 0 && num <= quarvel::limits::kMaxObjectNumber);
      Lines.push_back("i " + std::to_string(num) + " " + std::to_string(n) + " " + std::to_string(gen) + " " + type);
      if (Entries.emplace(num, std::make_pair(n, gen)).second) Types[num] = type;
    });
    reader.SetOnXRefTrailer([this](TBytesView trailer) { Lines.push_back("t " + std::string(trailer)); });
    reader.SetOnXRefRead([this](int64_t pos) { Lines.push_back("r " + std::to_string(pos)); });
  }
};

// Resolves objects of the file through the reported table, the way a
// document would, with every lookup bounded.
class TResolver {
 public:
  TResolver(TBytesView file, const TReports& table) : FFile(file), FTable(table) {
    FFactory.SetOnIndObjLookup([this](TPDFIndRef*, int32_t num, int32_t) { return Resolve(num); });
  }

  TPDFObject* Resolve(int32_t num) {
    if (auto it = FDone.find(num); it != FDone.end()) return it->second;
    auto entry = FTable.Entries.find(num);
    if (entry == FTable.Entries.end() || FNesting >= kMaxNesting || FResolved >= kMaxResolved) return nullptr;
    ++FResolved;
    ++FNesting;
    FDone[num] = nullptr;  // a cycle back to num finds nothing
    TPDFObject* obj = nullptr;
    const char type = FTable.Types.at(num);
    if (type == 'n') {
      obj = ReadAt(entry->second.first);
    } else if (type == 'c') {
      obj = FromObjectStream(static_cast<int32_t>(entry->second.first), entry->second.second);
    }
    --FNesting;
    FDone[num] = obj;
    return obj;
  }

  // The object whose "num gen obj" header is at offset, its stream data
  // attached and decoded.
  TPDFObject* ReadAt(int64_t offset) {
    if (offset < 0 || offset >= static_cast<int64_t>(FFile.size())) return nullptr;
    const size_t keyword = FFile.find("obj", static_cast<size_t>(offset));
    if (keyword == TBytesView::npos || keyword > static_cast<size_t>(offset) + 40) return nullptr;
    size_t length = 0;
    TPDFObject* obj = FFactory.DecodeWithLength(FFile, length, keyword + 3);
    Check(keyword + 3 + length <= FFile.size());
    auto* dict = PDFCast<TPDFDictionary>(obj);
    size_t at = keyword + 3 + length;
    while (at < FFile.size() && (FFile[at] == ' ' || FFile[at] == '\r' || FFile[at] == '\n')) ++at;
    if (dict == nullptr || FFile.substr(at, 6) != "stream") return obj;
    at += 6;
    if (FFile.substr(at, 2) == "\r\n") {
      at += 2;
    } else if (FFile.substr(at, 1) == "\n") {
      at += 1;
    }
    const int32_t declared = dict->IntValue("Length", -1);
    size_t size = declared >= 0 ? static_cast<size_t>(declared) : 0;
    if (declared < 0 || size > FFile.size() - at) {
      const size_t end = FFile.find("endstream", at);
      size = end == TBytesView::npos ? FFile.size() - at : end - at;
    }
    TPDFStream* stream = FFactory.NewStreamWithDict(TBytes(FFile.substr(at, size)), dict);
    FDecoded[stream] = stream->GetDecodedStream();
    return stream;
  }

  // Member index of the object stream numbered streamNum.
  TPDFObject* FromObjectStream(int32_t streamNum, int32_t index) {
    auto* stream = PDFCast<TPDFStream>(Resolve(streamNum));
    if (stream == nullptr || index < 0 || index >= kMaxStreamMembers) return nullptr;
    const TBytes& data = FDecoded[stream];
    const int32_t first = stream->GetDictionary()->IntValue("First", -1);
    if (first < 0) return nullptr;
    size_t pos = 0;
    int32_t memberOffset = -1;
    for (int32_t i = 0; i <= index; ++i) {
      size_t length = 0;
      FFactory.DecodeWithLength(data, length, pos);
      pos += length;
      const auto* offset = PDFCast<TPDFNumeric>(FFactory.DecodeWithLength(data, length, pos));
      pos += length;
      if (offset == nullptr) return nullptr;
      memberOffset = offset->AsInteger();
    }
    const int64_t at = int64_t(first) + memberOffset;
    if (memberOffset < 0 || at >= static_cast<int64_t>(data.size())) return nullptr;
    size_t length = 0;
    return FFactory.DecodeWithLength(data, length, static_cast<size_t>(at));
  }

  TPDFStructure& Factory() { return FFactory; }

 private:
  TBytesView FFile;
  const TReports& FTable;
  TPDFStructure FFactory;
  std::map<int32_t, TPDFObject*> FDone;
  std::map<const TPDFStream*, TBytes> FDecoded;
  int FNesting = 0;
  int FResolved = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const TBytesView file(reinterpret_cast<const char*>(bytes), size);

  // The chain, read from memory and through a stream.
  TReports memory;
  TPDFXRefReader fromMemory(file);
  memory.Attach(fromMemory);
  const int64_t start = fromMemory.FindXRefPos();
  const bool chainRead = fromMemory.ReadXRef(start);

  std::istringstream in{std::string(file)};
  TReports streamed;
  TPDFXRefReader fromStream(in);
  streamed.Attach(fromStream);
  Check(fromStream.FindXRefPos() == start);
  Check(fromStream.ReadXRef(start) == chainRead);
  Check(streamed.Lines == memory.Lines);
  Check(fromStream.IsHybrid() == fromMemory.IsHybrid());
  Check(fromStream.SubsectionCount() == fromMemory.SubsectionCount());

  // The repair scan, over memory and through a stream.
  TKexRawAnalyser scan;
  scan.Load(file);
  TKexRawAnalyser scanStream;
  in.clear();
  scanStream.LoadFromStream(in);
  Check(scanStream.GetObjectCount() == scan.GetObjectCount());
  Check(scanStream.GetTrailer() == scan.GetTrailer());
  for (int i = 0; i < scan.GetObjectCount(); ++i) {
    const int64_t at = scan.GetLocation(i);
    Check(at >= 0 && at < static_cast<int64_t>(size) && file[static_cast<size_t>(at)] >= '0' &&
          file[static_cast<size_t>(at)] <= '9');
    Check(scanStream.GetLocation(i) == at && scanStream.GetObjNum(i) == scan.GetObjNum(i) &&
          scanStream.GetGenNum(i) == scan.GetGenNum(i));
  }

  // A few objects: the trailer's root, the table's first entries, then
  // what the scan found.
  TResolver resolver(file, memory);
  for (const std::string& line : memory.Lines) {
    if (line.starts_with("t ")) {
      auto* trailer = PDFCast<TPDFDictionary>(resolver.Factory().Decode(TBytesView(line).substr(2)));
      if (trailer != nullptr) trailer->FindValueByKeyName("Root", true);
      break;
    }
  }
  for (const auto& [num, entry] : memory.Entries) resolver.Resolve(num);
  for (int i = 0; i < scan.GetObjectCount() && i < kMaxResolved; ++i) resolver.ReadAt(scan.GetLocation(i));
  const TBytes& repairTrailer = scan.GetTrailer();
  if (!repairTrailer.empty()) resolver.Factory().Decode(repairTrailer);
  return 0;
}
