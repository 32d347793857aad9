// FreeType outlines to glyph outlines.
#include <ft2build.h>
#include FT_OUTLINE_H

#include "pdf/fonts/freetype_library.h"

namespace quarvel::pdf::fonts {

namespace {

// Passed through FreeType's user pointer to each callback. Open is true while a started contour
// still lacks its Close.
struct TDecomposeState {
  TGlyphOutline* Outline;
  double Scale;
  bool Open = false;
};

TDecomposeState& State(void* user) { return *static_cast<TDecomposeState*>(user); }

// FreeType signals the start of a contour but not its end, so a new start closes the one before.
// Two contours thus give Move ... Close Move ... and ConvertOutline adds the last Close. Returning
// 0 lets the decomposition go on; any other value would stop it.
int MoveTo(const FT_Vector* to, void* user) {
  TDecomposeState& s = State(user);
  if (s.Open) s.Outline->Close();
  s.Outline->MoveTo(to->x * s.Scale, to->y * s.Scale);
  s.Open = true;
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  TDecomposeState& s = State(user);
  s.Outline->LineTo(to->x * s.Scale, to->y * s.Scale);
  return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  TDecomposeState& s = State(user);
  s.Outline->QuadTo(control->x * s.Scale, control->y * s.Scale, to->x * s.Scale, to->y * s.Scale);
  return 0;
}

int CubicTo(const FT_Vector* a, const FT_Vector* b, const FT_Vector* to, void* user) {
  TDecomposeState& s = State(user);
  s.Outline->CubicTo(a->x * s.Scale, a->y * s.Scale, b->x * s.Scale, b->y * s.Scale, to->x * s.Scale,
                     to->y * s.Scale);
  return 0;
}

}  // namespace

// Appends to outline without clearing it, so the caller passes an empty one.
bool ConvertOutline(const FT_Outline& source, double scale, TGlyphOutline& outline) {
  if (source.n_points <= 0 || source.n_contours <= 0) return true;  // an empty glyph (a space)
  outline.Verbs.reserve(static_cast<size_t>(source.n_points) + static_cast<size_t>(source.n_contours));
  outline.Coords.reserve(static_cast<size_t>(source.n_points) * 3);  // implied on-curve points add some
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveTo;
  funcs.line_to = LineTo;
  funcs.conic_to = ConicTo;
  funcs.cubic_to = CubicTo;
  TDecomposeState state{&outline, scale};
  FT_Outline copy = source;  // FT_Outline_Decompose takes a non-const outline and does not change it
  // A failure can come after some contours were added, so the partial outline is discarded.
  if (FT_Outline_Decompose(&copy, &funcs, &state) != 0) {
    outline = TGlyphOutline();
    return false;
  }
  // No further move follows the last contour to close it.
  if (state.Open) outline.Close();
  return true;
}

}  // namespace quarvel::pdf::fonts
