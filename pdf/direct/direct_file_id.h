// New file identifiers for the ID array of a rewritten file.
#pragma once

#include "base/bytes.h"

namespace quarvel::pdf {

// 16 bytes: the MD5 digest of an 8-character seed, the first 8 hexadecimal
// digits of the digest of 16 fresh random bytes and the current time.
TBytes NewFileIdentifier();

}  // namespace quarvel::pdf
