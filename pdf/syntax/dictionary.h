// TPDFDictionary: key/value entries in insertion order.
#pragma once

#include <span>
#include <vector>

#include "pdf/syntax/object.h"

namespace quarvel::pdf {

struct TPDFEntry {
  TPDFName* Key = nullptr;
  TPDFObject* Value = nullptr;
};

class TPDFDictionary final : public TPDFObject {
 public:
  static constexpr char kSpyType = 'D';
  TPDFDictionary(TPDFCreateKey, TPDFStructure* owner) : TPDFObject(owner, kSpyType) {}

  int GetCount() const { return static_cast<int>(FEntries.size()); }
  // A pair of nullptrs outside 0..count-1.
  TPDFEntry GetEntry(int index) const;
  std::span<const TPDFEntry> Entries() const { return FEntries; }

  // The key becomes a common name of the factory. An existing key keeps its
  // position and takes the new value; adding a dictionary to itself does
  // nothing.
  void Add(TBytesView keyName, TPDFObject* value);
  // First entry whose key equals key byte for byte, or -1.
  int FindIndexByKeyName(TBytesView key) const;
  // That entry's value (nullptr when absent); with followRef a reference is
  // resolved one level.
  TPDFObject* FindValueByKeyName(TBytesView key, bool followRef = false) const;

  bool DeleteEntryByKeyName(TBytesView key);
  // Deletes the entry and gives its key and value back to the factory.
  void PurgeKey(TBytesView key);
  void RenameKey(TBytesView oldName, TBytesView newName);
  // Empties the dictionary, giving keys and values back to the factory.
  void Clear();
  // Empties the dictionary without touching the objects.
  void RemoveKeys();

  // Makes the entries equal to dict's: shared objects within one factory,
  // a deep copy (through PDF text) across factories.
  void Assign(const TPDFDictionary* dict);
  // Appends dict's entries whose keys are not present yet (same copying).
  void AddDict(const TPDFDictionary* dict);

  // The Type entry when it is a name, else empty.
  TBytes DictType() const;
  // The value (one reference followed) as an integer when it is a number.
  int32_t IntValue(TBytesView key, int32_t defaultValue) const;
  // The value (one reference followed): a name's or string's bytes, an
  // array's PDF text, else empty.
  TBytes StringValue(TBytesView key) const;

  bool HasChild(const TPDFObject* obj) const override;

 protected:
  void WriteTo(TBytes& out, int depth) const override;
  bool HasChangedAt(int depth) const override;
  void ShiftAt(int32_t offset, bool zeroGen, int depth) override;

 private:
  ~TPDFDictionary() override = default;
  friend class TPDFParser;
  friend class TPDFStructure;
  std::vector<TPDFEntry>& MutableEntries() { return FEntries; }
  // The entries of dict, as objects of this dictionary's factory.
  std::vector<TPDFEntry> EntriesInThisFactory(const TPDFDictionary* dict) const;

  std::vector<TPDFEntry> FEntries;
};

}  // namespace quarvel::pdf
