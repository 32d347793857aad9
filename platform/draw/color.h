// Colours as 32-bit ARGB values, 0xAARRGGBB with straight (not
// premultiplied) alpha.
#pragma once

#include <cstdint>

namespace quarvel::draw {

using Argb = uint32_t;

constexpr Argb MakeArgb(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
  return (uint32_t(a) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}
constexpr Argb MakeRgb(uint8_t r, uint8_t g, uint8_t b) { return MakeArgb(255, r, g, b); }
constexpr uint8_t AlphaOf(Argb c) { return uint8_t(c >> 24); }
constexpr uint8_t RedOf(Argb c) { return uint8_t(c >> 16); }
constexpr uint8_t GreenOf(Argb c) { return uint8_t(c >> 8); }
constexpr uint8_t BlueOf(Argb c) { return uint8_t(c); }

inline constexpr Argb kWhite = MakeRgb(255, 255, 255);
inline constexpr Argb kBlack = MakeRgb(0, 0, 0);

// Pixels whose red, green and blue each lie between low's and high's
// (inclusive) are not drawn; alpha is not compared.
struct ColorKey {
  Argb low = 0;
  Argb high = 0;

  bool Matches(Argb c) const {
    return RedOf(low) <= RedOf(c) && RedOf(c) <= RedOf(high) && GreenOf(low) <= GreenOf(c) &&
           GreenOf(c) <= GreenOf(high) && BlueOf(low) <= BlueOf(c) && BlueOf(c) <= BlueOf(high);
  }
};

}  // namespace quarvel::draw
