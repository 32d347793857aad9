// TPDFRectangle: a view of a four-number array as a normalised rectangle.
#pragma once

#include "pdf/syntax/array.h"

namespace quarvel::pdf {

class TPDFRectangle {
 public:
  // A rectangle only when array holds exactly four numbers; elements 0 and
  // 2 are the x pair, 1 and 3 the y pair, the smaller of each lower-left.
  // The array itself is not changed until Fix.
  explicit TPDFRectangle(TPDFArray* array);

  bool IsRectangle() const { return FArray != nullptr; }
  // All 0 when not a rectangle.
  double GetLeft() const { return Value(FLLX); }
  double GetBottom() const { return Value(FLLY); }
  double GetRight() const { return Value(FURX); }
  double GetTop() const { return Value(FURY); }
  double GetWidth() const { return GetRight() - GetLeft(); }
  double GetHeight() const { return GetTop() - GetBottom(); }
  // 0 left, 1 top, 2 width, 3 height, 4 right, 5 bottom, anything else 0.
  double GetDimension(int d) const;

  // Write into the number objects of the array; nothing when not a
  // rectangle.
  void SetLeft(double v) { Set(FLLX, v); }
  void SetBottom(double v) { Set(FLLY, v); }
  void SetRight(double v) { Set(FURX, v); }
  void SetTop(double v) { Set(FURY, v); }
  // Reorders the array's elements to lower-left x, y, upper-right x, y.
  void Fix();

 private:
  static double Value(const TPDFNumeric* n) { return n != nullptr ? n->AsDouble() : 0; }
  static void Set(TPDFNumeric* n, double v) {
    if (n != nullptr) n->SetTo(v);
  }

  TPDFArray* FArray = nullptr;
  TPDFNumeric* FLLX = nullptr;
  TPDFNumeric* FLLY = nullptr;
  TPDFNumeric* FURX = nullptr;
  TPDFNumeric* FURY = nullptr;
};

}  // namespace quarvel::pdf
