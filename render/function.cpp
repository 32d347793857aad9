// The function factory and what every function type reads alike.
#include "render/function.h"

#include <algorithm>
#include <cmath>

#include "base/limits.h"
#include "render/colour_types.h"
#include "render/function_calculator.h"
#include "render/function_exponential.h"
#include "render/function_sampled.h"
#include "render/function_stitching.h"

namespace quarvel::render {

using namespace quarvel::pdf;

// Picks the evaluator for a function object by its FunctionType number and holds the reading and
// limiting that the concrete types share. The factory starts a fresh budget and hands over to
// BuildFunction, which stitching functions call again for their children with that same budget.
// ReadCommon has to run before the domain, range or counts are used; LimitToRange comes last, on
// finished outputs.
std::unique_ptr<TPDFFunction> TPDFFunction::FunctionFactory(TPDFObject* source, const TPDFObjectAccess& access) {
  TPDFFunctionBudget budget;
  return BuildFunction(source, access, budget);
}

std::unique_ptr<TPDFFunction> BuildFunction(TPDFObject* source, const TPDFObjectAccess& access,
                                            TPDFFunctionBudget& budget) {
  // Depth covers the stitching functions now being built, Nodes the whole tree, so a function that
  // refers to itself ends here with nullptr.
  if (budget.Depth >= limits::kMaxFunctionNesting || budget.Nodes >= limits::kMaxFunctionNodes) return nullptr;
  TPDFObject* obj = access.Resolve(source);
  TPDFDictionary* dict = TPDFObjectAccess::DictionaryOf(obj);
  if (dict == nullptr) return nullptr;
  const std::optional<double> type = access.Number(dict->FindValueByKeyName("FunctionType"));
  if (!type) return nullptr;
  // Counted before the build and not given back, so a failed child uses up budget too.
  ++budget.Nodes;
  auto* stream = PDFCast<TPDFStream>(obj);
  if (*type == 0) return TPDFType0Function::Create(dict, stream, access);
  if (*type == 2) return TPDFType2Function::Create(dict, access);
  if (*type == 3) return TPDFType3Function::Create(dict, access, budget);
  if (*type == 4) return TPDFType4Function::Create(dict, stream, access);
  return nullptr;
}

void TPDFFunction::ReadCommon(TPDFDictionary* dict, TPDFStream* stream, const TPDFObjectAccess& access) {
  FDict = dict;
  FDomain = access.Numbers(dict->FindValueByKeyName("Domain"));
  FRange = access.Numbers(dict->FindValueByKeyName("Range"));
  // A trailing unpaired number adds no input: five Domain numbers give two inputs.
  FInputValueCount = static_cast<int>(FDomain.size() / 2);
  FOutputValueCount = static_cast<int>(FRange.size() / 2);
  if (stream != nullptr) FStream = access.DecodeStream(stream);
}

void TPDFFunction::LimitToRange(std::vector<double>& outputs) const {
  for (size_t i = 0; i < outputs.size() && 2 * i + 1 < FRange.size(); ++i) {
    const double lo = FRange[2 * i], hi = FRange[2 * i + 1];
    // With the Range pair 0 1, an output of 1.7 becomes 1, and both -0.2 and NaN become 0.
    outputs[i] = std::isnan(outputs[i]) ? lo : std::max(lo, std::min(outputs[i], hi));
  }
}

}  // namespace quarvel::render
