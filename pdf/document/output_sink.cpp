/*
 * Buffers a writer's output into large writes and turns the result into a save outcome, with
 * helpers for naming temporary files. WriteInto runs the writer on a TFileSink and then calls
 * Flush, without which the last buffered bytes would not reach the file. The sink remembers its
 * error, and WriteInto reads it to tell file failures from the writer's own. The set of held names
 * is shared by the whole process and guarded by one mutex.
 */
#include "pdf/document/output_sink.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>

#include "pdf/document/output_sink_file.h"

namespace quarvel::pdf {
namespace save_detail {
namespace {

// Bytes gathered before one write to the file.
constexpr size_t kWriteBuffer = size_t(1) << 20;

std::mutex gHeldMutex;
std::set<std::string> gHeldNames;

class TFileWriteFailed : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace

void Hold(const std::string& name) {
  std::lock_guard<std::mutex> lock(gHeldMutex);
  gHeldNames.insert(name);
}

void Release(const std::string& name) {
  std::lock_guard<std::mutex> lock(gHeldMutex);
  gHeldNames.erase(name);
}

bool Held(const std::string& name) {
  std::lock_guard<std::mutex> lock(gHeldMutex);
  return gHeldNames.count(name) != 0;
}

std::string RandomSuffix() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 random{(uint64_t(std::random_device{}()) << 32) ^ std::random_device{}()};
  std::string suffix(kSuffixLength, 'x');
  // The minus one leaves out the terminating zero, so the index runs over 62 characters.
  for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
  return suffix;
}

bool IsOurTemp(const std::string& name, const std::string& prefix) {
  if (name.size() != prefix.size() + kSuffixLength || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < name.size(); ++i)
    if (std::isalnum(static_cast<unsigned char>(name[i])) == 0) return false;
  return true;
}

TFileSink::TFileSink(TWriteSome writeSome, const TPDFSaveFault& fault)
    : FWriteSome(std::move(writeSome)), FFault(fault) {
  FBuffer.reserve(kWriteBuffer);
}

void TFileSink::Write(TBytesView bytes) {
  // A writer that caught the first exception gets the same error again, so nothing is written
  // after a gap.
  if (FError != 0) Fail(FError);
  // With a limit of 100 and 90 bytes taken, 10 more pass and 11 fail.
  if (FFault.FailAfterBytes >= 0 && FPosition + static_cast<int64_t>(bytes.size()) > FFault.FailAfterBytes) {
    Fail(EIO);
  }
  FPosition += static_cast<int64_t>(bytes.size());
  if (FBuffer.size() + bytes.size() > kWriteBuffer) {
    // The buffer goes out before a large block is written directly, or the bytes would land out of
    // order.
    Flush();
    if (bytes.size() >= kWriteBuffer) {
      WriteAll(bytes);
      return;
    }
  }
  FBuffer.append(bytes);
}

void TFileSink::Flush() {
  WriteAll(FBuffer);
  FBuffer.clear();
}

void TFileSink::WriteAll(TBytesView bytes) {
  while (!bytes.empty()) {
    int error = 0;
    const int64_t n = FWriteSome(bytes, error);
    if (n < 0) Fail(error);
    if (n == 0) Fail(ENOSPC);  // a regular file that takes nothing is full
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void TFileSink::Fail(int error) {
  FError = error;
  throw TFileWriteFailed(std::string("write failed: ") + std::strerror(error));
}

TPDFSaveOutcome WriteInto(TFileSink& sink, const std::function<bool(TPDFOutputSink&)>& write) {
  bool written = false;
  std::exception_ptr thrown;
  try {
    written = write(sink);
    if (written) sink.Flush();
  } catch (...) {
    thrown = std::current_exception();
  }
  // Asked before the other results, so a writer that swallowed the exception and returned true is
  // still reported as failed.
  if (sink.Error() != 0) return Failed(TPDFSaveOutcome::sgWrite, sink.Error());
  if (thrown) std::rethrow_exception(thrown);
  if (!written) return Failed(TPDFSaveOutcome::sgWrite, 0);
  return {};
}

}  // namespace save_detail

std::string TPDFSaveOutcome::Reason() const { return Error != 0 ? std::strerror(Error) : std::string(); }

std::string SaveTempPrefix(const std::filesystem::path& target) {
  const std::u8string name = target.u8string();
  return std::string(name.begin(), name.end()) + save_detail::kTempMarker;
}

}  // namespace quarvel::pdf
