// Type 2 functions: C0 + x^N * (C1 - C0), per output.
#pragma once

#include "render/function.h"

namespace quarvel::render {

class TPDFType2Function final : public TPDFFunction {
 public:
  static std::unique_ptr<TPDFFunction> Create(pdf::TPDFDictionary* dict, const TPDFObjectAccess& access);

  // Neither the input nor the outputs are limited.
  void RunFunction(std::span<const double> inputs, std::vector<double>& outputs) override;

  TPDFType2Function() = default;

  // The exponent: 1 makes the function linear in its input.
  double GetN() const { return FN; }

 private:
  std::vector<double> FC0;  // as long as the outputs
  std::vector<double> FC1;
  double FN = 1;
};

}  // namespace quarvel::render
