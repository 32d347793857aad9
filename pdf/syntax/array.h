// TPDFArray: an ordered list of borrowed objects.
#pragma once

#include <span>
#include <vector>

#include "pdf/syntax/object.h"

namespace quarvel::pdf {

class TPDFArray final : public TPDFObject {
 public:
  static constexpr char kSpyType = 'A';
  TPDFArray(TPDFCreateKey, TPDFStructure* owner) : TPDFObject(owner, kSpyType) {}

  int GetCount() const { return static_cast<int>(FItems.size()); }
  // nullptr outside 0..count-1.
  TPDFObject* GetItem(int index) const;
  std::span<TPDFObject* const> Items() const { return FItems; }

  // Every change below marks the array changed. Out-of-range indexes do
  // nothing. Removed elements stay alive in the factory.
  void Add(TPDFObject* value);
  void Insert(int index, TPDFObject* value);  // index 0..count
  void Delete(int index);
  // Deletes the first element that is obj, or with byOutput the first whose
  // PDF text equals obj's; false when none matched.
  bool DeleteObj(const TPDFObject* obj, bool byOutput);
  void Replace(int index, TPDFObject* value);
  void ReplaceNoKill(int index, TPDFObject* value);
  // Moves the element at index to newPos; the ones between shift by one.
  void Move(int index, int newPos);
  void ReserveItems(int count);
  void Clear();

  bool AllItemsNumeric() const;
  // Some element's PDF text equals text.
  bool HasMatchingChild(TBytesView text) const;
  // Index of the first element whose PDF text equals obj's, or -1.
  int ItemIndexMatch(const TPDFObject* obj) const;

  bool HasChild(const TPDFObject* obj) const override;

 protected:
  void WriteTo(TBytes& out, int depth) const override;
  bool HasChangedAt(int depth) const override;
  void ShiftAt(int32_t offset, bool zeroGen, int depth) override;

 private:
  ~TPDFArray() override = default;
  friend class TPDFParser;
  friend class TPDFStructure;
  std::vector<TPDFObject*>& MutableItems() { return FItems; }

  std::vector<TPDFObject*> FItems;
};

}  // namespace quarvel::pdf
