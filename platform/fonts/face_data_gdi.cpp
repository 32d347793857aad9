// FaceData on Windows: the font data of an installed face, read through
// GDI (GetFontData) from the font that the face's key selects, once per
// process and shared by every font that uses the face.

#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <map>
#include <mutex>
#include <string>

#include "base/limits.h"
#include "platform/fonts/installed_fonts.h"

namespace quarvel::platform::fonts {
namespace {

using TData = std::shared_ptr<const std::vector<uint8_t>>;

std::wstring Wide(std::string_view utf8) {
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring out(size_t(size > 0 ? size : 0), L'\0');
  if (size > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), size);
  return out;
}

// The data of the font a key "gdi:WEIGHT:ITALIC:FAMILY" selects.
TData ReadFace(const std::string& key) {
  if (key.rfind("gdi:", 0) != 0) return nullptr;
  const size_t weightEnd = key.find(':', 4);
  if (weightEnd == std::string::npos || weightEnd + 3 > key.size()) return nullptr;
  LOGFONTW font{};
  font.lfWeight = std::atoi(key.substr(4, weightEnd - 4).c_str());
  font.lfItalic = key[weightEnd + 1] == '1';
  font.lfCharSet = DEFAULT_CHARSET;
  const std::wstring family = Wide(std::string_view(key).substr(weightEnd + 3));
  if (family.empty() || family.size() >= LF_FACESIZE) return nullptr;
  wcsncpy(font.lfFaceName, family.c_str(), LF_FACESIZE - 1);

  TData data;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HFONT handle = dc ? ::CreateFontIndirectW(&font) : nullptr;
  if (handle) {
    HGDIOBJ old = ::SelectObject(dc, handle);
    const DWORD size = ::GetFontData(dc, 0, 0, nullptr, 0);
    if (size != GDI_ERROR && size > 0 && size <= limits::kMaxInstalledFontSize) {
      auto bytes = std::make_shared<std::vector<uint8_t>>(size);
      if (::GetFontData(dc, 0, 0, bytes->data(), size) == size) data = std::move(bytes);
    }
    ::SelectObject(dc, old);
    ::DeleteObject(handle);
  }
  if (dc) ::DeleteDC(dc);
  return data;
}

}  // namespace

TData FaceData(const TFace& face) {
  if (face.Path.empty()) return nullptr;
  static std::mutex lock;
  static std::map<std::string, TData> cache;
  std::lock_guard<std::mutex> guard(lock);
  auto it = cache.find(face.Path);
  if (it != cache.end()) return it->second;
  TData data = ReadFace(face.Path);
  // Only data that was read is kept, as for font files.
  if (data) cache.emplace(face.Path, data);
  return data;
}

}  // namespace quarvel::platform::fonts
