// Colour records of the renderer and the 24-bit colour reference.
#pragma once

#include <cmath>
#include <cstdint>

namespace quarvel::render {

// A colour reference: 0x00BBGGRR, red in the low byte.
using TColorRef = uint32_t;

inline constexpr TColorRef kColorBlack = 0x000000;
inline constexpr TColorRef kColorWhite = 0xFFFFFF;

// Components nominally in 0-1.
struct TPDFRGBColor {
  double Red = 0;
  double Green = 0;
  double Blue = 0;
};

struct TPDFCMYKColor {
  double Cyan = 0;
  double Magenta = 0;
  double Yellow = 0;
  double Black = 0;
};

struct TPDFLabColor {
  double L = 0;
  double a = 0;
  double b = 0;
};

struct TPDFXYZColor {
  double X = 0;
  double Y = 0;
  double Z = 0;
};

// Nearest integer, halves to even (the rounding of every colour channel).
inline double RoundHalfEven(double value) { return std::nearbyint(value); }

// value limited to lo..hi; a value that is not a number becomes nanValue.
inline double ClampNumber(double value, double lo, double hi, double nanValue) {
  if (std::isnan(value)) return nanValue;
  return value < lo ? lo : (value > hi ? hi : value);
}

inline uint8_t RedOf(TColorRef c) { return static_cast<uint8_t>(c & 0xFF); }
inline uint8_t GreenOf(TColorRef c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
inline uint8_t BlueOf(TColorRef c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }
inline TColorRef MakeColorRef(uint8_t r, uint8_t g, uint8_t b) {
  return TColorRef(r) | (TColorRef(g) << 8) | (TColorRef(b) << 16);
}

}  // namespace quarvel::render
