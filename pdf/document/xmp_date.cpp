/*
 * Copies the digit groups of a PDF date from left to right and stops at the first required group
 * that is missing, so a short date ends at a part boundary.
 */
#include "pdf/document/xmp_date.h"

namespace quarvel::pdf {

namespace {

// Reads count digits at pos into out; on success pos moves past them.
bool TakeDigits(TWideView value, size_t& pos, size_t count, TWideText& out) {
  // The subtraction is unsigned, so pos must not exceed the size. The "D:" test runs before the
  // first call for that reason; a failed call leaves pos and out alone.
  if (value.size() - pos < count) return false;
  for (size_t k = 0; k < count; ++k) {
    if (value[pos + k] < u'0' || value[pos + k] > u'9') return false;
  }
  out.assign(value.substr(pos, count));
  pos += count;
  return true;
}

}  // namespace

TWideText PDFDateToXMPDate(TWideView value) {
  size_t pos = 2;
  TWideText year, month, day, hour, minute, second;
  if (!value.starts_with(u"D:") || !TakeDigits(value, pos, 4, year)) return TWideText(value);
  TWideText out = year;
  if (!TakeDigits(value, pos, 2, month)) return out;
  out += u'-' + month;
  if (!TakeDigits(value, pos, 2, day)) return out;
  out += u'-' + day;
  if (!TakeDigits(value, pos, 2, hour)) return out;
  if (!TakeDigits(value, pos, 2, minute)) minute = u"00";
  out += u'T' + hour + u':' + minute;
  if (TakeDigits(value, pos, 2, second)) out += u':' + second;
  if (pos >= value.size()) return out;
  const char16_t sign = value[pos++];
  if (sign == u'Z') return out + u'Z';
  TWideText zoneHours, zoneMinutes;
  if ((sign != u'+' && sign != u'-') || !TakeDigits(value, pos, 2, zoneHours)) return out;
  // The apostrophe is optional, so +0100 and +01'00' both give +01:00, and +01 gets minutes 00.
  if (pos < value.size() && value[pos] == u'\'') ++pos;
  if (!TakeDigits(value, pos, 2, zoneMinutes)) zoneMinutes = u"00";
  return out + sign + zoneHours + u':' + zoneMinutes;
}

}  // namespace quarvel::pdf
