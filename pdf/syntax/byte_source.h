// Bounded reads from a PDF file held in memory, behind a seekable stream or
// in a loaded file's source, with searches that walk the file in blocks.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "base/bytes.h"

namespace quarvel::pdf {

class TPDFSource;

class TByteSource {
 public:
  explicit TByteSource(TBytesView memory) : FMemory(memory), FSize(static_cast<int64_t>(memory.size())) {}
  // The stream must stay alive and seekable while the source is used.
  explicit TByteSource(std::istream& stream);
  // The source must outlive this one.
  explicit TByteSource(TPDFSource& source);

  int64_t Size() const { return FSize; }
  bool InMemory() const;
  // Up to count bytes at pos; fewer past the end, none outside the source.
  // The view is valid until the next Read (memory: as long as the memory).
  TBytesView Read(int64_t pos, int64_t count);

  // Position of the first occurrence of needle starting in [from, to), or -1.
  int64_t FindForward(TBytesView needle, int64_t from, int64_t to);
  // Position of the last occurrence of needle lying wholly in [from, to),
  // or -1.
  int64_t FindBackward(TBytesView needle, int64_t from, int64_t to);
  // Bytes the searches have looked at so far: up to and including a hit,
  // the whole range for a miss. A measure of work that tests can bound.
  int64_t BytesSearched() const { return FSearched; }

 private:
  int64_t SearchBlock() const;

  TBytesView FMemory;
  std::istream* FStream = nullptr;
  TPDFSource* FSource = nullptr;
  int64_t FSize = 0;
  TBytes FScratch;
  int64_t FSearched = 0;
};

}  // namespace quarvel::pdf
