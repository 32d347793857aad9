// The Lab colour space.
#include "render/colour_lab.h"

namespace quarvel::render {

using namespace quarvel::pdf;

// Takes the white point and ranges from a Lab array, converts Lab colours through a borrowed
// colour manager and maps image samples onto the a* and b* ranges. GetColor writes the range into
// the manager on each call, because another space may have changed that shared state since; ScaleA
// and ScaleB need no manager.
bool TPDFLabColorSpace::LoadFromArray(TPDFArray* array) {
  if (array == nullptr || array->GetCount() < 2) return false;
  const auto* dict = PDFCast<TPDFDictionary>(FAccess.Resolve(array->GetItem(1)));
  if (dict == nullptr) return false;
  if (const auto white = FAccess.ExactNumbers(dict->FindValueByKeyName("WhitePoint"), 3)) {
    FWhitePoint = {(*white)[0], (*white)[1], (*white)[2]};
  }
  // Reset first, so that a second load without a usable Range does not keep the earlier one.
  FLabRange = {-100, 100, -100, 100};
  if (const auto range = FAccess.ExactNumbers(dict->FindValueByKeyName("Range"), 4)) {
    FLabRange = {(*range)[0], (*range)[1], (*range)[2], (*range)[3]};
  }
  return true;
}

TColorRef TPDFLabColorSpace::GetColor(const TPDFLabColor& lab, TPDFColorManager& manager) const {
  if (auto* simple = dynamic_cast<TPDFSimpleColorManager*>(&manager)) {
    const TPDFXYZColor& white = TPDFSimpleColorManager::kDefaultWhitePoint;
    simple->SetWhitePoint(white.X, white.Y, white.Z);
    simple->SetLabRange(FLabRange.aMin, FLabRange.aMax, FLabRange.bMin, FLabRange.bMax);
  }
  return manager.RGB2Color(manager.Lab2RGB(lab));
}

double TPDFLabColorSpace::ScaleA(double sample, double maximum) const {
  // A zero maximum would divide by zero below, so it gives the lower end. Otherwise, with -100 to
  // 100 and maximum 255, sample 51 gives -100 + 51 * 200 / 255 = -60.
  if (maximum == 0) return FLabRange.aMin;
  return FLabRange.aMin + sample * (FLabRange.aMax - FLabRange.aMin) / maximum;
}

double TPDFLabColorSpace::ScaleB(double sample, double maximum) const {
  if (maximum == 0) return FLabRange.bMin;
  return FLabRange.bMin + sample * (FLabRange.bMax - FLabRange.bMin) / maximum;
}

}  // namespace quarvel::render
