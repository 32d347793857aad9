// TPDFSource: the bytes of a loaded PDF file, held in memory or read from
// the file on demand. A file stays open for reading (never mapped: a file
// cut short by another process must give short reads, not a signal); its
// recently read blocks are kept within limits::kMaxSourceCacheBytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "base/bytes.h"

namespace quarvel::pdf {

class TPDFSource {
 public:
  // Bytes held in memory.
  explicit TPDFSource(TBytes bytes);
  // The file opened for reading; nullptr when it cannot be opened.
  static std::unique_ptr<TPDFSource> OpenFile(const std::filesystem::path& fileName);
  TPDFSource(const TPDFSource&) = delete;
  TPDFSource& operator=(const TPDFSource&) = delete;

  // Positions count from the base (junk before the header is skipped by
  // moving it); the size is what follows the base.
  void SetBase(int64_t base);
  int64_t Base() const { return FBase; }
  int64_t Size() const { return FSize - FBase; }
  bool InMemory() const { return !FFile.is_open(); }

  // Up to count bytes at pos; fewer past the end or when the file came
  // short of the size it had when it was opened. The view is valid until
  // the next View or Copy.
  TBytesView View(int64_t pos, int64_t count);
  // The same bytes as a copy of their own.
  TBytes Copy(int64_t pos, int64_t count);
  // A read came short of the size the file had when it was opened.
  bool CameShort() const { return FCameShort; }
  // Reads the rest of the file into memory and closes it, for systems that
  // cannot replace a file someone holds open. False when the file no
  // longer gives all its bytes (the source is then left as it was).
  bool TakeIntoMemory();
  // Bytes taken from the file so far: a measure of work tests can bound.
  int64_t BytesRead() const { return FBytesRead; }

 private:
  struct TBlock {
    int64_t Index = -1;
    uint64_t LastUse = 0;
    TBytes Data;
  };
  TPDFSource() = default;
  // Reads [pos, pos + count) of the file (absolute positions) into out.
  void ReadFile(int64_t pos, int64_t count, TBytes& out);
  const TBytes& Block(int64_t index);

  TBytes FMemory;
  std::ifstream FFile;
  int64_t FSize = 0;  // of the whole file or memory, base included
  int64_t FBase = 0;
  std::vector<TBlock> FBlocks;
  uint64_t FUse = 0;
  TBytes FScratch;
  int64_t FBytesRead = 0;
  bool FCameShort = false;
};

}  // namespace quarvel::pdf
