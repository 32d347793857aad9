// FaceData: a face file's bytes, mapped once per process and shared by
// every font that uses the face (a cache keyed by the resolved path, kept
// for the life of the process like the family lists). The file is mapped
// read-only rather than read: a page touches only the tables and glyphs it
// draws, of files that for Chinese, Japanese and Korean faces run to
// megabytes.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "base/limits.h"
#include "platform/fonts/installed_fonts.h"

namespace quarvel::platform::fonts {
namespace {

using TData = TSharedByteSpan;

// A read-only mapping of a whole file, unmapped with its last reader.
struct TMapping {
  void* At = nullptr;
  size_t Size = 0;
  std::span<const uint8_t> View;
  TMapping() = default;
  TMapping(const TMapping&) = delete;
  TMapping& operator=(const TMapping&) = delete;
  ~TMapping() {
    if (At != nullptr) munmap(At, Size);
  }
};

TData MapFile(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
      static_cast<uintmax_t>(info.st_size) > limits::kMaxInstalledFontSize) {
    close(fd);
    return nullptr;
  }
  auto mapping = std::make_shared<TMapping>();
  mapping->Size = static_cast<size_t>(info.st_size);
  void* at = mmap(nullptr, mapping->Size, PROT_READ, MAP_PRIVATE, fd, 0);
  close(fd);
  if (at == MAP_FAILED) return nullptr;
  mapping->At = at;
  mapping->View = std::span<const uint8_t>(static_cast<const uint8_t*>(at), mapping->Size);
  return TData(mapping, &mapping->View);
}

}  // namespace

TData FaceData(const TFace& face) {
  if (face.Path.empty()) return nullptr;
  std::error_code error;
  std::filesystem::path path = std::filesystem::canonical(face.Path, error);
  if (error) return nullptr;

  static std::mutex lock;
  static std::map<std::string, TData> cache;
  std::lock_guard<std::mutex> guard(lock);
  auto it = cache.find(path.string());
  if (it != cache.end()) return it->second;
  TData data = MapFile(path);
  // Only data that was read is kept: a file that could not be read may be
  // asked for again, and reads fail fast.
  if (data) cache.emplace(path.string(), data);
  return data;
}

}  // namespace quarvel::platform::fonts
