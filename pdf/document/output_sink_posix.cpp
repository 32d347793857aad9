// Saving to a file on POSIX systems: the new bytes go to an unnamed file
// in the target's folder, which gets a name only once it is complete on the
// disk and then replaces the target in one rename.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <exception>

#include "pdf/document/output_sink.h"
#include "pdf/document/output_sink_file.h"

namespace quarvel::pdf {
namespace {

namespace fs = std::filesystem;
using namespace save_detail;

// The file a save writes: target itself, or the end of its chain of
// symbolic links. A dangling link gives the path it names.
bool ResolveLinks(const fs::path& target, fs::path& resolved, int& error) {
  fs::path path = target;
  for (int i = 0; i <= kMaxLinks; ++i) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      resolved = path;
      return true;
    }
    std::string text(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
    if (n < 0) {
      error = errno;
      return false;
    }
    if (static_cast<size_t>(n) >= text.size()) {
      error = ENAMETOOLONG;
      return false;
    }
    text.resize(static_cast<size_t>(n));
    const fs::path next(text);
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  error = ELOOP;
  return false;
}

// Removes what killed saves of target left beside it: regular files of
// our temporary naming, untouched for a few minutes, not used by this
// process. Best effort: a save does not fail for a leftover.
void RemoveStaleTemps(const fs::path& folder, const fs::path& target) {
  const std::string prefix = target.filename().string() + kTempMarker;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const time_t now = std::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsOurTemp(name, prefix)) continue;
    const fs::path path = folder / name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (now - st.st_mtime < kStaleSeconds || Held(path.string())) continue;
    ::unlink(path.c_str());
  }
  ::closedir(dir);
}

void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: the rename is done either way
  ::close(fd);
}

// The file being made: closes it and removes its temporary name unless
// the save got through.
struct TTempFile {
  int Fd = -1;
  std::string Name;  // empty while the file has no name

  ~TTempFile() {
    if (Fd >= 0) ::close(Fd);
    Forget(true);
  }
  void Forget(bool remove) {
    if (Name.empty()) return;
    if (remove) ::unlink(Name.c_str());
    Release(Name);
    Name.clear();
  }
};

// Names the unnamed file fd as a fresh temporary beside the target.
int LinkUnnamed(TTempFile& file, const std::string& prefix) {
  char procPath[64];
  std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", file.Fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = prefix + RandomSuffix();
    Hold(name);
    if (::linkat(AT_FDCWD, procPath, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      file.Name = name;
      return 0;
    }
    int error = errno;
    // Without /proc the descriptor itself is linked, where permitted.
    if (error == ENOENT && ::linkat(file.Fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0) {
      file.Name = name;
      return 0;
    }
    if (error == ENOENT) error = errno;
    Release(name);
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

}  // namespace

TPDFSaveOutcome SaveFileReplacing(const fs::path& target, const std::function<bool(TPDFOutputSink&)>& write,
                                  const TPDFSaveFault& fault) {
  using O = TPDFSaveOutcome;
  fs::path file;
  if (int error = 0; !ResolveLinks(target, file, error)) return Failed(O::sgWrite, error);
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  const std::string prefix = SaveTempPrefix(file);

  struct stat existing {};
  const bool exists = ::stat(file.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return Failed(O::sgWrite, EISDIR);
  // Replacing needs only the folder's permission; a plain write to the
  // file needs the file's. A read-only file stays read-only.
  if (exists && ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0) return Failed(O::sgReplace, errno);

  RemoveStaleTemps(folder, file);

  TTempFile temp;
  temp.Fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (temp.Fd < 0) {
    const int error = errno;
    if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL) return Failed(O::sgWrite, error);
    // No unnamed files here: a named temporary, removed on failure and by
    // a later save when this one is killed.
    std::string name = prefix + std::string(kSuffixLength, 'X');
    temp.Fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (temp.Fd < 0) return Failed(O::sgWrite, errno);
    Hold(name);
    temp.Name = name;
  }

  {
    const int out = temp.Fd;
    TFileSink sink(
        [out](TBytesView bytes, int& error) -> int64_t {
          for (;;) {
            const ssize_t n = ::write(out, bytes.data(), bytes.size());
            if (n >= 0) return n;
            if (errno != EINTR) {
              error = errno;
              return -1;
            }
          }
        },
        fault);
    if (const TPDFSaveOutcome outcome = WriteInto(sink, write); !outcome.Saved()) return outcome;
  }

  // The owner first: changing it may clear set-id bits of the mode.
  if (exists && ::fchown(temp.Fd, existing.st_uid, existing.st_gid) != 0) {
    // Not permitted (another user's file): the new file is this user's.
  }
  if (::fchmod(temp.Fd, exists ? existing.st_mode & 07777 : 0644) != 0) return Failed(O::sgWrite, errno);
  if (fault.FailFlush) return Failed(O::sgWrite, EIO);
  if (::fsync(temp.Fd) != 0) return Failed(O::sgWrite, errno);
  // Complete on the disk: only now does the file get a name.
  if (temp.Name.empty()) {
    if (const int error = LinkUnnamed(temp, prefix); error != 0) return Failed(O::sgWrite, error);
  }
  const int fd = temp.Fd;
  temp.Fd = -1;
  if (::close(fd) != 0) return Failed(O::sgWrite, errno);
  if (::rename(temp.Name.c_str(), file.c_str()) != 0) return Failed(exists ? O::sgReplace : O::sgWrite, errno);
  temp.Forget(false);
  SyncFolder(folder);
  return {};
}

}  // namespace quarvel::pdf
