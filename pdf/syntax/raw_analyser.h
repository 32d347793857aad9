// TKexRawAnalyser: the repair scan. Finds every "num gen obj" header and
// the last trailer dictionary by looking at the bytes alone, for files
// whose cross-reference data is missing or wrong.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "base/bytes.h"
#include "base/diagnostics.h"

namespace quarvel::pdf {

class TByteSource;

class TKexRawAnalyser {
 public:
  // Headers whose numbers pass the limits are skipped and reported here
  // (borrowed, may be null).
  void SetDiagnostics(diag::TDiagnostics* sink) { FDiagnostics = sink; }
  // Scans the whole input from its start.
  void LoadFromStream(std::istream& input);
  void Load(TBytesView file);
  // Reads the source in blocks: a file is never held whole.
  void Load(TByteSource& source);

  // Objects in file order; a number may occur more than once (older and
  // newer versions), the owner decides which to use.
  int GetObjectCount() const { return static_cast<int>(FObjNumList.size()); }
  // 0 outside 0..count-1.
  int32_t GetObjNum(int index) const;
  int32_t GetGenNum(int index) const;
  // Position of the first digit of the object number.
  int64_t GetLocation(int index) const;
  // The text of the dictionary after the last "trailer", or empty.
  const TBytes& GetTrailer() const { return FTrailer; }

 private:
  // Headers whose "o" of "obj" lies in s[from, to); s starts at chunkStart
  // of the file.
  void ScanChunk(TBytesView s, int64_t chunkStart, size_t from, size_t to);

  std::vector<int32_t> FObjNumList;
  std::vector<int32_t> FGenNumList;
  std::vector<int64_t> FLocationList;
  TBytes FTrailer;
  diag::TDiagnostics* FDiagnostics = nullptr;
};

}  // namespace quarvel::pdf
