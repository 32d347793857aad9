// TPDFGenericShape: path commands recorded once (a glyph outline, say) to
// be replayed onto a drawing device later under any matrix.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace quarvel::render {

// Each drawing call appends a command with up to six coordinates, stored as given; nothing is
// drawn or checked here. A reader walks the entries in order and tells from the command how many
// coordinates count, the rest being zero. BeginPath adds to the list like any other call, so only
// Clear empties it.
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

  // Refers to the live list: recording more may move the entries and invalidate iterators into it.
  const std::vector<TEntry>& Entries() const { return FEntries; }
  void Clear() { FEntries.clear(); }

 private:
  void Add(TCommand command, std::array<double, 6> coords);

  std::vector<TEntry> FEntries;
};

}  // namespace quarvel::render
