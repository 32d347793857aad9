// On Windows the file is opened with every sharing mode, delete included,
// so that a save can move a new file over it while the link still reads it.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <ext/stdio_filebuf.h>

#include "pdf/direct/direct_file_stream.h"

namespace quarvel::pdf {
namespace {

using TFileBuffer = __gnu_cxx::stdio_filebuf<char>;

// A stream that owns its buffer, which owns the file.
class TSharedFileStream final : public std::iostream {
 public:
  explicit TSharedFileStream(std::unique_ptr<TFileBuffer> buffer)
      : std::iostream(buffer.get()), FBuffer(std::move(buffer)) {}

 private:
  std::unique_ptr<TFileBuffer> FBuffer;
};

}  // namespace

std::unique_ptr<std::iostream> OpenLinkFile(const std::filesystem::path& path, bool write) {
  const DWORD access = GENERIC_READ | (write ? GENERIC_WRITE : 0);
  HANDLE handle = ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), (write ? _O_RDWR : _O_RDONLY) | _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(handle);
    return nullptr;
  }
  const std::ios::openmode mode = write ? std::ios::in | std::ios::out | std::ios::binary : std::ios::in | std::ios::binary;
  // The buffer closes the descriptor, and with it the handle.
  auto buffer = std::make_unique<TFileBuffer>(fd, mode);
  if (!buffer->is_open()) return nullptr;
  return std::make_unique<TSharedFileStream>(std::move(buffer));
}

}  // namespace quarvel::pdf
