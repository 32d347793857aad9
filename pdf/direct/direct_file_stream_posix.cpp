/*
 * Opens the file as a binary fstream; a missing file is not created, even for writing, and gives
 * null.
 */
#include <fstream>

#include "pdf/direct/direct_file_stream.h"

namespace quarvel::pdf {

std::unique_ptr<std::iostream> OpenLinkFile(const std::filesystem::path& path, bool write) {
  auto file = std::make_unique<std::fstream>();
  file->open(path, write ? std::ios::in | std::ios::out | std::ios::binary : std::ios::in | std::ios::binary);
  if (!file->is_open()) return nullptr;
  return file;
}

}  // namespace quarvel::pdf
