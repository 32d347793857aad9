/*
 * Finds why a path cannot be read from its attributes first, then from a trial open whose handle
 * is closed at once.
 */
#include <windows.h>

#include <system_error>

#include "engine/file_reason.h"

namespace quarvel::engine {

std::string SystemReason(int error) { return std::generic_category().message(error); }

std::string FileReadReason(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // GetLastError gives Windows codes, which need system_category; SystemReason takes errno values.
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::system_category().message(int(::GetLastError()));
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return SystemReason(EISDIR);
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return "not a regular file";
  // Full sharing lets the trial open succeed beside programs already writing to the file, unless
  // they deny read sharing.
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::system_category().message(int(::GetLastError()));
  ::CloseHandle(file);
  return {};
}

}  // namespace quarvel::engine
