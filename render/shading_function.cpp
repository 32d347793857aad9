// TPDFShadingFunction: a shading's function or array of functions.
#include "render/shading_function.h"

#include <algorithm>

#include "base/limits.h"
#include "render/function_exponential.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

// Whether the function takes `inputs` values and yields `outputs`.
bool Fits(TPDFFunction& function, int inputs, int outputs) {
  if (function.GetInputValueCount() != inputs) return false;
  if (function.GetOutputValueCount() == outputs) return true;
  if (function.GetOutputValueCount() != 0) return false;
  std::vector<double> low(static_cast<size_t>(inputs), 0.0);
  const std::vector<double>& domain = function.GetDomain();
  for (size_t i = 0; i < low.size() && 2 * i < domain.size(); ++i) low[i] = domain[2 * i];
  std::vector<double> result;
  function.RunFunction(low, result);
  return result.size() == static_cast<size_t>(outputs);
}

}  // namespace

bool TPDFShadingFunction::Load(TPDFObject* source, int inputs, int components, const TPDFObjectAccess& access) {
  FFunctions.clear();
  FComponents = components;
  if (components <= 0) return false;
  if (auto* array = PDFCast<TPDFArray>(access.Resolve(source))) {
    if (array->GetCount() != components) return false;
    for (TPDFObject* item : array->Items()) {
      std::unique_ptr<TPDFFunction> f = TPDFFunction::FunctionFactory(item, access);
      if (f == nullptr || !Fits(*f, inputs, 1)) {
        FFunctions.clear();
        return false;
      }
      FFunctions.push_back(std::move(f));
    }
    return true;
  }
  std::unique_ptr<TPDFFunction> f = TPDFFunction::FunctionFactory(source, access);
  if (f == nullptr || !Fits(*f, inputs, components)) return false;
  FFunctions.push_back(std::move(f));
  return true;
}

int TPDFShadingFunction::Steps() const {
  // A linear function is described by its two ends; any other (a curve,
  // the kinks of a stitching function, a sampled table) by as many
  // samples as a gradient takes stops, or its own sample count when that
  // is larger.
  bool linear = true;
  int steps = 2;
  for (const auto& f : FFunctions) {
    const auto* exponential = dynamic_cast<const TPDFType2Function*>(f.get());
    linear = linear && exponential != nullptr && exponential->GetN() == 1;
    steps = std::max(steps, f->GetSteps());
  }
  if (!linear) steps = std::max(steps, static_cast<int>(limits::kMaxGradientStops));
  return std::min(steps, static_cast<int>(limits::kMaxShadingSamples));
}

void TPDFShadingFunction::Run(std::span<const double> inputs, std::vector<double>& outputs) {
  outputs.assign(static_cast<size_t>(FComponents), 0.0);
  if (FFunctions.size() == 1) {
    FFunctions[0]->RunFunction(inputs, FScratch);
    std::copy_n(FScratch.begin(), std::min(FScratch.size(), outputs.size()), outputs.begin());
    return;
  }
  for (size_t i = 0; i < FFunctions.size() && i < outputs.size(); ++i) {
    FFunctions[i]->RunFunction(inputs, FScratch);
    if (!FScratch.empty()) outputs[i] = FScratch[0];
  }
}

}  // namespace quarvel::render
