// The text of a number written into PDF.
#pragma once

#include "base/bytes.h"

namespace quarvel::pdf {

// value rounded to `places` decimals (ties to the even neighbour, from the
// exact binary value), trailing zeros and a trailing "." removed, "-0"
// written as "0". Non-finite values are written as "0".
TBytes FormatPDFNumber(double value, int places);
void AppendPDFNumber(TBytes& out, double value, int places);

}  // namespace quarvel::pdf
