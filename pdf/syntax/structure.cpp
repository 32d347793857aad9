/*
 * Creates PDF objects and keeps them in one pool until Clear, so containers and callers borrow
 * plain pointers. Two tables let names be shared: FSharedNames has a slot for each entry of a
 * fixed list, and FKeyNames grows with the dictionary keys it meets. Both point at pool objects
 * and have to be emptied together with the pool. Finding and registering indirect objects is left
 * to handlers that may be unset.
 */
#include "pdf/syntax/structure.h"

#include <algorithm>
#include <array>

#include "base/limits.h"
#include "pdf/syntax/text_string.h"

namespace quarvel::pdf {
namespace {

// Names that dictionaries use over and over; each is one shared object per
// factory.
constexpr std::array<TBytesView, 31> kCommonNames = {
    "MediaBox", "Length", "CropBox", "Type", "Subtype", "Name", "Pages", "Page",
    "Parent", "Font", "Contents", "BaseFont", "PDF", "Text", "ImageB", "ImageC",
    "ImageI", "Resources", "ProcSet", "ExtGState", "Type1", "TrueType",
    "WinAnsiEncoding", "Filter", "FlateDecode", "Annot", "URI", "Goto", "XYZ",
    "kzLr", "Kestrin"};

// The index is also the slot in FSharedNames, so both must keep the same order and size. The
// comparison is exact, including case.
int CommonNameIndex(TBytesView value) {
  for (size_t i = 0; i < kCommonNames.size(); ++i) {
    if (kCommonNames[i] == value) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

TPDFStructure::TPDFStructure() { Clear(); }

TPDFStructure::~TPDFStructure() = default;

// Ends the life of the objects handed out so far. It also puts the precision back to 4, so a
// caller's SetPrecision must be repeated afterwards. The constructor relies on it to size
// FSharedNames, which NewCommonName indexes without a check.
void TPDFStructure::Clear() {
  FKeyNames.clear();
  FPool.Clear();
  FSharedNames.assign(kCommonNames.size(), nullptr);
  FPDFPrecNum = 4;
}

void TPDFStructure::SetPrecision(int places) { FPDFPrecNum = std::clamp(places, 0, kMaxPrecision); }

TPDFNull* TPDFStructure::NewNull() { return Changed(Make<TPDFNull>()); }
TPDFDictionary* TPDFStructure::NewDictionary() { return Changed(Make<TPDFDictionary>()); }
TPDFBoolean* TPDFStructure::NewBoolean(bool value) { return Changed(Make<TPDFBoolean>(value)); }
TPDFNumeric* TPDFStructure::NewNumeric(double value) { return Changed(Make<TPDFNumeric>(value)); }

TPDFName* TPDFStructure::NewName(TBytesView value) {
  return Changed(Make<TPDFName>(TBytes(value), false, false));
}

// "FlateDecode" is entry 24 of the list, so each call returns the one object in that slot, made on
// first use. A value outside the list gets a new object on every call. A change made to a shared
// name shows wherever it is used.
TPDFName* TPDFStructure::NewCommonName(TBytesView value) {
  const int index = CommonNameIndex(value);
  if (index < 0) return Changed(Make<TPDFName>(TBytes(value), true, false));
  // A reference to the slot, so the assignment below fills the table itself.
  TPDFName*& shared = FSharedNames[index];
  if (shared == nullptr) shared = Changed(Make<TPDFName>(TBytes(value), true, true));
  return shared;
}

TPDFName* TPDFStructure::KeyName(TBytesView value) {
  if (const auto found = FKeyNames.find(value); found != FKeyNames.end()) return found->second;
  // Once the table is full, keys already in it are still shared, while new ones get an unshared
  // object each time. This bounds the table when a file has very many different keys.
  if (FKeyNames.size() >= limits::kMaxSharedKeyNames) return Make<TPDFName>(TBytes(value), false, false);
  TPDFName* name = Make<TPDFName>(TBytes(value), false, true);
  FKeyNames.emplace(TBytes(value), name);
  return name;
}

TPDFString* TPDFStructure::NewString(TBytesView value, TPDFStringMode mode) {
  return Changed(Make<TPDFString>(TBytes(value), mode));
}

TPDFString* TPDFStructure::NewTextString(TWideView value, int options) {
  TPDFString* str = Make<TPDFString>(TBytes(), smLiteral);
  str->SetToTextString(value, options);
  return str;
}

TPDFArray* TPDFStructure::NewArray(std::span<TPDFObject* const> items) {
  TPDFArray* array = Make<TPDFArray>();
  // Only the pointers are copied: the array refers to the caller's objects, not to duplicates.
  array->FItems.assign(items.begin(), items.end());
  return Changed(array);
}

TPDFArray* TPDFStructure::NewArray(std::initializer_list<TPDFObject*> items) {
  return NewArray(std::span<TPDFObject* const>(items.begin(), items.size()));
}

TPDFArray* TPDFStructure::NewIntArray(std::span<const int32_t> values) {
  TPDFArray* array = Make<TPDFArray>();
  array->FItems.reserve(values.size());
  // Each element is a number object of its own, so changing one in place, as TPDFRectangle does,
  // leaves the others alone.
  for (const int32_t v : values) array->FItems.push_back(NewNumeric(v));
  return Changed(array);
}

TPDFArray* TPDFStructure::NewDoubleArray(std::span<const double> values) {
  TPDFArray* array = Make<TPDFArray>();
  array->FItems.reserve(values.size());
  for (const double v : values) array->FItems.push_back(NewNumeric(v));
  return Changed(array);
}

TPDFIndRef* TPDFStructure::NewIndirectRef(int32_t objNum, int32_t genNum) {
  return Changed(Make<TPDFIndRef>(objNum, genNum));
}

TPDFStream* TPDFStructure::NewStream(TBytesView data, bool compress) {
  TPDFStream* stream = Make<TPDFStream>(NewDictionary(), TBytes());
  // SetTo fills in Length and Filter and marks the stream changed through SetStream, so Changed is
  // not needed here.
  stream->SetTo(data, compress);
  return stream;
}

TPDFStream* TPDFStructure::NewTextStream(TWideView text, bool compress) {
  TPDFStream* stream = Make<TPDFStream>(NewDictionary(), TBytes());
  stream->SetToTextString(text, compress);
  return stream;
}

// Stores the data as given and leaves Length and Filter alone, so dict must already describe the
// bytes. A dictionary created here for nullptr starts without either entry.
TPDFStream* TPDFStructure::NewStreamWithDict(TBytes data, TPDFDictionary* dict) {
  if (dict == nullptr) dict = NewDictionary();
  return Changed(Make<TPDFStream>(dict, std::move(data)));
}

void TPDFStructure::RemoveObject(TPDFObject*) {
  // Deliberately nothing: the object may still be borrowed by a page, a
  // field or another container, so it lives until Clear.
}

// Walks the whole pool and returns the first match in pool order, which need not be a shared name.
// The cost grows with the number of objects.
TPDFName* TPDFStructure::FindName(TBytesView value) const {
  for (TPDFObject* obj : FPool.Objects()) {
    if (auto* name = PDFCast<TPDFName>(obj); name != nullptr && name->GetValue() == value) return name;
  }
  return nullptr;
}

TPDFObject* TPDFStructure::GetObject(int index) const {
  return index >= 0 && index < GetObjectCount() ? FPool.At(static_cast<size_t>(index)) : nullptr;
}

void TPDFStructure::ReserveObjects(int count) {
  // A negative count cast to size_t would become a huge reservation, hence the test.
  if (count > 0) FPool.Reserve(static_cast<size_t>(count));
}

void TPDFStructure::ShiftIndRef(int32_t offset, bool zeroGen) {
  for (TPDFObject* obj : FPool.Objects()) {
    // Containers pass a shift on to their children, as TPDFStream::ShiftAt does. The references
    // are in the pool themselves, so calling containers too would shift them more than once.
    if (obj->SpyType() == TPDFIndRef::kSpyType) obj->ShiftIndRef(offset, zeroGen);
  }
}

TPDFObject* TPDFStructure::LookupIndObj(TPDFIndRef* sender, int32_t objNum, int32_t genNum) const {
  // Without a handler a reference resolves to nullptr.
  return FOnIndObjLookup ? FOnIndObjLookup(sender, objNum, genNum) : nullptr;
}

// False means no handler is set and both numbers are untouched. True says only that the handler
// ran; it receives the numbers by reference and may set them.
bool TPDFStructure::RegisterIndObj(TPDFObject* obj, int32_t& objNum, int32_t& genNum) const {
  if (!FOnNewIndObj) return false;
  FOnNewIndObj(obj, objNum, genNum);
  return true;
}

}  // namespace quarvel::pdf
