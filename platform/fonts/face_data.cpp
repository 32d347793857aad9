// FaceData: a face file's bytes, read once per process and shared by every
// font that uses the face (a cache keyed by the resolved path, kept for the
// life of the process like the family lists).

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "base/limits.h"
#include "platform/fonts/installed_fonts.h"

namespace quarvel::platform::fonts {
namespace {

using TData = std::shared_ptr<const std::vector<uint8_t>>;

TData ReadFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return nullptr;
  uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size == 0 || size > limits::kMaxInstalledFontSize) return nullptr;
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  auto data = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(size));
  if (!in.read(reinterpret_cast<char*>(data->data()), static_cast<std::streamsize>(size))) return nullptr;
  return data;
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
  TData data = ReadFile(path);
  // Only data that was read is kept: a file that could not be read may be
  // asked for again, and reads fail fast.
  if (data) cache.emplace(path.string(), data);
  return data;
}

}  // namespace quarvel::platform::fonts
