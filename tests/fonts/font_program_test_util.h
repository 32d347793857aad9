// Helpers of the font program tests: the fixtures of tests/data/fonts
// (made by make_fonts.py there) and outline measurements.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "pdf/fonts/font_program.h"

namespace quarvel::pdf::fonts::testing {

// A missing file leaves the stream unreadable and the vector empty. EXPECT_FALSE only records the
// failure, so the caller still receives shared empty bytes and runs on.
inline TFontBytes ReadFont(const std::string& name) {
  std::ifstream in(std::string(QUARVEL_TEST_DATA_DIR) + "/fonts/" + name, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(bytes.empty()) << name;
  return ShareBytes(std::move(bytes));
}

inline TFontBytes Bytes(std::vector<uint8_t> bytes) {
  return ShareBytes(std::move(bytes));
}

// The box starts inside out, so the first point replaces all four limits. An outline without
// points keeps X0 above X1.
struct TBox {
  double X0 = std::numeric_limits<double>::max(), Y0 = std::numeric_limits<double>::max();
  double X1 = std::numeric_limits<double>::lowest(), Y1 = std::numeric_limits<double>::lowest();
};

// The box of every point, control points included.
inline TBox BoxOf(const TGlyphOutline& outline) {
  TBox box;
  // Coords holds x and y in turn. The bound i + 1 keeps the read of y inside the array if the
  // count is odd.
  for (size_t i = 0; i + 1 < outline.Coords.size(); i += 2) {
    box.X0 = std::min(box.X0, outline.Coords[i]);
    box.X1 = std::max(box.X1, outline.Coords[i]);
    box.Y0 = std::min(box.Y0, outline.Coords[i + 1]);
    box.Y1 = std::max(box.Y1, outline.Coords[i + 1]);
  }
  return box;
}

inline size_t CountVerbs(const TGlyphOutline& outline, TGlyphOutline::TVerb verb) {
  return static_cast<size_t>(std::count(outline.Verbs.begin(), outline.Verbs.end(), verb));
}

// The outline is well formed: coordinates match the verbs, every contour
// starts with a move and ends with a close.
inline void ExpectWellFormed(const TGlyphOutline& outline) {
  // The verbs alone give the expected count: a move, a line and a close need 2 + 2 + 0 = 4
  // coordinates.
  size_t coords = 0;
  bool open = false;
  for (TGlyphOutline::TVerb verb : outline.Verbs) {
    switch (verb) {
      case TGlyphOutline::vMove:
        EXPECT_FALSE(open);
        open = true;
        coords += 2;
        break;
      case TGlyphOutline::vLine: EXPECT_TRUE(open); coords += 2; break;
      case TGlyphOutline::vQuad: EXPECT_TRUE(open); coords += 4; break;
      case TGlyphOutline::vCubic: EXPECT_TRUE(open); coords += 6; break;
      case TGlyphOutline::vClose: EXPECT_TRUE(open); open = false; break;
    }
  }
  EXPECT_FALSE(open);
  EXPECT_EQ(coords, outline.Coords.size());
}

// ASSERT_NE returns from the enclosing function, so the macro fits only functions returning void.
// After it the caller may dereference the outline. The outline argument is evaluated twice, so an
// Outline call passed here runs twice.
#define EXPECT_BOX(outline, x0, y0, x1, y1)                 \
  do {                                                      \
    ASSERT_NE((outline), nullptr);                          \
    ::quarvel::pdf::fonts::testing::TBox box_ = ::quarvel::pdf::fonts::testing::BoxOf(*(outline)); \
    EXPECT_NEAR(box_.X0, (x0), 0.05);                       \
    EXPECT_NEAR(box_.Y0, (y0), 0.05);                       \
    EXPECT_NEAR(box_.X1, (x1), 0.05);                       \
    EXPECT_NEAR(box_.Y1, (y1), 0.05);                       \
  } while (0)

}  // namespace quarvel::pdf::fonts::testing
