/*
 * Finds objects of a PDF file by number and parses them on demand. Construction reads the header,
 * then the cross-reference chain, which fills the entry table and the list of trailers. After that
 * a request goes from the entry to the object's text, either at a file position or inside a
 * decoded object stream, and from there to ParseObject. Parsing can itself ask for other objects,
 * such as a stream's length, so reads nest; FReading lists those in progress and stops cycles and
 * runaway depth.
 */
#include "pdf/direct/direct_reader.h"

#include <algorithm>
#include <istream>

#include "pdf/document/header.h"
#include "pdf/direct/direct_object_bytes.h"
#include "base/limits.h"
#include "pdf/syntax/xref_reader.h"

namespace quarvel::pdf {

class TSmartPDFReader::TReadGuard {
 public:
  TReadGuard(TSmartPDFReader& reader, int32_t objNum) : FReader(reader), FAllowed(reader.MayRead(objNum)) {
    if (FAllowed) FReader.FReading.push_back(objNum);
  }
  // Guards end in the reverse order of their start, so the last entry is this guard's own. A
  // refused guard added nothing and must remove nothing.
  ~TReadGuard() {
    if (FAllowed) FReader.FReading.pop_back();
  }
  TReadGuard(const TReadGuard&) = delete;
  TReadGuard& operator=(const TReadGuard&) = delete;
  explicit operator bool() const { return FAllowed; }

 private:
  TSmartPDFReader& FReader;
  bool FAllowed;
};

namespace {

int64_t FileSize(std::istream& file) {
  // Seeking fails on a stream whose fail bit is still set, so old state is cleared first.
  file.clear();
  file.seekg(0, std::ios::end);
  const auto end = file.tellg();
  return end < 0 ? 0 : static_cast<int64_t>(end);
}

// A count or position from a dictionary: negative and unreadable values are
// 0, and values beyond any file are cut to a bound instead of overflowing.
int64_t NonNegativeInteger(const TPDFNumeric& number) {
  constexpr double kBound = double(int64_t(1) << 40);
  const double value = number.AsDouble();
  // NaN fails the comparison and gives 0 as well. The cut comes before the cast, which is
  // undefined for a double outside the integer's range: 1e300 becomes 1099511627776.
  return value >= 0 ? static_cast<int64_t>(std::min(value, kBound)) : 0;
}

}  // namespace

// FTable is built from FFileSize, so FFileSize must stay declared before it in the class.
TSmartPDFReader::TSmartPDFReader(std::istream& file) : FFile(file), FFileSize(FileSize(file)), FTable(FFileSize) {
  // Installed before any trailer is parsed, so references in FStructure resolve through GetObject
  // from the start.
  SetLookup(nullptr);
  const std::optional<TBytes> version = ReadHeaderVersion(ReadAt(0, kHeaderSearchBytes));
  if (!version) {
    FErrorCode = ecBadHeader;
    return;
  }
  FVersion = *version;
  ReadCrossReference(file);
}

void TSmartPDFReader::ReadCrossReference(std::istream& file) {
  TPDFXRefReader xref(file);
  const int64_t start = xref.FindXRefPos();
  bool complete = false;
  if (start > 0) {
    xref.SetOnXRefItem([this](int32_t objNum, int64_t n, int32_t gen, char type) { FTable.AddItem(objNum, n, gen, type); });
    xref.SetOnXRefTrailer([this](TBytesView text) {
      if (auto* dict = PDFCast<TPDFDictionary>(FStructure.Decode(text))) FPreviousTrailers.push_back(dict);
    });
    complete = xref.ReadXRef(start);
  }
  FTable.Finish([this](int64_t pos) { return ReadAt(pos, 7); });
  // Trailers gathered from a chain that broke off stay in the list, but FTrailerDict remains null,
  // so callers must check ErrorCode first.
  if (!complete || FPreviousTrailers.empty()) {
    FErrorCode = ecBadTrailer;
    return;
  }
  FTrailerDict = FPreviousTrailers.front();
  FIsEncrypted = FTrailerDict->FindValueByKeyName("Encrypt") != nullptr;
}

void TSmartPDFReader::SetLookup(TIndObjLookupEvent handler) {
  if (!handler) handler = [this](TPDFIndRef*, int32_t objNum, int32_t) { return GetObject(objNum); };
  FStructure.SetOnIndObjLookup(std::move(handler));
}

bool TSmartPDFReader::MayRead(int32_t objNum) const {
  // For example, an object whose stream length refers back to the object itself is refused on the
  // second request instead of recursing without end.
  return FReading.size() < static_cast<size_t>(limits::kMaxDirectReadNesting) &&
         std::find(FReading.begin(), FReading.end(), objNum) == FReading.end();
}

TPDFObject* TSmartPDFReader::GetObject(int32_t objNum, TPDFStructure* structure) {
  return structure != nullptr ? GetRawObject(objNum, *structure) : GetCachedObject(objNum);
}

TPDFObject* TSmartPDFReader::GetRawObject(int32_t objNum, TPDFStructure& structure) {
  TReadGuard guard(*this, objNum);
  if (!guard) return nullptr;
  const TBytes source = GetObjectSource(objNum);
  return source.empty() ? nullptr : ParseObject(objNum, source, structure);
}

TPDFObject* TSmartPDFReader::GetCachedObject(int32_t objNum) {
  for (const auto& [number, obj] : FObjectCache) {
    if (number == objNum) return obj;
  }
  // A refusal depends only on what is being read at this moment, so it returns before the cache
  // and is not stored as a missing object.
  if (!MayRead(objNum)) return nullptr;
  TPDFObject* obj = GetRawObject(objNum, FStructure);
  // Checked after the read, because nested reads may have filled the cache meanwhile. Dropping an
  // entry forgets only the pointer; the object belongs to FStructure, and a later request parses a
  // new one.
  if (FObjectCache.size() >= kCacheSize) FObjectCache.pop_front();
  // A null result is cached too, which spares repeated attempts at an unreadable number while the
  // entry lasts.
  FObjectCache.emplace_back(objNum, obj);
  return obj;
}

TBytes TSmartPDFReader::GetObjectSource(int32_t objNum) {
  if (objNum < 1 || objNum > GetObjectCount()) return {};
  const TSmartXRefEntry* entry = FTable.Find(objNum);
  if (entry == nullptr) return {};
  // In a compressed entry Offset is the number of the object stream and GenNum the index within
  // it, not a position and a generation.
  if (entry->Type == 'c') {
    if (entry->Offset > limits::kMaxObjectNumber) return {};
    return CompressedMember(objNum, static_cast<int32_t>(entry->Offset), entry->GenNum).value_or(TBytes());
  }
  if (entry->Type != 'n') return {};
  TBytes bytes = ReadPositioned(entry->Offset);
  const TBytesView body = ObjectBody(bytes);
  if (body.empty()) return {};
  // The body is a view into bytes, so the pointer difference is the length of the prefix to drop:
  // 8 for "12 0 obj<<". The check above keeps out the empty view, which may have no data pointer.
  bytes.erase(0, static_cast<size_t>(body.data() - bytes.data()));
  return bytes;
}

TBytes TSmartPDFReader::ReadAt(int64_t pos, int64_t count) {
  if (pos < 0 || pos >= FFileSize || count < 1) return {};
  // The count is cut to what the file still holds: at position 990 of a 1000-byte file, a request
  // for 50 bytes gives 10.
  TBytes bytes(static_cast<size_t>(std::min(count, FFileSize - pos)), '\0');
  // An earlier read may have left the end-of-file or fail state set, which would make the next
  // read fail.
  FFile.clear();
  FFile.seekg(pos);
  FFile.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(FFile.gcount(), 0)));
  return bytes;
}

TBytes TSmartPDFReader::ReadPositioned(int64_t offset) {
  const int64_t next = FTable.NextPosition(offset);
  // A negative next position means that no known position follows, so the read runs to the end of
  // the file.
  return ReadAt(offset, (next < 0 ? FFileSize : next) - offset);
}

std::optional<TBytes> TSmartPDFReader::CompressedMember(int32_t objNum, int32_t streamNum, int32_t index) {
  const TPDFObjectStream* objects = ObjectStream(streamNum);
  if (objects == nullptr || index >= objects->N()) return std::nullopt;
  const std::optional<TBytesView> member = objects->Member(objNum, index);
  if (!member) return std::nullopt;
  // Copied out because a later call to ObjectStream may drop the decoded stream that the view
  // points into.
  return TBytes(*member);
}

const TPDFObjectStream* TSmartPDFReader::ObjectStream(int32_t streamNum) {
  if (const auto it = FObjectStreams.find(streamNum); it != FObjectStreams.end()) return it->second.first.get();
  // A stream that cannot be read now because it is being read is not
  // remembered as missing.
  if (!MayRead(streamNum)) return nullptr;
  // The raw stream is parsed into a factory of its own, freed on return; only the decoded data is
  // kept.
  TPDFStructure scratch;
  scratch.SetOnIndObjLookup([this](TPDFIndRef*, int32_t objNum, int32_t) { return GetObject(objNum); });
  std::unique_ptr<TPDFObjectStream> decoded;
  size_t bytes = 0;
  if (auto* stream = PDFCast<TPDFStream>(GetRawObject(streamNum, scratch))) {
    if (FIsEncrypted && FOnObjStreamDecrypt) FOnObjStreamDecrypt(streamNum, stream);
    const TPDFDictionary* dict = stream->GetDictionary();
    const auto* n = PDFCast<TPDFNumeric>(dict->FindValueByKeyName("N", true));
    const auto* first = PDFCast<TPDFNumeric>(dict->FindValueByKeyName("First", true));
    if (dict->DictType() == "ObjStm" && n != nullptr && first != nullptr) {
      TBytes data = stream->GetDecodedStreamWithLookup([this](TPDFIndRef* ref) { return GetObject(ref->ObjNum()); });
      bytes = data.size();
      decoded = std::make_unique<TPDFObjectStream>(std::move(data), NonNegativeInteger(*first),
                                                   NonNegativeInteger(*n));
    }
  }
  while (FObjectStreamBytes + bytes > limits::kMaxDirectObjectStreamBytes && !FObjectStreamOrder.empty()) {
    const auto oldest = FObjectStreams.find(FObjectStreamOrder.front());
    FObjectStreamBytes -= oldest->second.second;
    FObjectStreams.erase(oldest);
    FObjectStreamOrder.pop_front();
  }
  FObjectStreamBytes += bytes;
  FObjectStreamOrder.push_back(streamNum);
  // The number is remembered even when nothing was decoded. The returned pointer holds only until
  // a later call drops the stream.
  return FObjectStreams.emplace(streamNum, std::make_pair(std::move(decoded), bytes)).first->second.first.get();
}

std::optional<double> TSmartPDFReader::StreamLength(const TPDFDictionary& dict) {
  TPDFObject* length = dict.FindValueByKeyName("Length");
  // This is a nested read. When it is refused or finds no number, the length counts as undeclared
  // and FindStreamExtent looks for the last "endstream" instead.
  if (const auto* ref = PDFCast<TPDFIndRef>(length)) length = GetObject(ref->ObjNum());
  if (const auto* number = PDFCast<TPDFNumeric>(length)) return number->AsDouble();
  return std::nullopt;
}

TPDFObject* TSmartPDFReader::ParseObject(int32_t objNum, TBytesView body, TPDFStructure& structure) {
  size_t length = 0;
  TPDFObject* obj = structure.DecodeWithLength(body, length, 0);
  // DecodeWithLength leaves in length the offset where the dictionary ended. Without a "stream"
  // after it, or without a usable extent, the object stays a plain dictionary.
  if (auto* dict = PDFCast<TPDFDictionary>(obj); dict != nullptr && body.find("stream", length) != TBytesView::npos) {
    if (const auto extent = FindStreamExtent(body, length, StreamLength(*dict))) {
      obj = structure.NewStreamWithDict(TBytes(body.substr(extent->Start, extent->Length)), dict);
    }
  }
  obj->Own(objNum, GetGenNum(objNum));
  return obj;
}

int32_t TSmartPDFReader::GetGenNum(int32_t objNum) const {
  if (objNum < 1 || objNum > GetObjectCount()) return 0;
  const TSmartXRefEntry* entry = FTable.Find(objNum);
  // A compressed entry keeps its stream index in GenNum, which must not be passed on as a
  // generation.
  return entry == nullptr || entry->Type == 'c' ? 0 : entry->GenNum;
}

bool TSmartPDFReader::IsCompact(int32_t objNum) const {
  const TSmartXRefEntry* entry = FTable.Find(objNum);
  return entry != nullptr && entry->Type == 'c';
}

TPDFDictionary* TSmartPDFReader::FindDict(TBytesView key) {
  for (TPDFDictionary* trailer : FPreviousTrailers) {
    TPDFObject* value = trailer->FindValueByKeyName(key);
    if (const auto* ref = PDFCast<TPDFIndRef>(value)) value = GetObject(ref->ObjNum());
    // A reference that resolves to nothing lets the search go on to an older trailer, but an
    // object of another type ends it with null.
    if (value != nullptr) return PDFCast<TPDFDictionary>(value);
  }
  return nullptr;
}

TPDFIndRef* TSmartPDFReader::FindDictRef(TBytesView key) {
  for (TPDFDictionary* trailer : FPreviousTrailers) {
    // The first trailer with the key decides, and the reference is not resolved; a direct value
    // gives null.
    if (TPDFObject* value = trailer->FindValueByKeyName(key)) return PDFCast<TPDFIndRef>(value);
  }
  return nullptr;
}

}  // namespace quarvel::pdf
