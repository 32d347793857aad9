#include "pdf/direct/direct_file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <stdexcept>
#include <string>

namespace quarvel::pdf {
namespace {

// Bytes gathered before one write to the file.
constexpr size_t kWriteBuffer = size_t(1) << 20;

class TBufferedFileSink final : public TPDFOutputSink {
 public:
  explicit TBufferedFileSink(int fd) : FFd(fd) { FBuffer.reserve(kWriteBuffer); }

  void Write(TBytesView bytes) override {
    FPosition += static_cast<int64_t>(bytes.size());
    if (FBuffer.size() + bytes.size() > kWriteBuffer) {
      Flush();
      if (bytes.size() >= kWriteBuffer) {
        WriteAll(bytes);
        return;
      }
    }
    FBuffer.append(bytes);
  }
  int64_t Position() const override { return FPosition; }

  void Flush() {
    WriteAll(FBuffer);
    FBuffer.clear();
  }

 private:
  void WriteAll(TBytesView bytes) const {
    while (!bytes.empty()) {
      const ssize_t n = ::write(FFd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error("cannot write the output file");
      bytes.remove_prefix(static_cast<size_t>(n));
    }
  }

  int FFd;
  TBytes FBuffer;
  int64_t FPosition = 0;
};

// The permissions a new file gets: the target's when it exists, else read
// and write for the owner and read for the others.
mode_t NewFileMode(const struct stat* existing) { return existing != nullptr ? existing->st_mode & 07777 : 0644; }

}  // namespace

TSmartReplaceResult ReplaceFileWith(const std::filesystem::path& target,
                                    const std::function<void(TPDFOutputSink&)>& write) {
  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return rrWriteFailed;

  std::string name = target.string() + ".tmpXXXXXX";
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return rrWriteFailed;
  bool written = false;
  try {
    TBufferedFileSink sink(fd);
    write(sink);
    sink.Flush();
    written = ::fchmod(fd, NewFileMode(exists ? &existing : nullptr)) == 0 && ::fsync(fd) == 0;
  } catch (const std::exception&) {
    written = false;
  }
  written = ::close(fd) == 0 && written;
  if (!written) {
    ::unlink(name.c_str());
    return rrWriteFailed;
  }
  if (::rename(name.c_str(), target.c_str()) != 0) {
    ::unlink(name.c_str());
    return exists ? rrReplaceFailed : rrWriteFailed;
  }
  // The rename itself reaches the disk with the folder.
  const std::filesystem::path folder = target.parent_path();
  const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return rrReplaced;
}

}  // namespace quarvel::pdf
