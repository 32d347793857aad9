// The colour side of image decoding: how an image's samples become
// colours. A TPDFImageColour is made once per image from its colour space
// and Decode array and then turns rows of samples into premultiplied
// B, G, R, A pixels.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/colour_devicen.h"
#include "render/colour_icc.h"
#include "render/colour_lab.h"
#include "render/colour_separation.h"
#include "render/colour_space.h"

namespace quarvel::render {

class TPDFRendererCore;

class TPDFImageColour {
 public:
  enum TKind : uint8_t { ikGray, ikRGB, ikCMYK, ikICC, ikLab, ikPalette, ikDeviceN };

  // The colour space object (a name or an array, references resolved by
  // the caller's access), for samples of bitsPerComponent bits (1-16).
  // resources: where a name that is no device space is looked up. False,
  // with error, for spaces an image cannot use (Pattern, unknown names).
  bool Init(TPDFRendererCore& core, pdf::TPDFObject* space, pdf::TPDFDictionary* resources, int bitsPerComponent,
            std::string& error);
  // A device space of n components (1 grey, 3 RGB, 4 CMYK), for codecs
  // that bring their own.
  void InitDevice(TPDFRendererCore& core, int components, int bitsPerComponent);

  // The Decode array (empty: the default); applied to every sample.
  void SetDecode(const std::vector<double>& decode);
  // Key ranges of a colour-key Mask array, in sample values; pixels whose
  // every component lies in its range become transparent.
  void SetColourKey(const std::vector<double>& ranges);

  int Components() const { return FComponents; }
  TKind Kind() const { return FKind; }

  // width pixels of Components() samples each (one byte a sample: 8-bit
  // values, or the index of a 1-, 2- or 4-bit sample; 16-bit samples as
  // their high byte) into width premultiplied B, G, R, A pixels.
  void ConvertRow(const uint8_t* samples, int width, uint8_t* bgra);
  // A grey image without a colour key: its rows can be reduced as one
  // byte a pixel (GreyRow) and turned into pixels afterwards.
  bool IsPlainGrey() const { return FKind == ikGray && FKey.empty(); }
  // Samples whose component values may be averaged before they are
  // converted (no colour key, no palette, no Lab tables): MapRow gives the
  // component values of a row, ConvertMappedRow the pixels of such values.
  bool CanReduceComponents() const { return FKey.empty() && FKind != ikPalette && FKind != ikLab; }
  void MapRow(const uint8_t* samples, int width, uint8_t* values) const;
  void ConvertMappedRow(const uint8_t* values, int width, uint8_t* bgra);
  void GreyRow(const uint8_t* samples, int width, uint8_t* grey) const;
  // The grey of one sample value of a plain grey image.
  uint8_t GreyOf(uint8_t sample) const { return FTables[0][sample]; }

 private:
  void BuildTables();
  uint32_t Convert(const uint8_t* values);  // 0xAARRGGBB

  TPDFRendererCore* FCore = nullptr;
  TKind FKind = ikGray;
  int FComponents = 1;
  int FBits = 8;
  bool FIndexed = false;
  // Sample value (after unpacking) to an 8-bit component value (or a
  // palette index), per component.
  std::vector<std::array<uint8_t, 256>> FTables;
  // Lab: the sample value to L*, a* or b*.
  std::vector<std::array<double, 256>> FLabTables;
  bool FTablesAreIdentity = false;
  std::vector<double> FDecode;
  std::vector<std::pair<int, int>> FKey;
  std::array<uint32_t, 256> FPalette{};
  std::shared_ptr<const TPDFICCTransform> FICC;
  std::unique_ptr<TPDFLabColorSpace> FLab;
  std::unique_ptr<TPDFDeviceNColorSpace> FDeviceN;
  // Colours of multi-component pixels already converted, by packed value.
  std::unordered_map<uint32_t, uint32_t> FSeen;
  // The same for mapped values, and the identity tables they go through.
  std::unordered_map<uint32_t, uint32_t> FSeenMapped;
  std::vector<std::array<uint8_t, 256>> FIdentity;
  std::vector<uint8_t> FIccIn;
  std::vector<uint8_t> FIccOut;
};

}  // namespace quarvel::render
