// Saving to a file on Windows: the new bytes go to a temporary file of our
// naming in the target's folder, flushed to the disk, which then replaces
// the target in one move. A failed save leaves the target as it was.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <exception>

#include "pdf/document/output_sink.h"
#include "pdf/document/output_sink_file.h"

namespace quarvel::pdf {
namespace {

namespace fs = std::filesystem;
using namespace save_detail;

// The system's error as the error number the outcome carries.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EBUSY;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
      return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EIO;
  }
}

fs::path PathOfUtf8(const std::string& name) { return fs::path(std::u8string(name.begin(), name.end())); }

std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

uint64_t FileTimeSeconds(const FILETIME& t) {
  const uint64_t ticks = (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  return ticks / 10000000u;  // 100-nanosecond ticks
}

// Removes what killed saves of target left beside it: files of our
// temporary naming, untouched for a few minutes, not used by this process.
// Best effort: a save does not fail for a leftover.
void RemoveStaleTemps(const fs::path& folder, const fs::path& target) {
  const std::string prefix = Utf8Of(target.filename()) + kTempMarker;
  const fs::path pattern = folder / PathOfUtf8(prefix + "*");
  WIN32_FIND_DATAW found{};
  HANDLE search = ::FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME nowTime{};
  ::GetSystemTimeAsFileTime(&nowTime);
  const uint64_t now = FileTimeSeconds(nowTime);
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) continue;
    const fs::path path = folder / fs::path(found.cFileName);
    const std::string name = Utf8Of(fs::path(found.cFileName));
    if (!IsOurTemp(name, prefix)) continue;
    if (now - FileTimeSeconds(found.ftLastWriteTime) < uint64_t(kStaleSeconds) || Held(Utf8Of(path))) continue;
    ::DeleteFileW(path.c_str());
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// The file being made: closes it and removes it unless the save got through.
struct TTempFile {
  HANDLE Handle = INVALID_HANDLE_VALUE;
  fs::path Path;
  std::string Name;  // UTF-8, as held

  ~TTempFile() {
    Close();
    Forget(true);
  }
  bool Close() {
    if (Handle == INVALID_HANDLE_VALUE) return true;
    const bool closed = ::CloseHandle(Handle) != 0;
    Handle = INVALID_HANDLE_VALUE;
    return closed;
  }
  void Forget(bool remove) {
    if (Name.empty()) return;
    if (remove) ::DeleteFileW(Path.c_str());
    Release(Name);
    Name.clear();
  }
};

// Creates a fresh temporary beside the target; 0 or the error number.
int CreateTemp(TTempFile& file, const std::string& prefix) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = prefix + RandomSuffix();
    const fs::path path = PathOfUtf8(name);
    Hold(name);
    HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      file.Handle = handle;
      file.Path = path;
      file.Name = name;
      return 0;
    }
    const DWORD error = ::GetLastError();
    Release(name);
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return ErrnoOf(error);
  }
  return EEXIST;
}

}  // namespace

TPDFSaveOutcome SaveFileReplacing(const fs::path& target, const std::function<bool(TPDFOutputSink&)>& write,
                                  const TPDFSaveFault& fault) {
  using O = TPDFSaveOutcome;
  const fs::path& file = target;
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  const std::string prefix = SaveTempPrefix(file);

  const DWORD attributes = ::GetFileAttributesW(file.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Failed(O::sgWrite, EISDIR);
  // A read-only file stays read-only: it is not replaced.
  if (exists && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return Failed(O::sgReplace, EACCES);

  RemoveStaleTemps(folder, file);

  TTempFile temp;
  if (const int error = CreateTemp(temp, prefix); error != 0) return Failed(O::sgWrite, error);

  {
    const HANDLE out = temp.Handle;
    TFileSink sink(
        [out](TBytesView bytes, int& error) -> int64_t {
          const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), size_t(1) << 30));
          DWORD written = 0;
          if (!::WriteFile(out, bytes.data(), chunk, &written, nullptr)) {
            error = ErrnoOf(::GetLastError());
            return -1;
          }
          return written;
        },
        fault);
    if (const TPDFSaveOutcome outcome = WriteInto(sink, write); !outcome.Saved()) return outcome;
  }

  if (fault.FailFlush) return Failed(O::sgWrite, EIO);
  if (!::FlushFileBuffers(temp.Handle)) return Failed(O::sgWrite, ErrnoOf(::GetLastError()));
  if (!temp.Close()) return Failed(O::sgWrite, ErrnoOf(::GetLastError()));
  // Complete on the disk: only now does it take the target's place.
  if (!::MoveFileExW(temp.Path.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = ::GetLastError();
    // A target that is open (the document being saved is read from it) can
    // be renamed but not replaced: it steps aside under a temporary name of
    // ours, the new file takes its name, and the old one is deleted once its
    // last reader closes it (or by a later save, if it lingers).
    if (!exists || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) {
      return Failed(exists ? O::sgReplace : O::sgWrite, ErrnoOf(error));
    }
    const std::string asideName = prefix + RandomSuffix();
    const fs::path aside = PathOfUtf8(asideName);
    Hold(asideName);
    if (!::MoveFileExW(file.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
      Release(asideName);
      return Failed(O::sgReplace, ErrnoOf(error));
    }
    if (!::MoveFileExW(temp.Path.c_str(), file.c_str(), MOVEFILE_WRITE_THROUGH)) {
      const DWORD moveError = ::GetLastError();
      ::MoveFileExW(aside.c_str(), file.c_str(), MOVEFILE_WRITE_THROUGH);  // put the old file back
      Release(asideName);
      return Failed(O::sgReplace, ErrnoOf(moveError));
    }
    ::DeleteFileW(aside.c_str());
    Release(asideName);
  }
  temp.Forget(false);
  return {};
}

}  // namespace quarvel::pdf
