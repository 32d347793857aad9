// TPDFColorSpaceHandle: a colour space as the graphics state holds it. The
// renderer core resolves a colour-space operand into one of these, each
// colour-space resource once; the objects a handle points at belong to the
// core and live until its caches are cleared (between pages).
#pragma once

#include <memory>
#include <variant>

#include "render/colour_devicen.h"
#include "render/colour_indexed.h"
#include "render/colour_lab.h"
#include "render/colour_separation.h"
#include "render/colour_space.h"

namespace quarvel::render {

// A colour-space object of the core's caches.
using TPDFColorSpaceObject =
    std::variant<std::unique_ptr<TPDFSeparationColorSpace>, std::unique_ptr<TPDFDeviceNColorSpace>,
                 std::unique_ptr<TPDFIndexedColorSpace>, std::unique_ptr<TPDFLabColorSpace>>;

struct TPDFColorSpaceHandle {
  // cfDeviceGray, cfDeviceRGB, cfDeviceCMYK or cfPattern; or cfSeparation,
  // cfDeviceN, cfIndexed or cfLab with Object set.
  TPDFColorFamily Family = cfDeviceGray;
  TPDFColorSpaceObject* Object = nullptr;
  // A Pattern space with a base space (the space of uncoloured patterns'
  // colours): the base.
  const TPDFColorSpaceHandle* Base = nullptr;

  // The object when it is a T, else nullptr.
  template <class T>
  T* As() const {
    if (Object == nullptr) return nullptr;
    auto* held = std::get_if<std::unique_ptr<T>>(Object);
    return held != nullptr ? held->get() : nullptr;
  }
};

}  // namespace quarvel::render
