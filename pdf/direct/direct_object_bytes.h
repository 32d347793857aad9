// The bytes of one object as direct access reads them: the body after its
// "obj" keyword, and where the data of a stream lies in that body.
#pragma once

#include <cstddef>
#include <optional>

#include "base/bytes.h"

namespace quarvel::pdf {

// The bytes read from an object's position up to the next known position:
// everything up to and including the first "obj" that is not part of an
// "endobj" is dropped, and so is the tail of a preceding object that ends
// before it. Empty when there is no such "obj". The number and generation
// in front of it are not checked.
TBytesView ObjectBody(TBytesView bytes);

struct TStreamExtent {
  size_t Start = 0;
  size_t Length = 0;
};

// The data of a stream whose dictionary ends at afterDict in body.
// "stream" and one end of line must follow the dictionary. The declared
// length is trusted when "endstream" follows it; data that runs on to a
// later "endstream" is taken whole. When there is no usable length (not a
// number, negative, or past the body), the data runs to the last
// "endstream" of the body, without the end of line before it. None when
// the body holds no stream.
std::optional<TStreamExtent> FindStreamExtent(TBytesView body, size_t afterDict, std::optional<double> declaredLength);

}  // namespace quarvel::pdf
