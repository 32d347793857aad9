// PDF functions: sampled (type 0), exponential (type 2), stitching (type 3)
// and PostScript calculator (type 4). They serve as tint transforms of
// Separation and DeviceN spaces and as the colour functions of shadings.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "pdf/syntax/syntax.h"
#include "render/object_access.h"

namespace quarvel::render {

class TPDFFunction {
 public:
  TPDFFunction(const TPDFFunction&) = delete;
  TPDFFunction& operator=(const TPDFFunction&) = delete;
  virtual ~TPDFFunction() = default;

  // The function described by a function dictionary or stream (references
  // resolved through access), or nullptr for anything else or for data the
  // function cannot be built from.
  static std::unique_ptr<TPDFFunction> FunctionFactory(pdf::TPDFObject* source, const TPDFObjectAccess& access);

  // Evaluates the function. outputs is replaced by what the function
  // writes: usually GetOutputValueCount values, none when the input lies
  // outside every part of a stitching function.
  virtual void RunFunction(std::span<const double> inputs, std::vector<double>& outputs) = 0;

  int GetInputValueCount() const { return FInputValueCount; }
  // The number of Range pairs; 0 when the function has no Range.
  int GetOutputValueCount() const { return FOutputValueCount; }
  // How many samples a shading takes from the function.
  int GetSteps() const { return FSteps; }
  const std::vector<double>& GetDomain() const { return FDomain; }
  const std::vector<double>& GetRange() const { return FRange; }

 protected:
  TPDFFunction() = default;

  // Domain, Range and the counts; the decoded data of a stream function.
  void ReadCommon(pdf::TPDFDictionary* dict, pdf::TPDFStream* stream, const TPDFObjectAccess& access);
  // outputs[i] limited to the i-th Range pair, where there is one.
  void LimitToRange(std::vector<double>& outputs) const;

  pdf::TPDFDictionary* FDict = nullptr;
  pdf::TBytes FStream;
  std::vector<double> FDomain;
  std::vector<double> FRange;
  int FInputValueCount = 0;
  int FOutputValueCount = 0;
  int FSteps = 2;
};

// What building a tree of functions may still spend: stitching functions
// nest, and a file can make one refer to itself.
struct TPDFFunctionBudget {
  int Depth = 0;
  int Nodes = 0;
};

// The factory with a budget shared by the children of stitching functions.
std::unique_ptr<TPDFFunction> BuildFunction(pdf::TPDFObject* source, const TPDFObjectAccess& access,
                                            TPDFFunctionBudget& budget);

}  // namespace quarvel::render
