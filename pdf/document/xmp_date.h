// PDF dates (D:YYYYMMDDHHmmSSOHH'mm') in the date form of XMP.
#pragma once

#include "base/bytes.h"

namespace quarvel::pdf {

// D:20211216091953+01'00' becomes 2021-12-16T09:19:53+01:00 and a zone Z
// stays Z. A shorter date keeps the parts it has, so the result is always a
// valid XMP date: D:2021 gives 2021, D:202112160919 gives
// 2021-12-16T09:19, a time without a zone stays local time, and hours
// without minutes get minutes 00. Text that does not begin with "D:" and a
// year is returned unchanged.
TWideText PDFDateToXMPDate(TWideView value);

}  // namespace quarvel::pdf
