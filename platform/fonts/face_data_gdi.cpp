// FaceData on Windows: the font data of an installed face, read through
// GDI (GetFontData) from the font that the face's key selects, once per
// process and shared by every font that uses the face. A face from a
// collection (.ttc: MS Gothic, SimSun, Cambria, ...) is rebuilt as a font
// of its own from its tables, so the font code reads it as face 0.

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <string>

#include "base/limits.h"
#include "platform/fonts/installed_fonts.h"

namespace quarvel::platform::fonts {
namespace {

using TData = TSharedByteSpan;

std::wstring Wide(std::string_view utf8) {
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
  std::wstring out(size_t(size > 0 ? size : 0), L'\0');
  if (size > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), out.data(), size);
  return out;
}

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

// GetFontData's name for the whole collection file.
constexpr DWORD kCollectionTag = 0x66637474;  // "ttcf"

// The whole font file of the selected font.
TData ReadWhole(HDC dc) {
  const DWORD size = ::GetFontData(dc, 0, 0, nullptr, 0);
  if (size == GDI_ERROR || size == 0 || size > limits::kMaxInstalledFontSize) return nullptr;
  std::vector<uint8_t> bytes(size);
  if (::GetFontData(dc, 0, 0, bytes.data(), size) != size) return nullptr;
  return ShareBytes(std::move(bytes));
}

// The selected face of a collection as a font of its own: its table
// directory (read where the face's data starts), then each table as GDI
// gives it for that face, at new offsets on four-byte boundaries.
TData ReadCollectionFace(HDC dc) {
  uint8_t head[12];
  if (::GetFontData(dc, 0, 0, head, sizeof head) != sizeof head) return nullptr;
  const uint32_t version = Be32(head);
  if (version != 0x00010000 && version != 0x4F54544F /* OTTO */ && version != 0x74727565 /* true */) return nullptr;
  const size_t count = size_t(head[4]) << 8 | head[5];
  if (count == 0) return nullptr;
  std::vector<uint8_t> directory(16 * count);
  if (::GetFontData(dc, 0, sizeof head, directory.data(), DWORD(directory.size())) != directory.size()) return nullptr;

  struct TTable {
    DWORD Tag;
    uint32_t Checksum;
    DWORD Size;
  };
  std::vector<TTable> tables;
  size_t total = sizeof head + directory.size();
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* record = directory.data() + 16 * i;
    TTable t;
    std::memcpy(&t.Tag, record, 4);  // GetFontData takes the tag's bytes in file order
    t.Checksum = Be32(record + 4);
    t.Size = ::GetFontData(dc, t.Tag, 0, nullptr, 0);
    if (t.Size == GDI_ERROR) return nullptr;
    total += (size_t(t.Size) + 3) & ~size_t(3);
    if (total > limits::kMaxInstalledFontSize) return nullptr;
    tables.push_back(t);
  }
  std::vector<uint8_t> bytes(total, 0);
  std::memcpy(bytes.data(), head, sizeof head);
  size_t at = sizeof head + directory.size();
  for (size_t i = 0; i < tables.size(); ++i) {
    uint8_t* record = bytes.data() + sizeof head + 16 * i;
    std::memcpy(record, &tables[i].Tag, 4);
    PutBe32(record + 4, tables[i].Checksum);
    PutBe32(record + 8, uint32_t(at));
    PutBe32(record + 12, tables[i].Size);
    if (tables[i].Size > 0 &&
        ::GetFontData(dc, tables[i].Tag, 0, bytes.data() + at, tables[i].Size) != tables[i].Size)
      return nullptr;
    at += (size_t(tables[i].Size) + 3) & ~size_t(3);
  }
  return ShareBytes(std::move(bytes));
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
    const bool collection = ::GetFontData(dc, kCollectionTag, 0, nullptr, 0) != GDI_ERROR;
    data = collection ? ReadCollectionFace(dc) : ReadWhole(dc);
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
