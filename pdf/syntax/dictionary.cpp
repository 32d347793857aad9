/*
 * Keeps a PDF dictionary as a list of key and value pointers in insertion order, searched linearly
 * by the bytes of the key. Edits go through that list and set the changed flag, which HasChangedAt
 * combines with the state of the values. Entries taken from a dictionary of another owner first
 * pass through text, so that the list receives objects made by its own owner.
 */
#include "pdf/syntax/dictionary.h"

#include <algorithm>

#include "pdf/syntax/structure.h"

namespace quarvel::pdf {

TPDFEntry TPDFDictionary::GetEntry(int index) const {
  // An index out of range gives a default entry instead of an error.
  return index >= 0 && index < GetCount() ? FEntries[index] : TPDFEntry{};
}

void TPDFDictionary::Add(TBytesView keyName, TPDFObject* value) {
  // A dictionary that directly held itself would send recursive walks such as WriteTo round in a
  // circle.
  if (value == this) return;
  TPDFName* key = GetOwner()->NewCommonName(keyName);
  const int index = FindIndexByKeyName(keyName);
  if (index >= 0) {
    // Replacing keeps the entry's position in the list; the old value is only dropped, not purged.
    FEntries[index] = TPDFEntry{key, value};
  } else {
    FEntries.push_back(TPDFEntry{key, value});
  }
  SetChanged(true);
}

// Returns the first match or -1, and never the index of an entry with a null key.
int TPDFDictionary::FindIndexByKeyName(TBytesView key) const {
  for (size_t i = 0; i < FEntries.size(); ++i) {
    if (FEntries[i].Key != nullptr && FEntries[i].Key->GetValue() == key) return static_cast<int>(i);
  }
  return -1;
}

TPDFObject* TPDFDictionary::FindValueByKeyName(TBytesView key, bool followRef) const {
  const int index = FindIndexByKeyName(key);
  if (index < 0) return nullptr;
  TPDFObject* value = FEntries[index].Value;
  return followRef ? FollowRef(value) : value;
}

// Only takes the entry out of the list; PurgeKey also purges its key and value.
bool TPDFDictionary::DeleteEntryByKeyName(TBytesView key) {
  const int index = FindIndexByKeyName(key);
  if (index < 0) return false;
  FEntries.erase(FEntries.begin() + index);
  SetChanged(true);
  return true;
}

void TPDFDictionary::PurgeKey(TBytesView key) {
  const int index = FindIndexByKeyName(key);
  if (index < 0) return;
  // Copied because erase invalidates the element. The key needs no null test later, as the search
  // matches only entries that have one.
  const TPDFEntry entry = FEntries[index];
  FEntries.erase(FEntries.begin() + index);
  if (entry.Value != nullptr) entry.Value->Purge();
  entry.Key->Purge();
  SetChanged(true);
}

void TPDFDictionary::RenameKey(TBytesView oldName, TBytesView newName) {
  TPDFName* renamed = nullptr;
  for (TPDFEntry& entry : FEntries) {
    if (entry.Key == nullptr || entry.Key->GetValue() != oldName) continue;
    // A fresh key object: the old one may be shared with other dictionaries.
    if (renamed == nullptr) renamed = GetOwner()->NewCommonName(newName);
    entry.Key = renamed;
    SetChanged(true);
  }
}

// Purges the keys and values too, whereas RemoveKeys just forgets them.
void TPDFDictionary::Clear() {
  for (const TPDFEntry& entry : FEntries) {
    if (entry.Key != nullptr) entry.Key->Purge();
    if (entry.Value != nullptr) entry.Value->Purge();
  }
  FEntries.clear();
  SetChanged(true);
}

void TPDFDictionary::RemoveKeys() {
  FEntries.clear();
  SetChanged(true);
}

std::vector<TPDFEntry> TPDFDictionary::EntriesInThisFactory(const TPDFDictionary* dict) const {
  // With the same owner the list is copied but its objects are shared, so both dictionaries point
  // to the same values.
  if (dict->GetOwner() == GetOwner()) return dict->FEntries;
  // Another document's objects cannot be borrowed: copy them through text.
  const TBytes text = dict->Output();
  // Text that does not decode to a dictionary yields an empty list.
  if (const auto* copy = PDFCast<TPDFDictionary>(GetOwner()->Decode(text))) return copy->FEntries;
  return {};
}

void TPDFDictionary::Assign(const TPDFDictionary* dict) {
  if (dict == nullptr || dict == this) return;
  FEntries = EntriesInThisFactory(dict);
  SetChanged(true);
}

void TPDFDictionary::AddDict(const TPDFDictionary* dict) {
  if (dict == nullptr || dict == this) return;
  for (const TPDFEntry& entry : EntriesInThisFactory(dict)) {
    // Existing keys win: adding A 2 and B 3 to a dictionary with A 1 leaves A 1 and B 3.
    if (entry.Key == nullptr || FindIndexByKeyName(entry.Key->GetValue()) >= 0) continue;
    FEntries.push_back(entry);
    SetChanged(true);
  }
}

TBytes TPDFDictionary::DictType() const {
  if (const auto* name = PDFCast<TPDFName>(FindValueByKeyName("Type"))) return name->GetValue();
  return {};
}

// The default covers a missing key as well as a value that is not a number.
int32_t TPDFDictionary::IntValue(TBytesView key, int32_t defaultValue) const {
  if (const auto* number = PDFCast<TPDFNumeric>(FindValueByKeyName(key, true))) return number->AsInteger();
  return defaultValue;
}

// Names and strings give their bytes and an array its written text; other kinds, numbers included,
// give an empty result.
TBytes TPDFDictionary::StringValue(TBytesView key) const {
  const TPDFObject* value = FindValueByKeyName(key, true);
  if (const auto* name = PDFCast<TPDFName>(value)) return name->GetValue();
  if (const auto* str = PDFCast<TPDFString>(value)) return str->AsString();
  if (const auto* array = PDFCast<TPDFArray>(value)) return array->Output();
  return {};
}

// Compares pointers, not contents, and looks only at direct entries, keys included.
bool TPDFDictionary::HasChild(const TPDFObject* obj) const {
  if (obj == nullptr) return false;
  return std::any_of(FEntries.begin(), FEntries.end(),
                     [obj](const TPDFEntry& e) { return e.Key == obj || e.Value == obj; });
}

void TPDFDictionary::WriteTo(TBytes& out, int depth) const {
  // A failure inside an entry (out of memory) passes to the caller: the
  // text of a dictionary is either whole or not written at all.
  out += "<<\n";
  for (const TPDFEntry& entry : FEntries) {
    if (entry.Key == nullptr) continue;  // an entry without a key has no text
    WriteChild(entry.Key, out, depth + 1);
    out += ' ';
    WriteChild(entry.Value, out, depth + 1);
    // A nested dictionary already ends its text with a newline, so none is added after it.
    if (out.back() != '\n') out += '\n';
  }
  out += ">>\n";
}

bool TPDFDictionary::HasChangedAt(int depth) const {
  // The own flag answers without a walk; otherwise only the values are asked, one level deeper.
  if (GetChanged()) return true;
  return std::any_of(FEntries.begin(), FEntries.end(),
                     [depth](const TPDFEntry& e) { return ChildChanged(e.Value, depth + 1); });
}

void TPDFDictionary::ShiftAt(int32_t offset, bool zeroGen, int depth) {
  // Keys are names and refer to no other object, so only values are passed on.
  for (const TPDFEntry& entry : FEntries) ShiftChild(entry.Value, offset, zeroGen, depth + 1);
}

}  // namespace quarvel::pdf
