// The Separation colour space.
#include "render/colour_separation.h"

namespace quarvel::render {

using namespace quarvel::pdf;

// Loads the colorant's name and its alternate, then paints a tint by passing it to the base
// class's Compose as the single input; a transform with another number of inputs gives black.
bool TPDFSeparationColorSpace::LoadFromArray(TPDFArray* array, TBytesView resName) {
  if (array == nullptr) return false;
  FResName = TBytes(resName);
  FSeparationName = FAccess.Name(array->GetItem(1));
  LoadAlternate(array, true);
  return true;
}

TColorRef TPDFSeparationColorSpace::GetColor(double tint) {
  const double input[1] = {tint};
  FResultColor = Compose(input);
  return FResultColor;
}

}  // namespace quarvel::render
