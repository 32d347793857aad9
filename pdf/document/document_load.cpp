// Opening a document from bytes: header, cross-reference data (rebuilt by a
// raw scan when it is unusable), encryption, page tree root, linearization.
#include <algorithm>
#include <fstream>
#include <istream>
#include <iterator>
#include <new>
#include <unordered_set>

#include "pdf/document/document.h"
#include "pdf/document/document_crypt.h"
#include "pdf/document/header.h"
#include "pdf/document/metadata_link.h"
#include "pdf/document/object_stream.h"
#include "pdf/syntax/byte_source.h"
#include "pdf/syntax/char_class.h"
#include "pdf/syntax/raw_analyser.h"
#include "pdf/syntax/xref_reader.h"

namespace quarvel::pdf {

int TPDFDocument::LoadFromFile(const std::filesystem::path& fileName, TWideView password) {
  std::unique_ptr<TPDFSource> source;
  try {
    source = TPDFSource::OpenFile(fileName);
  } catch (const std::bad_alloc&) {
    Reset();
    throw;
  } catch (...) {
    source.reset();
  }
#ifdef _WIN32
  // A file held open here cannot be renamed, replaced or deleted by other
  // programs (the C runtime does not share deletion), which callers of a
  // loaded document have always been free to do: the file is read whole
  // and closed, as before reading on demand.
  if (source != nullptr && !source->TakeIntoMemory()) source.reset();
#endif
  if (source == nullptr) {
    Reset();
    return kLoadFailed;
  }
  const int result = LoadFromSource(std::move(source), password);
  if (result == kLoadOK) FSourcePath = fileName;
  return result;
}

int TPDFDocument::LoadFromStream(std::istream& stream, TWideView password) {
  TBytes bytes;
  try {
    // A stream handed over after an earlier read may still carry a fail bit, and with it set the
    // seek to the end would not work.
    stream.clear();
    stream.seekg(0, std::ios::end);
    const std::streamoff size = stream.tellg();
    stream.seekg(0);
    if (size > 0) {
      bytes.resize(static_cast<size_t>(size));
      stream.read(bytes.data(), size);
      // A read can deliver fewer bytes than the size promised; the buffer is cut to what came, so
      // no zero padding is parsed as file content.
      bytes.resize(static_cast<size_t>(stream.gcount()));
    } else {
      // A stream that cannot seek reports -1 and is read to its end from where it stands. An empty
      // stream also lands here and gives no bytes.
      stream.clear();
      bytes.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }
  } catch (const std::bad_alloc&) {
    // Running out of memory says nothing about the file: the caller hears it.
    Reset();
    throw;
  } catch (...) {
    Reset();
    return kLoadFailed;
  }
  return LoadFromString(std::move(bytes), password);
}

int TPDFDocument::LoadFromString(TBytes bytes, TWideView password) {
  std::unique_ptr<TPDFSource> source;
  try {
    source = std::make_unique<TPDFSource>(std::move(bytes));
  } catch (const std::bad_alloc&) {
    Reset();
    throw;
  }
  return LoadFromSource(std::move(source), password);
}

int TPDFDocument::LoadFromSource(std::unique_ptr<TPDFSource> source, TWideView password) {
  try {
    Reset();
    FSourceFileSize = source->Size();
    FSource = std::move(source);
    int result = OpenStep(password);
    if (result == kLoadFailed) {
      // Junk before the header: the file starts at the first "%PDF-".
      TByteSource search(*FSource);
      const int64_t header = search.FindForward("%PDF-", 1, FSource->Size());
      if (header > 0) {
        std::unique_ptr<TPDFSource> kept = std::move(FSource);
        const int64_t size = FSourceFileSize;
        Reset();
        FDiagnostics.Warn(diag::TWarningKind::wkHeaderJunk, -1, header);
        FSourceFileSize = size;
        kept->SetBase(header);
        FSource = std::move(kept);
        result = OpenStep(password);
      }
    }
    if (result != kLoadOK) {
      ResetKeepingWarnings();
      return result;
    }
    LoadMetadata();
    FChanged = false;
    return kLoadOK;
  } catch (const std::bad_alloc&) {
    Reset();
    throw;
  } catch (...) {
    ResetKeepingWarnings();
    return kLoadFailed;
  }
}

void TPDFDocument::ResetKeepingWarnings() {
  // The warnings say what was wrong with the file: they outlive the
  // document they came from.
  diag::TDiagnostics attempt = std::move(FDiagnostics);
  // The warnings are moved out before this call and back after it, as FDiagnostics belongs to the
  // state being reset.
  Reset();
  FDiagnostics = std::move(attempt);
}

int TPDFDocument::OpenStep(TWideView password) {
  const std::optional<TBytes> version = ReadHeaderVersion(FSource->View(0, kHeaderSearchBytes));
  if (!version) return kLoadFailed;
  FVersion = *version;
  if (!ReadCrossReference()) return kLoadFailed;
  if (const int result = SetUpEncryption(password); result != kLoadOK) return result;
  if (IsRepaired()) AddObjectStreamMembers();
  TPDFDictionary* root = FindPagesRoot();
  if (root == nullptr && !IsRepaired()) {
    // The cross-reference data looked sound but does not lead to the pages.
    if (!RebuildObjects()) return kLoadFailed;
    if (const int result = SetUpEncryption(password); result != kLoadOK) return result;
    AddObjectStreamMembers();
    root = FindPagesRoot();
  }
  if (root == nullptr) {
    FNoPagesDict = true;
    return kLoadFailed;
  }
  FPageTree = std::make_unique<TPDFPageTree>(root, GetIndObjCount());
  FPageTree->SetDiagnostics(&FDiagnostics);
  FPageTree->SetPage(1);
  DetectLinearization();
  return kLoadOK;
}

bool TPDFDocument::ReadCrossReference() {
  FTrailer = nullptr;
  FXRefPos = -1;
  FReadCompressed.clear();
  TXRefTable table;
  TPDFXRefReader reader{*FSource};
  reader.SetDiagnostics(&FDiagnostics);
  reader.SetOnXRefItem([&table](int32_t objNum, int64_t n, int32_t gen, char type) { table.AddItem(objNum, n, gen, type); });
  reader.SetOnXRefTrailer([&table](TBytesView text) { table.AddTrailer(text); });
  reader.SetOnXRefRead([&table](int64_t pos) {
    if (pos >= 0) table.AddSectionPosition(pos);
  });
  const int64_t start = reader.FindXRefPos();
  const bool read = start > 0 && reader.ReadXRef(start);
  if (read) FXRefPos = start;
  if (table.HasTrailer()) TakeTrailer(table.TrailerText());
  if (FTrailer != nullptr) {
    if (const auto* size = PDFCast<TPDFNumeric>(FTrailer->FindValueByKeyName("Size"))) {
      TByteSource probe(*FSource);
      if (table.RepairOffByOne(probe, size->AsInteger())) {
        FDiagnostics.Warn(diag::TWarningKind::wkXRefRenumbered, -1, start);
      }
    }
  }
  FHasXRefStream = reader.HasXRefStream();
  FIsHybrid = reader.IsHybrid();
  for (const TXRefEntry& entry : table.Entries()) {
    if (entry.Compressed) FReadCompressed.push_back(entry);
  }
  if (read && reader.TableBroken()) {
    // Entries after the break are lost: objects that no section lists
    // are taken from a scan of the file.
    for (const TXRefEntry& entry : table.AddUnlisted(RawScan())) {
      FDiagnostics.Warn(diag::TWarningKind::wkObjectUnlisted, entry.ObjNum, entry.Offset);
    }
  }
  BuildObjectList(table);
  FMaxObjNum = table.MaxObjNum();
  if (!read || table.AllOffsetsZero() || FTrailer == nullptr) return RebuildObjects();
  return true;
}

bool TPDFDocument::RebuildObjects() {
  TKexRawAnalyser scan;
  scan.SetDiagnostics(&FDiagnostics);
  TByteSource source(*FSource);
  scan.Load(source);
  TXRefTable table;
  table.TakeRawScan(scan);
  // Objects in object streams are invisible to the scan; the
  // cross-reference data may still know them.
  for (const TXRefEntry& entry : FReadCompressed) table.AddCompressed(entry.ObjNum, entry.ObjStrNum, entry.ObjStrIndex);
  BuildObjectList(table);
  FMaxObjNum = std::max(FMaxObjNum, table.MaxObjNum());
  FDiagnostics.Warn(diag::TWarningKind::wkXRefRebuilt, -1, FXRefPos);
  if (!scan.GetTrailer().empty()) TakeTrailer(scan.GetTrailer());
  if (FTrailer == nullptr) {
    SynthesizeTrailer();
    if (FTrailer != nullptr) FDiagnostics.Warn(diag::TWarningKind::wkTrailerRebuilt, -1, -1);
  }
  return FTrailer != nullptr;
}

void TPDFDocument::BuildObjectList(const TXRefTable& table) {
  FPageTree = std::make_unique<TPDFPageTree>();
  FIndObjIndex.clear();
  FIndObjList.clear();
  FObjectStreams.clear();
  std::vector<int64_t> known(table.SectionPositions().begin(), table.SectionPositions().end());
  std::vector<const TXRefEntry*> entries;
  entries.reserve(table.Entries().size());
  for (const TXRefEntry& entry : table.Entries()) {
    if (!entry.InUse) continue;
    entries.push_back(&entry);
    if (!entry.Compressed) known.push_back(entry.Offset);
  }
  std::sort(known.begin(), known.end());
  known.erase(std::unique(known.begin(), known.end()), known.end());
  // Writing order: members of object streams first, then by position.
  std::stable_sort(entries.begin(), entries.end(), [](const TXRefEntry* a, const TXRefEntry* b) {
    if (a->Compressed != b->Compressed) return a->Compressed;
    return !a->Compressed && a->Offset < b->Offset;
  });
  const int64_t size = FSource->Size();
  FIndObjList.reserve(entries.size());
  FIndObjIndex.reserve(entries.size());
  for (const TXRefEntry* entry : entries) {
    TPDFObjPlace place;
    place.Compact = entry->Compressed;
    place.ObjStrNum = entry->ObjStrNum;
    place.ObjStrIndex = entry->ObjStrIndex;
    if (!entry->Compressed) {
      place.Position = entry->Offset;
      const auto next = std::upper_bound(known.begin(), known.end(), entry->Offset);
      place.Length = (next != known.end() ? *next : size) - entry->Offset;
    }
    auto holder = std::make_unique<TPDFIndObj>(*this, entry->ObjNum, entry->GenNum, place);
    FIndObjIndex.emplace_back(entry->ObjNum, holder.get());
    FIndObjList.push_back(std::move(holder));
  }
  std::sort(FIndObjIndex.begin(), FIndObjIndex.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
}

void TPDFDocument::TakeTrailer(TBytesView text) {
  auto* trailer = PDFCast<TPDFDictionary>(FStructure.Decode(text));
  // Text that is not a dictionary leaves the current FTrailer as it was; callers test FTrailer,
  // not this call.
  if (trailer == nullptr) return;
  // A cross-reference stream's dictionary becomes a plain trailer.
  for (const char* key : {"Prev", "Type", "W", "Index", "Length", "Filter", "DecodeParms"}) {
    trailer->DeleteEntryByKeyName(key);
  }
  trailer->SetChanged(false);
  FTrailer = trailer;
}

void TPDFDocument::SynthesizeTrailer() {
  // The newest cross-reference stream's dictionary, else a trailer that
  // names the last catalog found.
  TPDFIndObj* catalog = nullptr;
  for (auto it = FIndObjList.rbegin(); it != FIndObjList.rend(); ++it) {
    TPDFIndObj& holder = **it;
    const TBytes head = HolderHead(holder);
    if (head.find("XRef") != TBytesView::npos) {
      auto* stream = PDFCast<TPDFStream>(holder.GetObj());
      if (stream != nullptr && stream->GetDictionary()->DictType() == "XRef") {
        TakeTrailer(stream->GetDictionary()->Output());
        if (FTrailer != nullptr) return;
      }
    }
    if (catalog == nullptr && head.find("Catalog") != TBytesView::npos) {
      auto* dict = PDFCast<TPDFDictionary>(holder.GetObj());
      if (dict != nullptr && dict->DictType() == "Catalog") catalog = &holder;
    }
  }
  if (catalog == nullptr) return;
  FTrailer = FStructure.NewDictionary();
  FTrailer->Add("Root", FStructure.NewIndirectRef(catalog->ObjNum(), catalog->GenNum()));
}

void TPDFDocument::AddObjectStreamMembers() {
  // The containers are gathered before anything is added, because the loop below appends to the
  // very list being walked here.
  std::vector<TPDFIndObj*> containers;
  for (auto it = FIndObjList.rbegin(); it != FIndObjList.rend(); ++it) {
    if (HolderHead(**it).find("ObjStm") != TBytesView::npos) containers.push_back(it->get());
  }
  // Newest (last in the file) first: the first object stream to offer a
  // number keeps it.
  std::unordered_set<int32_t> added;
  const size_t before = FIndObjList.size();
  for (TPDFIndObj* container : containers) {
    const TPDFObjectStream* objects = ObjectStreamAt(container->ObjNum());
    if (objects == nullptr) continue;
    const auto& index = objects->Index();
    for (size_t i = 0; i < index.size(); ++i) {
      const int32_t objNum = index[i].first;
      // New holders enter FIndObjIndex only after the loop, so the set is what catches a number
      // offered twice. If two object streams both hold object 12, the one later in the file
      // supplies it.
      if (FindObj(objNum) != nullptr || !added.insert(objNum).second) continue;
      TPDFObjPlace place;
      place.Compact = true;
      place.ObjStrNum = container->ObjNum();
      place.ObjStrIndex = static_cast<int32_t>(i);
      // Members of object streams have generation 0 by definition.
      FIndObjList.push_back(std::make_unique<TPDFIndObj>(*this, objNum, 0, place));
    }
  }
  for (size_t i = before; i < FIndObjList.size(); ++i) {
    FIndObjIndex.emplace_back(FIndObjList[i]->ObjNum(), FIndObjList[i].get());
  }
  std::sort(FIndObjIndex.begin(), FIndObjIndex.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

int TPDFDocument::SetUpEncryption(TWideView password) {
  // OpenStep may come here twice, so nothing from the first handler may remain.
  FSecurity.reset();
  FPasswordKind = pkNone;
  FUserPasswordBlank = false;
  const TPDFEncryptDictData data = ReadEncryptDict(*FTrailer);
  if (data.DictionaryPresent) {
    auto handler = std::make_unique<TPDFSecurityHandler>(data);
    FUserPasswordBlank = handler->CheckUserPassword(u"");
    FPasswordKind = handler->SetPassword(password);
    // A file that encrypts only its embedded files reads without a
    // password; the embedded files then stay as stored, and so does the
    // Encrypt dictionary that a save must keep for them.
    if (FPasswordKind == pkNone && !handler->ObjectsInClear()) {
      FNoPagesDict = true;
      return kLoadBadPassword;
    }
    // Set only once the password is accepted or not needed; otherwise the handler is dropped on
    // return.
    FSecurity = std::move(handler);
  }
  // From here on GetObj opens object stream members and decrypts. An object parsed earlier but not
  // yet decrypted is decrypted at its next GetObj.
  FCryptDecided = true;
  if (FSecurity != nullptr && FSecurity->CanDecrypt() && FTrailer->FindValueByKeyName("ID") == nullptr) {
    // Without an ID the document is decrypted now and saved in the clear.
    DecryptWholeDocument();
    // Comes after the decryption, since the standard handler can derive its key from the ID, and a
    // new ID must not meet data still under the old key.
    GetID();
  }
  return kLoadOK;
}

void TPDFDocument::DecryptWholeDocument() {
  for (const auto& holder : FIndObjList) {
    if (holder->Compact()) continue;
    // The data stays decrypted in memory: without the handler it could not
    // be read again from the file.
    if (auto* stream = PDFCast<TPDFStream>(holder->GetObj())) stream->SetSourceLink(-1, 0);
  }
  TPDFObject* entry = FTrailer->FindValueByKeyName("Encrypt");
  if (const auto* ref = PDFCast<TPDFIndRef>(entry)) RemoveHolder(ref->ObjNum());
  FTrailer->DeleteEntryByKeyName("Encrypt");
  FSecurity.reset();
}

TPDFDictionary* TPDFDocument::FindPagesRoot() {
  auto* catalog = PDFCast<TPDFDictionary>(FTrailer->FindValueByKeyName("Root", true));
  if (catalog == nullptr) return nullptr;
  auto* pages = PDFCast<TPDFDictionary>(catalog->FindValueByKeyName("Pages", true));
  if (pages == nullptr) return nullptr;
  const auto* type = PDFCast<TPDFName>(pages->FindValueByKeyName("Type", true));
  // A missing Type is accepted; only a Type that names something else starts the search.
  if (type == nullptr || type->GetValue() == "Pages") return pages;
  // Pages names something else: the last page tree root of the file.
  for (auto it = FIndObjList.rbegin(); it != FIndObjList.rend(); ++it) {
    if (HolderHead(**it).find("Pages") == TBytesView::npos) continue;
    auto* dict = PDFCast<TPDFDictionary>((*it)->GetObj());
    // A catalog also contains the word "Pages" as a key, so the text match alone is not enough.
    if (dict != nullptr && dict->DictType() == "Pages") {
      FDiagnostics.Warn(diag::TWarningKind::wkPageTreeRepaired, (*it)->ObjNum(), (*it)->Position());
      return dict;
    }
  }
  // Nothing better was found, so the dictionary that the catalog names is used in spite of its
  // Type.
  return pages;
}

void TPDFDocument::DetectLinearization() {
  FLinearized = false;
  const TBytes text = FSource->Copy(0, 1024);
  const TBytesView head = text;
  if (head.find("/Linearized") == TBytesView::npos) return;
  const size_t obj = head.find(" obj");
  if (obj == TBytesView::npos) return;
  // "num gen obj": the two numbers before the keyword.
  size_t p = obj;
  auto digitsBack = [&]() {
    const size_t end = p;
    while (p > 0 && chars::IsDigit(head[p - 1])) --p;
    return head.substr(p, end - p);
  };
  const TBytesView gen = digitsBack();
  while (p > 0 && chars::IsWhite(head[p - 1])) --p;
  const TBytesView num = digitsBack();
  if (gen.empty() || num.empty() || num.size() > 7) return;
  auto* dict = PDFCast<TPDFDictionary>(Resolve(std::stoi(TBytes(num)), 0));
  if (dict == nullptr || dict->FindIndexByKeyName("Linearized") < 0) return;
  FLinearized = true;
  // Saving rewrites the file, which is then no longer linearized.
  dict->RemoveKeys();
}

// Needs a trailer and settled encryption, and so runs only after OpenStep succeeds. Without a
// metadata stream FXMP is left as it is.
void TPDFDocument::LoadMetadata() {
  auto* catalog = PDFCast<TPDFDictionary>(FTrailer->FindValueByKeyName("Root", true));
  if (catalog == nullptr) return;
  if (const auto* metadata = PDFCast<TPDFStream>(catalog->FindValueByKeyName("Metadata", true))) {
    FXMP->LoadPacket(metadata->GetDecodedStream());
  }
}

}  // namespace quarvel::pdf
