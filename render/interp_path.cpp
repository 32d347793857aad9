// TPDFContentRun: path construction, painting and clipping operators.
#include <vector>

#include "render/interp.h"

#include "pdf/document/document.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

// Builds paths on the surface in device coordinates, then paints, clips with or drops them.
// Construction operators pop their operands last first and transform the points at once, so a
// later cm does not move points already added. A paint first sends the needed part of FState to
// the surface. Paint and EndPathNoPaint both end the path and reset FPathBegun and FPathSegments
// for the next one.
draw::Matrix PatternMatrix(const TKexPattern& pattern) {
  return {pattern.GetMatrix(0), pattern.GetMatrix(1), pattern.GetMatrix(2),
          pattern.GetMatrix(3), pattern.GetMatrix(4), pattern.GetMatrix(5)};
}

}  // namespace

std::optional<TPDFPatternPaint> PatternPaint(TKexPattern* pattern, const draw::Matrix& base) {
  if (pattern == nullptr) return std::nullopt;
  // The pattern's matrix applies first and the given base second. Fills and strokes pass the base
  // stored with the pattern, so a cm after the pattern was set does not shift it.
  return TPDFPatternPaint{pattern, draw::Multiply(PatternMatrix(*pattern), base)};
}

// Reserves room for an operator's segments before it runs; on false the operator must be skipped.
bool TPDFContentRun::PathRoom(int64_t segments) {
  if (FPathSegments + segments <= limits::kMaxPathSegments) {
    FPathSegments += segments;
    return true;
  }
  // The operator is left out with its operands; the first one a path
  // leaves out is reported.
  if (FPathSegments <= limits::kMaxPathSegments) {
    // One above the limit marks the path as full: later requests fail even if small, and the
    // report is not repeated until the count is reset.
    FPathSegments = limits::kMaxPathSegments + 1;
    diag::LimitHit(&FCore.Document().Diagnostics(), limits::kMaxPathSegments, SourceObjNum(), -1);
  }
  // The skipped operator will not pop its operands, so they are dropped here.
  FOperands.clear();
  return false;
}

int32_t TPDFContentRun::SourceObjNum() const {
  if (FSource.Stream != nullptr) return FSource.Stream->IndObjNum();
  return FSource.Page != nullptr ? FSource.Page->IndObjNum() : -1;
}

void TPDFContentRun::NoteRefusedClips() {
  const uint64_t refused = FSurface.RefusedClips();
  // The surface's total is compared with the one last seen, so several refusals since then give a
  // single report.
  if (refused == FRefusedClips) return;
  FRefusedClips = refused;
  diag::LimitHit(&FCore.Document().Diagnostics(), limits::kMaxClipPaths, SourceObjNum(), -1);
}

void TPDFContentRun::EnsurePath() {
  // Further subpaths join the path already begun.
  if (FPathBegun) return;
  FSurface.BeginPath();
  FPathBegun = true;
}

void TPDFContentRun::MoveTo() {
  const double y = PopNumber();
  const double x = PopNumber();
  EnsurePath();
  const draw::Point p = Device(x, y);
  FSurface.MoveTo(p.x, p.y);
}

void TPDFContentRun::LineTo() {
  const double y = PopNumber();
  const double x = PopNumber();
  draw::Point p = Device(x, y);
  // A line to the current point still draws a dot.
  if (p.x == FSurface.CurrentX() && p.y == FSurface.CurrentY()) {
    // The shift is applied in device coordinates. A line width of 2 moves the end by 0.02 both
    // ways, which gives the line a length.
    p.x -= FState.LineWidth / 100;
    p.y -= FState.LineWidth / 100;
  }
  FSurface.AddLineToPath(p.x, p.y);
}

void TPDFContentRun::CurveTo(char kind) {
  double n[6] = {};
  const int count = kind == 'c' ? 6 : 4;
  for (int i = count - 1; i >= 0; --i) n[i] = PopNumber();
  draw::Point a, b, e;
  if (kind == 'c') {
    a = Device(n[0], n[1]);
    b = Device(n[2], n[3]);
    e = Device(n[4], n[5]);
  } else if (kind == 'v') {
    // The current point is already in device coordinates and must not be transformed again.
    a = {FSurface.CurrentX(), FSurface.CurrentY()};
    b = Device(n[0], n[1]);
    e = Device(n[2], n[3]);
  } else {
    a = Device(n[0], n[1]);
    e = Device(n[2], n[3]);
    // In this form the second control point coincides with the end point.
    b = e;
  }
  FSurface.AddBezierToPath(a.x, a.y, b.x, b.y, e.x, e.y);
}

void TPDFContentRun::Rectangle() {
  const double h = PopNumber();
  const double w = PopNumber();
  const double y = PopNumber();
  const double x = PopNumber();
  EnsurePath();
  // The four corners are transformed one by one, so a rotated or skewed matrix gives the right
  // outline.
  const draw::Point p0 = Device(x, y), p1 = Device(x + w, y), p2 = Device(x + w, y + h), p3 = Device(x, y + h);
  FSurface.MoveTo(p0.x, p0.y);
  FSurface.AddLineToPath(p1.x, p1.y);
  FSurface.AddLineToPath(p2.x, p2.y);
  FSurface.AddLineToPath(p3.x, p3.y);
  FSurface.ClosePath();
}

void TPDFContentRun::SendStrokeState() {
  SendCompositing();
  FSurface.SetStrokeAlpha(FState.StrokeAlpha);
  FSurface.SetCurrentXForm(FCore.CanvasMat());
  // The colour goes along with a pattern: a surface that cannot paint the
  // pattern paints the colour.
  FSurface.SetStrokePattern(PatternPaint(FState.StrokePattern, FState.StrokePatternBase));
  FSurface.SetStrokeColor(FState.StrokeColor);
  FSurface.SetLineWidth(FState.LineWidth);
  std::vector<float> dash(FState.DashArray.begin(), FState.DashArray.end());
  // Without a dash array the phase is sent as 0, whatever FState holds.
  FSurface.SetLineDash(dash, dash.empty() ? 0.0 : FState.DashPhase);
  FSurface.SetLineJoinStyle(FState.LineJoin);
  FSurface.SetLineCapStyle(FState.LineCap);
  FSurface.SetMiterLimit(FState.MiterLimit);
}

void TPDFContentRun::SendFillState(TPDFFillMode mode) {
  SendCompositing();
  FSurface.SetFillAlpha(FState.FillAlpha);
  FSurface.SetFillMode(mode);
  FSurface.SetCurrentXForm(FCore.CanvasMat());
  FSurface.SetFillPattern(PatternPaint(FState.FillPattern, FState.FillPatternBase));
  FSurface.SetFillColor(FState.FillColor);
}

void TPDFContentRun::Paint(bool close, bool fill, bool stroke, TPDFFillMode mode) {
  if (close) FSurface.ClosePath();
  if (stroke) SendStrokeState();
  if (fill) SendFillState(mode);
  // Hidden content still has to drop its path, or the segments would run into the next one.
  if (!FVisible) {
    FSurface.NullPath();
  } else if (fill && stroke) {
    FSurface.StrokeAndFillPath();
  } else if (fill) {
    FSurface.FillPath();
  } else {
    FSurface.StrokePath();
  }
  FPathBegun = false;
  FPathSegments = 0;
  NoteRefusedClips();
}

void TPDFContentRun::EndPathNoPaint() {
  FSurface.NullPath();
  FPathBegun = false;
  FPathSegments = 0;
  NoteRefusedClips();
}

// The path stays open after this; the paint or EndPathNoPaint that follows ends it.
void TPDFContentRun::SetClip(TPDFFillMode mode) { FSurface.SetClippingPath(mode); }

}  // namespace quarvel::render
