// Type 2 functions: exponential interpolation between C0 and C1.
#include "render/function_exponential.h"

#include <cmath>

namespace quarvel::render {

using namespace quarvel::pdf;

std::unique_ptr<TPDFFunction> TPDFType2Function::Create(TPDFDictionary* dict, const TPDFObjectAccess& access) {
  auto function = std::make_unique<TPDFType2Function>();
  function->ReadCommon(dict, nullptr, access);
  TPDFObject* c0 = dict->FindValueByKeyName("C0");
  TPDFObject* c1 = dict->FindValueByKeyName("C1");
  function->FC0 = c0 != nullptr ? access.Numbers(c0) : std::vector<double>{0.0};
  function->FC1 = c1 != nullptr ? access.Numbers(c1) : std::vector<double>{1.0};
  function->FN = access.Number(dict->FindValueByKeyName("N")).value_or(1.0);

  // One output per Range pair, else per element of C0; a shorter C0 or C1
  // is completed with the defaults 0 and 1.
  const size_t count = function->FOutputValueCount > 0 ? static_cast<size_t>(function->FOutputValueCount)
                                                       : function->FC0.size();
  function->FC0.resize(count, 0.0);
  function->FC1.resize(count, 1.0);
  return function;
}

void TPDFType2Function::RunFunction(std::span<const double> inputs, std::vector<double>& outputs) {
  const double x = inputs.empty() ? 0.0 : inputs[0];
  const double power = std::pow(x, FN);
  outputs.resize(FC0.size());
  for (size_t i = 0; i < FC0.size(); ++i) outputs[i] = FC0[i] + power * (FC1[i] - FC0[i]);
}

}  // namespace quarvel::render
