// TPDFFontCollection: the font cache. Fonts named by reference are
// analysed once per object number and found again through an index sorted
// by object number; a direct dictionary is analysed at every call.
#include "pdf/fonts/font_collection.h"

#include <algorithm>

#include "base/limits.h"
#include "pdf/document/document.h"
#include "pdf/fonts/font_analysis.h"
#include "pdf/fonts/font_collection_impl.h"
#include "pdf/syntax/syntax.h"

namespace quarvel::pdf::fonts {

using namespace quarvel::pdf;

TPDFFontCollectionData* TPDFFontCollection::TImpl::Find(uint32_t objNum) const {
  const auto it = std::lower_bound(Index.begin(), Index.end(), objNum,
                                   [](const std::pair<uint32_t, size_t>& entry, uint32_t n) { return entry.first < n; });
  return it != Index.end() && it->first == objNum ? Records[it->second].get() : nullptr;
}

TPDFFontCollection::TPDFFontCollection(TPDFDocument& document) : FImpl(std::make_unique<TImpl>(document)) {}

TPDFFontCollection::~TPDFFontCollection() = default;

TPDFFontCollectionData* TPDFFontCollection::GetFontData(TPDFIndRef* ref) {
  FImpl->Current = nullptr;
  if (ref == nullptr || ref->ObjNum() <= 0) return nullptr;
  const auto objNum = static_cast<uint32_t>(ref->ObjNum());
  if (TPDFFontCollectionData* found = FImpl->Find(objNum)) return FImpl->Current = found;
  // A reference to nothing makes no record (and is asked again next time).
  if (FImpl->Objects.Resolve(ref) == nullptr) return nullptr;
  if (FImpl->Records.size() >= limits::kMaxFontRecords) {
    FImpl->Objects.LimitHit(limits::kMaxFontRecords, ref->ObjNum());
    return nullptr;
  }
  TFontAnalysisContext context{FImpl->Objects, FImpl->CMaps, FImpl->Parsed, FInstallFonts};
  std::unique_ptr<TPDFFontCollectionData> record = AnalyseFont(context, ref);
  record->ObjNum = objNum;
  const size_t position = FImpl->Records.size();
  FImpl->Records.push_back(std::move(record));
  const auto at = std::lower_bound(FImpl->Index.begin(), FImpl->Index.end(), objNum,
                                   [](const std::pair<uint32_t, size_t>& entry, uint32_t n) { return entry.first < n; });
  FImpl->Index.insert(at, {objNum, position});
  return FImpl->Current = FImpl->Records.back().get();
}

TPDFFontCollectionData* TPDFFontCollection::GetFontDataFromDict(TPDFDictionary* dict) {
  FImpl->Current = nullptr;
  if (dict == nullptr) return nullptr;
  const bool full = FImpl->Records.size() >= limits::kMaxFontRecords;
  if (full || FImpl->DirectAnalyses >= limits::kMaxDirectFontAnalyses) {
    // A dictionary analysed before gets its latest record again; a new one
    // is still analysed while records may be added.
    const auto latest = FImpl->DirectLatest.find(dict);
    if (latest != FImpl->DirectLatest.end()) {
      FImpl->Objects.LimitHit(limits::kMaxDirectFontAnalyses, -1);
      return FImpl->Current = FImpl->Records[latest->second].get();
    }
    if (full) {
      FImpl->Objects.LimitHit(limits::kMaxFontRecords, -1);
      return nullptr;
    }
  }
  TFontAnalysisContext context{FImpl->Objects, FImpl->CMaps, FImpl->Parsed, FInstallFonts};
  std::unique_ptr<TPDFFontCollectionData> record = AnalyseFont(context, dict);
  record->ObjNum = 0;
  FImpl->DirectLatest[dict] = FImpl->Records.size();
  ++FImpl->DirectAnalyses;
  FImpl->Records.push_back(std::move(record));
  return FImpl->Current = FImpl->Records.back().get();
}

TPDFFontCollectionData* TPDFFontCollection::FastGetFontData(uint32_t objNum) {
  TPDFFontCollectionData* found = FImpl->Find(objNum);
  if (found != nullptr) FImpl->Current = found;
  return found;
}

TPDFFontCollectionData* TPDFFontCollection::Current() const { return FImpl->Current; }

}  // namespace quarvel::pdf::fonts
