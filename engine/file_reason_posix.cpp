/*
 * Finds why a path cannot be read by asking stat first and then trying a real open.
 */
#include "engine/file_reason.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace quarvel::engine {

std::string SystemReason(int error) { return std::generic_category().message(error); }

std::string FileReadReason(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return SystemReason(errno);
  if (S_ISDIR(info.st_mode)) return SystemReason(EISDIR);
  // Leaving here also keeps the open below from blocking on a pipe that has no writer.
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SystemReason(errno);
  ::close(fd);
  return {};
}

}  // namespace quarvel::engine
