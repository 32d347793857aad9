// Text between the XMP holder's wide text and the UTF-8 of its XML tree.
#pragma once

#include <string>
#include <string_view>

#include "base/bytes.h"

namespace quarvel::pdf {

// UTF-16 to UTF-8 that an XML tree can hold and a reader can read back:
// control characters XML 1.0 forbids are dropped, unpaired surrogates and
// the noncharacters U+FFFE and U+FFFF become U+FFFD.
std::string WideToXMLText(TWideView text);

// UTF-8 to UTF-16; a malformed sequence becomes U+FFFD.
TWideText XMLTextToWide(std::string_view text);

}  // namespace quarvel::pdf
