// Type 3 functions: choosing the part of the domain and mapping into it.
#include "render/function_stitching.h"

#include <algorithm>
#include <cmath>

#include "base/limits.h"

namespace quarvel::render {

using namespace quarvel::pdf;

// Splits the domain of one input at Bounds and hands each part to a child function. Create builds
// the children through BuildFunction, which comes back here for nested stitching, with one budget
// for the whole tree. RunFunction finds the part that holds the input, maps the input into the
// child's interval by Encode, lets the child write the outputs and then applies its own Range.
std::unique_ptr<TPDFFunction> TPDFType3Function::Create(TPDFDictionary* dict, const TPDFObjectAccess& access,
                                                        TPDFFunctionBudget& budget) {
  auto function = std::make_unique<TPDFType3Function>();
  function->ReadCommon(dict, nullptr, access);
  if (function->FDomain.size() < 2) return nullptr;

  const auto* children = PDFCast<TPDFArray>(access.Entry(dict, "Functions"));
  if (children == nullptr || children->GetCount() == 0) return nullptr;
  // Lowered again on both the failing and the normal way out, so that siblings start at the same
  // depth.
  ++budget.Depth;
  int64_t steps = 2;
  for (TPDFObject* child : children->Items()) {
    std::unique_ptr<TPDFFunction> built = BuildFunction(child, access, budget);
    if (built == nullptr) {
      --budget.Depth;
      return nullptr;
    }
    steps = std::min<int64_t>(steps + built->GetSteps(), limits::kMaxShadingSamples);
    function->FFunctions.push_back(std::move(built));
  }
  --budget.Depth;
  function->FSteps = static_cast<int>(steps);

  function->FBounds = access.Numbers(dict->FindValueByKeyName("Bounds"));
  // The domain's end closes the last part, so one bound gives two parts.
  function->FBounds.push_back(function->FDomain[1]);
  TPDFObject* encode = dict->FindValueByKeyName("Encode");
  function->FEncode = encode != nullptr ? access.Numbers(encode) : std::vector<double>{0.0, 1.0};
  return function;
}

void TPDFType3Function::RunFunction(std::span<const double> inputs, std::vector<double>& outputs) {
  const double x = inputs.empty() ? 0.0 : inputs[0];
  double low = FDomain[0];
  size_t part = 0;
  for (; part < FBounds.size(); ++part) {
    // Both ends count, and the first match wins: with Domain 0 1 and the bound 0.5, an input of
    // 0.5 goes to part 0.
    if (low <= x && x <= FBounds[part]) break;
    low = FBounds[part];
  }
  // NaN matches no part, and surplus bounds can name a part that has no child.
  if (part >= FBounds.size() || part >= FFunctions.size()) {
    outputs.clear();
    return;
  }
  const double high = FBounds[part];
  const double limited = std::max(FDomain[0], std::min(x, FDomain[1]));
  const double e0 = 2 * part + 1 < FEncode.size() ? FEncode[2 * part] : 0.0;
  const double e1 = 2 * part + 1 < FEncode.size() ? FEncode[2 * part + 1] : 1.0;
  // For the part 0.5 to 1 with the Encode pair 1 0, an input of 0.75 maps to 0.5. A part of no
  // width takes e0, which avoids dividing by zero.
  const double mapped = high == low ? e0 : e0 + (limited - low) * (e1 - e0) / (high - low);
  const double childInput[1] = {mapped};
  FFunctions[part]->RunFunction(childInput, outputs);
  LimitToRange(outputs);
}

}  // namespace quarvel::render
