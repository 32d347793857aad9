// Finding an object's header near its recorded offset and the data of a
// stream after its dictionary, in the bytes of a loaded file. Every read
// stays inside the view it is given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/bytes.h"

namespace quarvel::pdf {

// Offsets that miss the header by up to this many bytes are still found.
inline constexpr int64_t kHeaderSlack = 6;

// "objNum genNum obj" starting exactly at pos (and not in the middle of a
// longer number); the position just after "obj" when it is there.
std::optional<size_t> MatchObjHeader(TBytesView src, size_t pos, int32_t objNum, int32_t genNum);

// The header at pos, else the first one starting within kHeaderSlack bytes
// before or after it.
std::optional<size_t> FindObjHeader(TBytesView src, int64_t pos, int32_t objNum, int32_t genNum);

// Where the data of a stream starts, given the position just after its
// dictionary: "stream" must follow (after white space and comments), then
// blanks and one end of line. None when the dictionary is not a stream's.
std::optional<size_t> FindStreamData(TBytesView src, size_t afterDict);

// The data length of a stream starting at dataStart. A declared length is
// taken when "endstream" follows it; otherwise (and when there is no usable
// length) the data runs to "endstream", without the blanks and the end of
// line before it. None when "endobj" or the end comes before any
// "endstream".
std::optional<size_t> StreamDataLength(TBytesView src, size_t dataStart,
                                       std::optional<double> declared);

}  // namespace quarvel::pdf
