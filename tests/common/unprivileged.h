// Running a piece of a test as a user without privileges: a root process
// may write any file, so cases about permissions need another user.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace quarvel::test {

inline constexpr uid_t kNobody = 65534;

// Runs body and answers its result (0..255). As root, body runs in a
// child process switched to the user and group 65534; -1 when no child
// could be made or switched (the caller skips the case then). body must
// not use test assertions: in a child they would go unseen.
inline int RunUnprivileged(const std::function<int()>& body) {
  if (::geteuid() != 0) return body();
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0) ::_exit(255);  // no group of root's may stay
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0 || ::geteuid() == 0) ::_exit(255);
    ::_exit(body() & 0xFF);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

}  // namespace quarvel::test
