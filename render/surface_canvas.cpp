// Replaying recorded shapes onto a device.
#include "render/surface_canvas.h"

namespace quarvel::render {

// Entries go to the canvas in recorded order, so a paint command uses whatever colours, pen and
// clip are set at replay. Only points pass through mat: line width and dashes are not scaled here.
// A command without a case is skipped.
void TPDFGenericCanvas::DrawShape(const TPDFGenericShape& shape, const draw::Matrix& mat) {
  for (const TPDFGenericShape::TEntry& entry : shape.Entries()) {
    const auto& c = entry.Coords;
    // Mapped before the command is looked at; scClose and the paint commands ignore the result.
    const draw::Point p0 = mat.Map({c[0], c[1]});
    switch (entry.Command) {
      case TPDFGenericShape::scBeginPath: BeginPath(); break;
      case TPDFGenericShape::scMove: MoveTo(p0.x, p0.y); break;
      case TPDFGenericShape::scLine: AddLineToPath(p0.x, p0.y); break;
      // Control points come first in Coords, the end point last.
      case TPDFGenericShape::scBezier: {
        const draw::Point p1 = mat.Map({c[2], c[3]});
        const draw::Point p2 = mat.Map({c[4], c[5]});
        AddBezierToPath(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y);
        break;
      }
      case TPDFGenericShape::scQBezier: {
        const draw::Point p1 = mat.Map({c[2], c[3]});
        AddQBezierToPath(p0.x, p0.y, p1.x, p1.y);
        break;
      }
      case TPDFGenericShape::scClose: ClosePath(); break;
      case TPDFGenericShape::scStroke: StrokePath(); break;
      case TPDFGenericShape::scFill: FillPath(); break;
      case TPDFGenericShape::scStrokeAndFill: StrokeAndFillPath(); break;
    }
  }
}

}  // namespace quarvel::render
