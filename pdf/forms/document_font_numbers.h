// Numbers read from font dictionaries, made safe to compute with: NaN,
// infinities and huge values never reach an integer conversion.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "pdf/syntax/object.h"

namespace quarvel::pdf::document_font {

// A number rounded and clamped into lo..hi; fallback for non-numbers and
// NaN.
inline int64_t ClampedNumber(const TPDFObject* obj, int64_t lo, int64_t hi, int64_t fallback) {
  const auto* number = PDFCast<TPDFNumeric>(obj);
  if (number == nullptr || std::isnan(number->AsDouble())) return fallback;
  const double v = std::clamp(number->AsDouble(), static_cast<double>(lo), static_cast<double>(hi));
  return std::clamp(static_cast<int64_t>(std::llround(v)), lo, hi);
}

inline int32_t Int32Number(const TPDFObject* obj) {
  return static_cast<int32_t>(ClampedNumber(obj, std::numeric_limits<int32_t>::min(),
                                            std::numeric_limits<int32_t>::max(), 0));
}

// A width: 0 for non-numbers and numbers that are not finite.
inline int32_t WidthNumber(const TPDFObject* obj) {
  const auto* number = PDFCast<TPDFNumeric>(obj);
  if (number == nullptr || !std::isfinite(number->AsDouble())) return 0;
  return Int32Number(obj);
}

// Codes and CIDs are read wide enough for any real value and for the
// arithmetic on them not to overflow.
constexpr int64_t kCodeBound = int64_t(1) << 40;
inline int64_t CodeNumber(const TPDFObject* obj, int64_t fallback) {
  return ClampedNumber(obj, -kCodeBound, kCodeBound, fallback);
}

}  // namespace quarvel::pdf::document_font
