// The system's reason why a file cannot be read, for error texts.
#pragma once

#include <filesystem>
#include <string>

namespace quarvel::engine {

// What stands in the way of reading path now: the system's reason
// ("No such file or directory", "Permission denied"), "Is a directory" for
// a folder, "not a regular file" for a device or pipe; "" when it can be
// opened for reading.
std::string FileReadReason(const std::filesystem::path& path);

// The system's text for an error number ("Permission denied").
std::string SystemReason(int error);

}  // namespace quarvel::engine
