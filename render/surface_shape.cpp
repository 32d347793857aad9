// Recording shapes.
#include "render/surface_shape.h"

namespace quarvel::render {

// Every recording call ends here, so entries keep the call order.
void TPDFGenericShape::Add(TCommand command, std::array<double, 6> coords) {
  FEntries.push_back({command, coords});
}

}  // namespace quarvel::render
