// The file header: "%PDF-" and its version, or a PostScript header that
// names the PDF version, within the first 1024 bytes.
#pragma once

#include <optional>

#include "base/bytes.h"

namespace quarvel::pdf {

inline constexpr size_t kHeaderSearchBytes = 1024;

// The version the header gives ("1.4"), or none when there is no valid
// header. A version is a run of digits and at most one ".", with at least
// one digit; "1.4.1" counts as "1.4".
std::optional<TBytes> ReadHeaderVersion(TBytesView source);

}  // namespace quarvel::pdf
