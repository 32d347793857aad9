// Where the writer's bytes go: a sink that counts its position, an
// in-memory one, and the file save that never destroys its target.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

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
  int64_t FailAfterBytes = -1;  // a write that passes this many bytes fails (EIO)
  bool FailFlush = false;       // flushing to the disk fails (EIO)
};

// How a file save ended.
struct TPDFSaveOutcome {
  enum TStage {
    sgSaved,    // the target holds the new bytes
    sgWrite,    // nothing changed: the new file could not be made
    sgReplace,  // nothing changed: the existing target may not or could not be replaced
  };
  TStage Stage = sgSaved;
  // The system's error number of the call that failed; 0 when the writer
  // itself gave up (write() returning false).
  int Error = 0;

  bool Saved() const { return Stage == sgSaved; }
  // The system's text for Error ("Permission denied"), empty without one.
  std::string Reason() const;
};

// The prefix of the temporary names a save of target uses beside the file
// it writes: "NAME.quarvel-tmp-", followed by six letters or digits.
std::string SaveTempPrefix(const std::filesystem::path& target);

// Saves target so that it is always either the old file or the complete
// new one:
// - a symbolic link is followed to the file at the end of its chain (a
//   dangling link names the file to create), which is what gets replaced;
// - an existing file is replaced only where a plain write to it would be
//   allowed for this process (a read-only file is refused with EACCES);
//   the new file keeps its mode and, where permitted, its owner and group;
// - write() fills an unnamed file in the target's folder (a named
//   temporary where the file system has no unnamed files), which is
//   flushed to the disk, named and renamed over the target in one step;
// - temporaries of this naming older than a few minutes, left by a killed
//   save, are removed beside the target.
// On any failure the target stays as it was and nothing is left behind.
// An exception of write() that is not a failure of the file itself is
// passed on after the cleanup.
TPDFSaveOutcome SaveFileReplacing(const std::filesystem::path& target,
                                  const std::function<bool(TPDFOutputSink&)>& write,
                                  const TPDFSaveFault& fault = {});

}  // namespace quarvel::pdf
