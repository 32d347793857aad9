// The file a direct-access link reads. It stays open while the link lives,
// and saving the link may replace the very file it reads: on Windows it is
// therefore opened so that its name can be removed or replaced while it is
// open (the open handle keeps reading the old bytes), as on POSIX systems.
#pragma once

#include <filesystem>
#include <iostream>
#include <memory>

namespace quarvel::pdf {

// Opens path for reading (and writing, when write is set); null when it
// cannot be opened that way.
std::unique_ptr<std::iostream> OpenLinkFile(const std::filesystem::path& path, bool write);

}  // namespace quarvel::pdf
