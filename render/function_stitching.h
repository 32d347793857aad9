// Type 3 functions: one input domain split into parts, each served by a
// child function.
#pragma once

#include "render/function.h"

namespace quarvel::render {

class TPDFType3Function final : public TPDFFunction {
 public:
  // nullptr without a Domain pair, without children, or when a child cannot
  // be built (children count against budget).
  static std::unique_ptr<TPDFFunction> Create(pdf::TPDFDictionary* dict, const TPDFObjectAccess& access,
                                              TPDFFunctionBudget& budget);

  void RunFunction(std::span<const double> inputs, std::vector<double>& outputs) override;

  TPDFType3Function() = default;

 private:
  std::vector<double> FBounds;  // with the upper end of the Domain appended
  std::vector<double> FEncode;
  std::vector<std::unique_ptr<TPDFFunction>> FFunctions;
};

}  // namespace quarvel::render
