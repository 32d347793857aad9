// The parts of saving to a file that do not depend on the file system's
// interface: the buffered sink, the naming of temporary files and the
// names this process holds. output_sink_posix.cpp and output_sink_win.cpp
// make and replace the files.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "pdf/document/output_sink.h"

namespace quarvel::pdf::save_detail {

// Links followed before a chain counts as a loop, as the system counts.
inline constexpr int kMaxLinks = 40;
// A temporary of our naming untouched for this long is left from a save
// that was killed: a running save writes to it all the time.
inline constexpr time_t kStaleSeconds = 5 * 60;
inline constexpr size_t kSuffixLength = 6;
inline constexpr const char* kTempMarker = ".quarvel-tmp-";

// The temporary names this process is using right now: the cleanup of
// stale temporaries never touches them.
void Hold(const std::string& name);
void Release(const std::string& name);
bool Held(const std::string& name);

// kSuffixLength random letters and digits.
std::string RandomSuffix();
// Whether name is prefix followed by a suffix of our naming.
bool IsOurTemp(const std::string& name, const std::string& prefix);

// Gathers the writer's bytes into large writes; the first failing write
// records its error number (an errno value) and throws.
class TFileSink final : public TPDFOutputSink {
 public:
  // Writes some of the bytes: how many, or -1 with the error number set.
  using TWriteSome = std::function<int64_t(TBytesView bytes, int& error)>;

  TFileSink(TWriteSome writeSome, const TPDFSaveFault& fault);
  void Write(TBytesView bytes) override;
  int64_t Position() const override { return FPosition; }
  void Flush();
  int Error() const { return FError; }

 private:
  void WriteAll(TBytesView bytes);
  [[noreturn]] void Fail(int error);

  TWriteSome FWriteSome;
  TPDFSaveFault FFault;
  TBytes FBuffer;
  int64_t FPosition = 0;
  int FError = 0;
};

// Runs the writer into sink and flushes it: saved, or the write stage's
// failure. A failing write of the sink counts before what the writer threw,
// which is thrown on otherwise.
TPDFSaveOutcome WriteInto(TFileSink& sink, const std::function<bool(TPDFOutputSink&)>& write);

inline TPDFSaveOutcome Failed(TPDFSaveOutcome::TStage stage, int error) { return {stage, error}; }

}  // namespace quarvel::pdf::save_detail
