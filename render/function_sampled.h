// Type 0 functions: a table of samples, interpolated multilinearly.
#pragma once

#include "render/function.h"

namespace quarvel::render {

class TPDFType0Function final : public TPDFFunction {
 public:
  // nullptr unless Domain, Range, Size and BitsPerSample describe a table
  // that the data holds completely and that stays within the sample limits.
  static std::unique_ptr<TPDFFunction> Create(pdf::TPDFDictionary* dict, pdf::TPDFStream* stream,
                                              const TPDFObjectAccess& access);

  void RunFunction(std::span<const double> inputs, std::vector<double>& outputs) override;

  TPDFType0Function() = default;

 private:
  bool ReadTable(const TPDFObjectAccess& access);
  void Unpack();

  std::vector<size_t> FSize;     // samples along each input
  std::vector<size_t> FStrides;  // sample values between neighbours along each input
  int FBitsPerSample = 0;
  int FOrder = 1;  // read, not used: interpolation is always linear
  std::vector<double> FEncode;
  std::vector<double> FDecode;
  size_t FSampleCount = 0;  // values in the table (samples times outputs)
  std::vector<uint32_t> FSamples;
  bool FUnpacked = false;
  // Working space of RunFunction, kept between calls (a shading runs the
  // function for every pixel): per input between two samples, the stride
  // to the upper one and its weight; per output, the blended sum.
  struct TActive {
    size_t Stride;
    double Fraction;
  };
  std::vector<TActive> FActive;
  std::vector<double> FSums;
};

}  // namespace quarvel::render
