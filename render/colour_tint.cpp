// Alternate spaces and tint transforms of Separation and DeviceN spaces.
#include "render/colour_tint.h"

namespace quarvel::render {

using namespace quarvel::pdf;

namespace {

// Reads the alternate space and tint transform of an array, then paints by running the transform
// and taking its outputs as a colour of the alternate. LoadAlternate reduces the alternate to a
// name in FAlternate; Compose picks its conversion by that name and the number of outputs
// together. LoadAlternate must run first, as Compose gives black without a transform. Unit also
// turns NaN into 0, where RGB2Color alone would make it 1.
double Unit(double value) { return ClampNumber(value, 0.0, 1.0, 0.0); }

}  // namespace

void TPDFTintColorSpace::LoadAlternate(TPDFArray* array, bool iccLab) {
  TPDFObject* alternate = FAccess.Resolve(array->GetItem(2));
  if (PDFCast<TPDFName>(alternate) != nullptr) {
    FAlternate = FAccess.Name(alternate);
  } else if (auto* space = PDFCast<TPDFArray>(alternate)) {
    FAlternate = FAccess.Name(space->GetItem(0));
    if (FAlternate == "ICCBased") {
      ReadICCAlternate(space, iccLab);
    } else if (FAlternate == "Lab" && space->GetCount() >= 2) {
      FLabColorSpace = std::make_unique<TPDFLabColorSpace>(FAccess);
      FLabColorSpace->LoadFromArray(space);
    }
  }
  FTintTransform = TPDFFunction::FunctionFactory(array->GetItem(3), FAccess);
}

// Tries a named Alternate, then a Lab array if iccLab allows it, then N. An Alternate array of
// another kind falls through to N. If nothing fits, FAlternate stays "ICCBased", which Compose
// takes as RGB when there are three outputs.
void TPDFTintColorSpace::ReadICCAlternate(TPDFArray* icc, bool iccLab) {
  const TPDFDictionary* profile = TPDFObjectAccess::DictionaryOf(FAccess.Resolve(icc->GetItem(1)));
  if (profile == nullptr) return;
  TPDFObject* alternate = FAccess.Entry(profile, "Alternate");
  if (PDFCast<TPDFName>(alternate) != nullptr) {
    FAlternate = FAccess.Name(alternate);
    return;
  }
  auto* labArray = PDFCast<TPDFArray>(alternate);
  if (iccLab && labArray != nullptr && labArray->GetCount() >= 2 && FAccess.Name(labArray->GetItem(0)) == "Lab") {
    FAlternate = "Lab";
    FLabColorSpace = std::make_unique<TPDFLabColorSpace>(FAccess);
    FLabColorSpace->LoadFromArray(labArray);
    return;
  }
  switch (FAccess.Integer(profile->FindValueByKeyName("N"), 0)) {
    case 1: FAlternate = "DeviceGray"; break;
    case 3: FAlternate = "DeviceRGB"; break;
    case 4: FAlternate = "DeviceCMYK"; break;
    default: break;
  }
}

TColorRef TPDFTintColorSpace::Compose(std::span<const double> values) {
  // Checked before the run, so the transform gets exactly as many inputs as it declares.
  if (FTintTransform == nullptr || FTintTransform->GetInputValueCount() != static_cast<int>(values.size())) {
    return kColorBlack;
  }
  FTintTransform->RunFunction(values, FOutputs);
  const std::vector<double>& o = FOutputs;
  if (o.size() == 4 && FAlternate == "DeviceCMYK") {
    return FColorManager->RGB2Color(FColorManager->CMYK2RGB({Unit(o[0]), Unit(o[1]), Unit(o[2]), Unit(o[3])}));
  }
  if (o.size() == 3 && (FAlternate == "DeviceRGB" || FAlternate == "CalRGB" || FAlternate == "ICCBased")) {
    return FColorManager->RGB2Color({Unit(o[0]), Unit(o[1]), Unit(o[2])});
  }
  if (o.size() == 3 && FAlternate == "Lab") {
    // Passed on without Unit, which would cut an L of 50 down to 1; Lab2RGB applies its own
    // limits.
    return FColorManager->RGB2Color(FColorManager->Lab2RGB({o[0], o[1], o[2]}));
  }
  if (o.size() == 1 && (FAlternate == "DeviceGray" || FAlternate == "CalGray")) {
    return FColorManager->RGB2Color({Unit(o[0]), Unit(o[0]), Unit(o[0])});
  }
  return kColorBlack;
}

}  // namespace quarvel::render
