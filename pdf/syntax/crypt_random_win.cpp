// Random bytes from the system's generator, for initialisation vectors and
// file keys.
#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <random>

#include "pdf/syntax/crypt_primitives.h"

namespace quarvel::pdf::crypt {

void RandomBytes(uint8_t* buf, size_t len) {
  size_t done = 0;
  while (done < len) {
    const ULONG chunk = static_cast<ULONG>(std::min<size_t>(len - done, 1u << 20));
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, buf + done, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) break;
    done += chunk;
  }
  // Should the system generator fail, the library's device still draws on
  // the system's entropy.
  if (done < len) {
    std::random_device device;
    for (; done < len; ++done) buf[done] = uint8_t(device());
  }
}

}  // namespace quarvel::pdf::crypt
