// The colour space of a shading: how many components its colours have and
// the colour each set of components paints on the page. Every family but
// Pattern colours a shading; ICC-based and CIE-based spaces paint in the
// device family of their components, as colours set by operators do.
#pragma once

#include <memory>
#include <span>

#include "render/colour_devicen.h"
#include "render/colour_indexed.h"
#include "render/colour_lab.h"
#include "render/colour_manager.h"
#include "render/colour_separation.h"
#include "render/colour_space.h"
#include "render/object_access.h"

namespace quarvel::render {

class TPDFShadingColour {
 public:
  // manager is borrowed and outlives this object.
  TPDFShadingColour(TPDFColorManager* manager, TPDFObjectAccess access)
      : FManager(manager), FAccess(std::move(access)) {}

  // A colour space name or array (a reference is resolved). False when it
  // cannot colour a shading: a Pattern space, an unknown family, a
  // malformed array.
  bool Load(pdf::TPDFObject* space);

  int Components() const { return FComponents; }
  // Missing components count as 0; channels come out within 0-1.
  TPDFRGBColor Convert(std::span<const double> values);

 private:
  TPDFColorManager* FManager;
  TPDFObjectAccess FAccess;
  int FComponents = 0;
  TPDFColorFamily FFamily = cfUnknown;  // a device family, or the object's
  std::unique_ptr<TPDFSeparationColorSpace> FSeparation;
  std::unique_ptr<TPDFDeviceNColorSpace> FDeviceN;
  std::unique_ptr<TPDFIndexedColorSpace> FIndexed;
  std::unique_ptr<TPDFLabColorSpace> FLab;
};

}  // namespace quarvel::render
