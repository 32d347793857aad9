// ICC profile transforms to sRGB.
#include <gtest/gtest.h>

#include <lcms2.h>

#include <string>

#include "render/colour_icc.h"

namespace quarvel::render {
namespace {

// Checks ICC transforms against profiles that Little CMS builds in memory, so no profile files are
// needed. The helpers turn a profile into bytes, and those bytes go to Create together with the
// channel count the caller expects. Saving takes two passes, one for the size and one for the
// data, and then closes the handle, which must not be used afterwards.
std::string SaveProfile(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(profile, nullptr, &size);
  std::string data(size, '\0');
  cmsSaveProfileToMem(profile, data.data(), &size);
  cmsCloseProfile(profile);
  return data;
}

std::string SRGBProfile() { return SaveProfile(cmsCreate_sRGBProfile()); }

std::string GrayProfile() {
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
  // The profile holds its own copy of the curve, so the curve can be freed before the profile is
  // saved.
  cmsFreeToneCurve(gamma);
  return SaveProfile(profile);
}

TEST(ICCTransform, SRGBProfileKeepsColours) {
  const auto transform = TPDFICCTransform::Create(SRGBProfile(), 3);
  ASSERT_NE(transform, nullptr);
  const uint8_t pixels[] = {255, 0, 0, 0, 128, 255, 10, 20, 30};
  uint8_t rgb[9] = {};
  transform->TransformPixels(pixels, rgb, 3);
  // One step of tolerance allows for rounding inside the transform.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(rgb[i], pixels[i], 1) << i;

  const double colour[] = {0.25, 0.5, 1.0};
  const TPDFRGBColor result = transform->TransformColor(colour);
  EXPECT_NEAR(result.Red, 0.25, 0.01);
  EXPECT_NEAR(result.Green, 0.5, 0.01);
  EXPECT_NEAR(result.Blue, 1.0, 0.01);
}

TEST(ICCTransform, GrayProfileGivesNeutralGreys) {
  const auto transform = TPDFICCTransform::Create(GrayProfile(), 1);
  ASSERT_NE(transform, nullptr);
  // Each input byte becomes three output bytes: black lands at 0, white at 3 and the middle grey
  // at 6. For that grey just the balance of the channels is checked, because its level depends on
  // the profile's gamma.
  const uint8_t pixels[] = {0, 255, 128};
  uint8_t rgb[9] = {};
  transform->TransformPixels(pixels, rgb, 3);
  EXPECT_LE(rgb[0], 2);
  EXPECT_GE(rgb[3], 253);
  EXPECT_NEAR(rgb[6], rgb[7], 2);
  EXPECT_NEAR(rgb[7], rgb[8], 2);
}

TEST(ICCTransform, RefusesWhatIsNoMatchingProfile) {
  EXPECT_EQ(TPDFICCTransform::Create("", 3), nullptr);
  EXPECT_EQ(TPDFICCTransform::Create("not a profile at all, just some text bytes", 3), nullptr);
  EXPECT_EQ(TPDFICCTransform::Create(SRGBProfile(), 4), nullptr);  // channels differ from N
  EXPECT_EQ(TPDFICCTransform::Create(GrayProfile(), 3), nullptr);
  std::string truncated = SRGBProfile();
  // The first third is still genuine profile data, so the refusal has to come from what is cut
  // off.
  truncated.resize(truncated.size() / 3);
  EXPECT_EQ(TPDFICCTransform::Create(truncated, 3), nullptr);
}

}  // namespace
}  // namespace quarvel::render
