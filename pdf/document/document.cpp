// The document's objects: its factory, the holders and their index, new
// objects, and the catalog, Info and ID accessors.
#include "pdf/document/document.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "pdf/document/document_crypt.h"
#include "pdf/document/metadata_link.h"
#include "pdf/document/object_stream.h"
#include "pdf/syntax/crypt_primitives.h"
#include "base/limits.h"
#include "pdf/syntax/byte_source.h"
#include "pdf/syntax/raw_analyser.h"

namespace quarvel::pdf {

// Diagnostics are attached before Reset, so the factory can already report while the first trailer
// is made. Reset then fills the members that other methods use without a null check: the source,
// the trailer and the page tree.
TPDFDocument::TPDFDocument() {
  FStructure.SetDiagnostics(&FDiagnostics);
  Reset();
}

// Defined here and not in the header, because the unique_ptr members need the complete types that
// the header only declares.
TPDFDocument::~TPDFDocument() = default;

// Brings the document back to the empty state, for the constructor and for reuse. FSaveError is
// not cleared, so LastSaveError still answers for the last save.
void TPDFDocument::Reset() {
  // Everything that borrows objects goes before the factory frees them.
  FPageTree = std::make_unique<TPDFPageTree>();
  FIndObjIndex.clear();
  FIndObjList.clear();
  FObjectStreams.clear();
  FRawScan.reset();
  FRawLast.clear();
  FReadCompressed.clear();
  FSecurity.reset();
  FStructure.Clear();
  InstallHandlers();
  // The old trailer belonged to the factory and went with Clear, so FTrailer must point to a new
  // dictionary before it is used again.
  FTrailer = FStructure.NewDictionary();
  FSource = std::make_unique<TPDFSource>(TBytes());
  FSourcePath.clear();
  FStreamsRead.clear();
  FSourceFileSize = 0;
  FVersion.clear();
  FPasswordKind = pkNone;
  FUserPasswordBlank = false;
  FXMP = NewMetadataLink();
  FXMPExplicit = false;
  FXRefPos = -1;
  FMaxObjNum = 0;
  FHasXRefStream = FIsHybrid = FLinearized = FNoPagesDict = FChanged = false;
  FDiagnostics.Clear();
  FCryptDecided = false;
}

// The factory calls back into this document to resolve references, number new objects and reload
// dropped stream data. The handlers capture this, so the document must stay at one address, which
// the deleted copy operations ensure.
void TPDFDocument::InstallHandlers() {
  FStructure.SetOnIndObjLookup(
      [this](TPDFIndRef*, int32_t objNum, int32_t genNum) { return Resolve(objNum, genNum); });
  FStructure.SetOnNewIndObj([this](TPDFObject* obj, int32_t& objNum, int32_t& genNum) {
    objNum = RegisterObject(obj);
    genNum = 0;
  });
  FStructure.SetOnStreamReload([this](const TPDFStream& stream) { return ReloadStream(stream); });
}

// The binary search stops at the first number not below objNum, so the match must still be
// checked: with holders 3 and 7, a search for 5 lands on 7 and gives nullptr.
TPDFIndObj* TPDFDocument::FindObj(int32_t objNum, int32_t) const {
  const auto it = std::lower_bound(FIndObjIndex.begin(), FIndObjIndex.end(), objNum,
                                   [](const auto& entry, int32_t n) { return entry.first < n; });
  return it != FIndObjIndex.end() && it->first == objNum ? it->second : nullptr;
}

TPDFObject* TPDFDocument::Resolve(int32_t objNum, int32_t genNum) {
  TPDFIndObj* holder = FindObj(objNum, genNum);
  return holder != nullptr ? holder->GetObj() : nullptr;
}

TPDFIndObj* TPDFDocument::GetIndObj(int index) const {
  return index >= 0 && index < GetIndObjCount() ? FIndObjList[static_cast<size_t>(index)].get() : nullptr;
}

void TPDFDocument::AddHolder(std::unique_ptr<TPDFIndObj> holder) {
  const int32_t objNum = holder->ObjNum();
  RemoveHolder(objNum);  // one holder a number
  const auto it = std::lower_bound(FIndObjIndex.begin(), FIndObjIndex.end(), objNum,
                                   [](const auto& entry, int32_t n) { return entry.first < n; });
  // The index borrows the pointer while the list owns the holder. The pointer has to be taken
  // before the move below empties the unique_ptr; it stays valid when the list grows, since only
  // the unique_ptrs move.
  FIndObjIndex.insert(it, {objNum, holder.get()});
  FIndObjList.push_back(std::move(holder));
}

void TPDFDocument::RemoveHolder(int32_t objNum) {
  const auto it = std::lower_bound(FIndObjIndex.begin(), FIndObjIndex.end(), objNum,
                                   [](const auto& entry, int32_t n) { return entry.first < n; });
  if (it == FIndObjIndex.end() || it->first != objNum) return;
  const TPDFIndObj* holder = it->second;
  // The index entry goes first, so the index does not point to a freed holder. The pointer was
  // copied out above because erase invalidates the iterator.
  FIndObjIndex.erase(it);
  std::erase_if(FIndObjList, [holder](const auto& h) { return h.get() == holder; });
}

int32_t TPDFDocument::RegisterObject(TPDFObject* obj) {
  // Above every number the file may use (free ones and the trailer's Size
  // too), so that an old reference to an unknown object does not find the
  // new one; a Size that leaves no room is not taken.
  const int64_t known = std::max<int64_t>(FIndObjIndex.empty() ? 0 : FIndObjIndex.back().first, FMaxObjNum);
  // With 15 as the highest known number, the candidate is 16. A Size of 20 raises it to 20 and
  // Size becomes 21; a Size of 13 is ignored, and Size becomes 17.
  int64_t objNum = known + 1;
  if (const auto* size = PDFCast<TPDFNumeric>(FTrailer->FindValueByKeyName("Size", true))) {
    const double declared = size->AsDouble();
    // Compared as doubles before the cast, so a NaN or a huge Size fails the test and is never
    // converted.
    if (declared > double(objNum) && declared <= double(limits::kMaxObjectNumber)) {
      objNum = static_cast<int64_t>(declared);
    }
  }
  // Thrown before obj, the holders or the trailer are touched, so a refused registration changes
  // nothing.
  if (objNum > limits::kMaxObjectNumber) throw std::length_error("no object number left");
  const auto number = static_cast<int32_t>(objNum);
  obj->Own(number, 0);
  AddHolder(std::make_unique<TPDFIndObj>(*this, number, 0, obj));
  FMaxObjNum = number;
  FTrailer->Add("Size", FStructure.NewNumeric(double(objNum + 1)));
  FChanged = true;
  return number;
}

TPDFIndRef* TPDFDocument::NewObjRef(TPDFObject* obj) { return FStructure.NewIndirectRef(RegisterObject(obj), 0); }

TPDFEncrypted TPDFDocument::GetEncrypted() const {
  return FSecurity != nullptr ? FSecurity->GetEncrypted() : peDecrypted;
}

void TPDFDocument::SetVersion(TBytesView version) {
  FVersion.assign(version);
  FChanged = true;
}

// A Root that does not yield a dictionary is replaced too. Creating the catalog registers an
// object, so this getter can raise Size and mark the document changed.
TPDFDictionary* TPDFDocument::GetCatalog() {
  if (auto* catalog = PDFCast<TPDFDictionary>(FTrailer->FindValueByKeyName("Root", true))) return catalog;
  TPDFDictionary* catalog = FStructure.NewDictionary();
  catalog->Add("Type", FStructure.NewName("Catalog"));
  FTrailer->Add("Root", NewObjRef(catalog));
  return catalog;
}

TPDFDictionary* TPDFDocument::GetInfoDict() {
  if (auto* info = PDFCast<TPDFDictionary>(FTrailer->FindValueByKeyName("Info", true))) return info;
  TPDFDictionary* info = FStructure.NewDictionary();
  FTrailer->Add("Info", NewObjRef(info));
  return info;
}

// An array with fewer than two items counts as missing and is replaced. The new one is stored in
// the trailer, so later calls return the same ID.
TPDFArray* TPDFDocument::GetID() {
  if (auto* id = PDFCast<TPDFArray>(FTrailer->FindValueByKeyName("ID", true)); id != nullptr && id->GetCount() >= 2) {
    return id;
  }
  // Two equal digests of the current date and time.
  const double days = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count() /
                          86400.0 + 25569.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.12f", days);
  const TBytes digest = crypt::MD5(text);
  TPDFArray* id = FStructure.NewArray({FStructure.NewString(digest, smHex), FStructure.NewString(digest, smHex)});
  FTrailer->Add("ID", id);
  return id;
}

TBytes TPDFDocument::HolderHead(const TPDFIndObj& holder) const {
  constexpr int64_t kHeadBytes = 4096;
  if (holder.Compact() || holder.Position() < 0 || holder.Position() >= FSource->Size()) return {};
  return FSource->Copy(holder.Position(), kHeadBytes);
}

const TKexRawAnalyser& TPDFDocument::RawScan() {
  if (FRawScan == nullptr) {
    FRawScan = std::make_unique<TKexRawAnalyser>();
    FRawScan->SetDiagnostics(&FDiagnostics);
    TByteSource source(*FSource);
    FRawScan->Load(source);
    // Scan order 4, 7, 4 gives the pairs (4,0), (7,1), (4,2), sorted to (4,2), (4,0), (7,1). A
    // lower_bound for 4 therefore finds its last occurrence, index 2.
    for (int i = 0; i < FRawScan->GetObjectCount(); ++i) FRawLast.emplace_back(FRawScan->GetObjNum(i), i);
    // Sorted by number, the last occurrence of each number first.
    std::stable_sort(FRawLast.begin(), FRawLast.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first || (a.first == b.first && a.second > b.second); });
  }
  return *FRawScan;
}

std::optional<TPDFObjPlace> TPDFDocument::RawPlace(int32_t objNum) {
  RawScan();
  const auto it = std::lower_bound(FRawLast.begin(), FRawLast.end(), objNum,
                                   [](const auto& entry, int32_t n) { return entry.first < n; });
  if (it == FRawLast.end() || it->first != objNum) return std::nullopt;
  TPDFObjPlace place;
  place.Position = FRawScan->GetLocation(it->second);
  const int next = it->second + 1;
  // The length runs to the next header in scan order, not to the next number: headers at 100 and
  // 260 give 160 bytes. The last object takes everything up to the end of the source.
  place.Length = (next < FRawScan->GetObjectCount() ? FRawScan->GetLocation(next) : FSource->Size()) - place.Position;
  return place;
}

const TPDFObjectStream* TPDFDocument::ObjectStreamAt(int32_t objStrNum) {
  // GetObj below may re-enter this method and add slots; the reference survives because std::map
  // does not move its elements.
  TObjectStreamSlot& slot = FObjectStreams[objStrNum];
  if (slot.Stream != nullptr) return slot.Stream.get();
  // This nullptr is not cached, so a later call tries again once the encryption is known or the
  // outer decoding has ended.
  if (slot.Busy || !FCryptDecided) return nullptr;  // object streams that need each other
  slot.Busy = true;
  TBytes data;
  int64_t first = 0;
  int64_t n = 0;
  try {
    TPDFIndObj* holder = FindObj(objStrNum);
    auto* stream = PDFCast<TPDFStream>(holder != nullptr && !holder->Compact() ? holder->GetObj() : nullptr);
    if (stream != nullptr && stream->GetDictionary()->DictType() == "ObjStm") {
      first = stream->GetDictionary()->IntValue("First", 0);
      n = stream->GetDictionary()->IntValue("N", 0);
      data = stream->GetDecodedStream();
    }
  } catch (...) {
    // Left set, Busy would make every later request for this stream return nullptr.
    slot.Busy = false;
    throw;
  }
  slot.Busy = false;
  // A number that holds no usable object stream gets one built from empty data, so the lookup is
  // not repeated.
  slot.Stream = std::make_unique<TPDFObjectStream>(std::move(data), first, n);
  return slot.Stream.get();
}

// Without a security handler that can decrypt, the object stays as it was parsed.
void TPDFDocument::DecryptHolderObject(int32_t objNum, int32_t genNum, TPDFObject* obj) {
  if (FSecurity != nullptr && FSecurity->CanDecrypt()) DecryptObject(*FSecurity, objNum, genNum, obj, &FDiagnostics);
}

}  // namespace quarvel::pdf
