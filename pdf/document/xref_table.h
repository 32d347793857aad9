// The document's own cross-reference table: the entries the reader reports
// (newest section first, so the first entry for a number wins), the first
// trailer, the section positions, and the repairs applied to them.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "base/bytes.h"

namespace quarvel::pdf {

class TByteSource;
class TKexRawAnalyser;

struct TXRefEntry {
  int32_t ObjNum = 0;
  int32_t GenNum = 0;
  int64_t Offset = 0;  // byte position of the object, 0 for compressed ones
  bool InUse = true;
  int32_t ObjStrNum = 0;    // object stream holding a compressed object
  int32_t ObjStrIndex = 0;  // its index in that stream
  bool Compressed = false;
};

class TXRefTable {
 public:
  // One reported entry: type 'n' (offset), 'c' (object stream n, index
  // gen); free and unknown entries add nothing. Numbers outside
  // 0..limits::kMaxObjectNumber are damage and ignored.
  void AddItem(int32_t objNum, int64_t n, int32_t gen, char type);
  // Only the first trailer reported counts.
  void AddTrailer(TBytesView text);
  void AddSectionPosition(int64_t pos) { FSectionPositions.push_back(pos); }

  // A table whose numbering starts one too high: first entry numbered 2
  // pointing at "1 0 obj", and Size equal to the entry count + 1.
  // True when it renumbered the table.
  bool RepairOffByOne(TByteSource& source, int64_t trailerSize);

  // More than 5 entries, every one at offset 0: the offsets are useless.
  bool AllOffsetsZero() const;

  // Replaces everything by the objects a raw scan found. A number found
  // more than once keeps its last (newest) occurrence.
  void TakeRawScan(const TKexRawAnalyser& scan);
  // Adds a compressed entry unless the number already has an entry.
  void AddCompressed(int32_t objNum, int32_t objStrNum, int32_t index);
  // Adds the objects a raw scan found whose numbers no section listed, in
  // use or free (a number found more than once keeps its last occurrence),
  // and answers their entries.
  std::vector<TXRefEntry> AddUnlisted(const TKexRawAnalyser& scan);

  const std::vector<TXRefEntry>& Entries() const { return FEntries; }
  const std::vector<int64_t>& SectionPositions() const { return FSectionPositions; }
  bool HasTrailer() const { return FHasTrailer; }
  const TBytes& TrailerText() const { return FTrailerText; }
  int32_t MaxObjNum() const { return FMaxObjNum; }

 private:
  std::vector<TXRefEntry> FEntries;
  std::unordered_set<int32_t> FLoaded;
  std::vector<int32_t> FFree;  // numbers a free entry named
  std::vector<int64_t> FSectionPositions;
  TBytes FTrailerText;
  bool FHasTrailer = false;
  int32_t FMaxObjNum = 0;
};

}  // namespace quarvel::pdf
