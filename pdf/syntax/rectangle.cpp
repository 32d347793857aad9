/*
 * Works out which of an array's four number objects is the left, bottom, right and top edge and
 * keeps pointers to them, so reads and writes go to the array's own elements while their order
 * stays as found until Fix.
 */
#include "pdf/syntax/rectangle.h"

namespace quarvel::pdf {

TPDFRectangle::TPDFRectangle(TPDFArray* array) {
  if (array == nullptr || array->GetCount() != 4 || !array->AllItemsNumeric()) return;
  FArray = array;
  auto n = [array](int i) { return static_cast<TPDFNumeric*>(array->GetItem(i)); };
  // Pairs that do not compare (NaN) are swapped, as if out of order.
  if (n(0)->AsDouble() <= n(2)->AsDouble()) {
    FLLX = n(0);
    FURX = n(2);
  } else {
    FLLX = n(2);
    FURX = n(0);
  }
  if (n(1)->AsDouble() <= n(3)->AsDouble()) {
    FLLY = n(1);
    FURY = n(3);
  } else {
    FLLY = n(3);
    FURY = n(1);
  }
}

double TPDFRectangle::GetDimension(int d) const {
  switch (d) {
    case 0: return GetLeft();
    case 1: return GetTop();
    case 2: return GetWidth();
    case 3: return GetHeight();
    case 4: return GetRight();
    case 5: return GetBottom();
    default: return 0;
  }
}

void TPDFRectangle::Fix() {
  if (FArray == nullptr) return;
  // The four pointers were taken beforehand, so overwriting slot 0 cannot lose the number that
  // belongs in slot 2: [30 5 10 40] becomes [10 5 30 40].
  FArray->ReplaceNoKill(0, FLLX);
  FArray->ReplaceNoKill(1, FLLY);
  FArray->ReplaceNoKill(2, FURX);
  FArray->ReplaceNoKill(3, FURY);
}

}  // namespace quarvel::pdf
