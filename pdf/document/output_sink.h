// Where the writer's bytes go: a sink that counts its position, an
// in-memory one, and the file save that never destroys its target.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "base/bytes.h"

namespace quarvel::pdf {

class TPDFOutputSink {
 public:
  virtual ~TPDFOutputSink() = default;
  // Throws std::runtime_error when the bytes cannot be written.
  virtual void Write(TBytesView bytes) = 0;
  virtual int64_t Position() const = 0;
};

class TPDFStringSink final : public TPDFOutputSink {
 public:
  void Write(TBytesView bytes) override { FData.append(bytes); }
  int64_t Position() const override { return static_cast<int64_t>(FData.size()); }
  const TBytes& Data() const { return FData; }
  TBytes Take() { return std::move(FData); }

 private:
  TBytes FData;
};

// Faults a test can inject into a file save.
struct TPDFSaveFault {
  int64_t FailAfterBytes = -1;  // a write that passes this many bytes fails
  bool FailFlush = false;       // flushing to the disk fails
};

// Writes target through a temporary file in the same folder: write() fills
// it, it is flushed to the disk and then renamed over target. On any
// failure (write() returning false or throwing included) target is left as
// it was and the temporary file is removed. True when target was replaced.
bool SaveFileReplacing(const std::filesystem::path& target,
                       const std::function<bool(TPDFOutputSink&)>& write,
                       const TPDFSaveFault& fault = {});

}  // namespace quarvel::pdf
