// Random bytes from the kernel, for initialisation vectors and file keys.
#include <sys/random.h>

#include <cerrno>
#include <random>

#include "pdf/syntax/crypt_primitives.h"

namespace quarvel::pdf::crypt {

void RandomBytes(uint8_t* buf, size_t len) {
  size_t done = 0;
  while (done < len) {
    const ssize_t got = getrandom(buf + done, len - done, 0);
    if (got > 0) {
      done += size_t(got);
    } else if (got < 0 && errno != EINTR) {
      break;
    }
  }
  // Without getrandom (an old kernel) fall back to the library's device.
  if (done < len) {
    std::random_device device;
    for (; done < len; ++done) {
      buf[done] = uint8_t(device());
    }
  }
}

}  // namespace quarvel::pdf::crypt
