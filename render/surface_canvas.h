// TPDFGenericCanvas: what every drawing surface offers to the interpreter,
// the glyph sources and the image decoder: path building in device
// pixels, painting, one bitmap call and the current user-to-device matrix.
// TPDFGenericShape records path commands (glyph outlines) to replay them
// onto a canvas later under any matrix.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/draw/geometry.h"

namespace quarvel::render {

class TPDFGenericShape;

class TPDFGenericCanvas {
 public:
  virtual ~TPDFGenericCanvas() = default;
  TPDFGenericCanvas(const TPDFGenericCanvas&) = delete;
  TPDFGenericCanvas& operator=(const TPDFGenericCanvas&) = delete;

  virtual void BeginPath() = 0;
  virtual void MoveTo(double newX, double newY) = 0;
  virtual void AddLineToPath(double endX, double endY) = 0;
  virtual void AddBezierToPath(double ctAX, double ctAY, double ctBX, double ctBY, double endX, double endY) = 0;
  virtual void AddQBezierToPath(double qX, double qY, double endX, double endY) = 0;
  virtual void ClosePath() = 0;
  virtual void StrokePath() = 0;
  virtual void FillPath() = 0;
  virtual void StrokeAndFillPath() = 0;
  // The bitmap stretched into the rectangle (device pixels).
  virtual void DrawBitmap(const draw::Bitmap& bitmap, double x, double y, double width, double height) = 0;
  virtual void SetCurrentXForm(const draw::Matrix& xform) = 0;
  virtual draw::Matrix GetCurrentXForm() const = 0;

  // Replays the shape with every point mapped by mat.
  void DrawShape(const TPDFGenericShape& shape, const draw::Matrix& mat);

 protected:
  TPDFGenericCanvas() = default;
};

class TPDFGenericShape {
 public:
  enum TCommand : uint8_t {
    scBeginPath = 0, scMove = 1, scLine = 2, scBezier = 3, scQBezier = 4, scClose = 5,
    scStroke = 6, scFill = 7, scStrokeAndFill = 8,
  };
  struct TEntry {
    TCommand Command = scBeginPath;
    std::array<double, 6> Coords{};
  };

  void BeginPath() { Add(scBeginPath, {}); }
  void MoveTo(double x, double y) { Add(scMove, {x, y}); }
  void LineTo(double x, double y) { Add(scLine, {x, y}); }
  void BezierTo(double ax, double ay, double bx, double by, double x, double y) { Add(scBezier, {ax, ay, bx, by, x, y}); }
  void QBezierTo(double qx, double qy, double x, double y) { Add(scQBezier, {qx, qy, x, y}); }
  void ClosePath() { Add(scClose, {}); }
  void Stroke() { Add(scStroke, {}); }
  void Fill() { Add(scFill, {}); }
  void StrokeAndFill() { Add(scStrokeAndFill, {}); }

  const std::vector<TEntry>& Entries() const { return FEntries; }
  void Clear() { FEntries.clear(); }

 private:
  void Add(TCommand command, std::array<double, 6> coords);

  std::vector<TEntry> FEntries;
};

}  // namespace quarvel::render
