// Byte strings and wide text, the two kinds of text the syntax layer moves.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::pdf {

// All PDF data (names, strings, stream data, file contents) is a counted
// sequence of 8-bit bytes; std::string carries it without any encoding.
using TBytes = std::string;
using TBytesView = std::string_view;

// Text at the layer's boundary (text strings, file names) is UTF-16.
using TWideText = std::u16string;
using TWideView = std::u16string_view;

}  // namespace quarvel::pdf
