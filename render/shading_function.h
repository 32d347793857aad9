// The colour function of a shading: one function whose outputs are the
// colour components, or an array of functions of one output each, one per
// component.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "render/function.h"
#include "render/object_access.h"

namespace quarvel::render {

class TPDFShadingFunction {
 public:
  // source: the Function entry. False when it gives no function that
  // takes `inputs` values and yields `components` (a function without a
  // Range is tried once at the low end of its domain).
  bool Load(pdf::TPDFObject* source, int inputs, int components, const TPDFObjectAccess& access);
  bool Loaded() const { return !FFunctions.empty(); }
  // Samples that describe a one-input function well: the largest step count
  // of its parts.
  int Steps() const;
  // outputs gets exactly the component count; values the functions leave
  // out count as 0.
  void Run(std::span<const double> inputs, std::vector<double>& outputs);

 private:
  std::vector<std::unique_ptr<TPDFFunction>> FFunctions;
  int FComponents = 0;
  std::vector<double> FScratch;
};

}  // namespace quarvel::render
