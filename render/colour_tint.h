// What Separation and DeviceN spaces share: an alternate space and a tint
// transform that maps the space's components into it.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "render/colour_lab.h"
#include "render/colour_manager.h"
#include "render/function.h"
#include "render/object_access.h"

namespace quarvel::render {

class TPDFTintColorSpace {
 public:
  TPDFTintColorSpace(const TPDFTintColorSpace&) = delete;
  TPDFTintColorSpace& operator=(const TPDFTintColorSpace&) = delete;
  virtual ~TPDFTintColorSpace() = default;

  // The alternate space's name: DeviceGray, CalGray, DeviceRGB,
  // DeviceCMYK, CalRGB, Lab, ICCBased (a profile that names no device
  // space), ...
  const pdf::TBytes& GetAlternate() const { return FAlternate; }
  // nullptr when the array has none that can be built.
  TPDFFunction* GetTintTransform() const { return FTintTransform.get(); }
  // The Lab alternate's space, when the alternate is Lab.
  const TPDFLabColorSpace* GetLabColorSpace() const { return FLabColorSpace.get(); }
  // The colour of the last GetColor.
  TColorRef GetResultColor() const { return FResultColor; }

 protected:
  // manager is borrowed and outlives the space.
  TPDFTintColorSpace(TPDFColorManager* manager, TPDFObjectAccess access)
      : FColorManager(manager), FAccess(std::move(access)) {}

  // Elements 2 (alternate space) and 3 (tint transform) of the array. With
  // iccLab, an ICC profile whose Alternate is a Lab array makes the
  // alternate Lab.
  void LoadAlternate(pdf::TPDFArray* array, bool iccLab);
  // Runs the tint transform on values and composes its outputs in the
  // alternate space: black when there is no transform, it takes another
  // number of inputs, or its outputs do not fit the alternate. Device
  // components are limited to 0-1; one output over a DeviceGray or CalGray
  // alternate is a grey.
  TColorRef Compose(std::span<const double> values);

  TPDFColorManager* FColorManager;
  TPDFObjectAccess FAccess;
  pdf::TBytes FAlternate;
  std::unique_ptr<TPDFFunction> FTintTransform;
  std::unique_ptr<TPDFLabColorSpace> FLabColorSpace;
  TColorRef FResultColor = kColorBlack;

 private:
  void ReadICCAlternate(pdf::TPDFArray* icc, bool iccLab);

  std::vector<double> FOutputs;
};

}  // namespace quarvel::render
