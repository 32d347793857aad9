#include "pdf/document/output_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <stdexcept>

namespace quarvel::pdf {
namespace {

class TFileSink final : public TPDFOutputSink {
 public:
  TFileSink(int fd, const TPDFSaveFault& fault) : FFd(fd), FFault(fault) {}

  void Write(TBytesView bytes) override {
    if (FFault.FailAfterBytes >= 0 && FPosition + static_cast<int64_t>(bytes.size()) > FFault.FailAfterBytes) {
      throw std::runtime_error("write failed");
    }
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
      const ssize_t n = ::write(FFd, data, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error("write failed");
      data += n;
      left -= static_cast<size_t>(n);
    }
    FPosition += static_cast<int64_t>(bytes.size());
  }
  int64_t Position() const override { return FPosition; }

 private:
  int FFd;
  TPDFSaveFault FFault;
  int64_t FPosition = 0;
};

// The mode a new file gets: the target's when it exists, else read and
// write for the owner and read for the others.
mode_t TargetMode(const std::filesystem::path& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  return 0644;
}

void SyncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename is done either way
  ::close(fd);
}

}  // namespace

bool SaveFileReplacing(const std::filesystem::path& target,
                       const std::function<bool(TPDFOutputSink&)>& write, const TPDFSaveFault& fault) {
  const std::filesystem::path folder = target.parent_path();
  std::string pattern = (target.string() + ".tmpXXXXXX");
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) return false;
  const std::filesystem::path temp = pattern;
  bool ok = false;
  try {
    TFileSink sink(fd, fault);
    ok = write(sink) && !fault.FailFlush && ::fchmod(fd, TargetMode(target)) == 0 && ::fsync(fd) == 0;
  } catch (const std::exception&) {
    ok = false;
  }
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncFolder(folder);
  return true;
}

}  // namespace quarvel::pdf
