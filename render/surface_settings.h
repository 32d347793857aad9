// TGDIPlusSettings: the settings record of the drawing surface, copied by
// value between the engine, the renderer and the surface; the enumerations
// of the surface; and the quality-mode tables that turn the settings into
// anti-aliasing, image sampling and pixel placement.
#pragma once

#include <cstdint>
#include <string>

namespace quarvel::render {

enum TPDFPicassoModel : uint8_t { pmUnknown = 0, pmGDI = 1, pmGDIPlus = 2, pmHTML5 = 3, pmCairo = 4, pmZedR = 5 };
enum TPDFFillMode : uint8_t { pfUnknown = 0, pfWinding = 1, pfAlternate = 2 };
enum TGDIPlusStatus : uint8_t { gpUndefined = 0, gpMissing = 1, gpIncompatible = 2, gpReady = 3 };
enum TGDIPlusDLLStartup : uint8_t { dsNever = 0, dsNotIfPiggyback = 1, dsAlways = 2 };
enum TZedImagePrintMode : uint8_t { pmNormal = 0, pmOptimizeImages = 1 };
enum TZedPathCombineMode : uint8_t { cmNormalPaths = 0, cmCombinePaths = 1 };
enum TPDFBlendMode : uint8_t {
  bmNormal, bmMultiply, bmScreen, bmOverlay, bmDarken, bmLighten, bmColorDodge, bmColorBurn,
  bmHardLight, bmSoftLight, bmDifference, bmExclusion, bmHue, bmSaturation, bmColor, bmLuminosity,
};

struct TGDIPlusSettings {
  // Graphics library file; empty means the default name.
  std::u16string FileName = u"gdiplus.dll";
  bool Smoothing = true;               // anti-aliased vector drawing
  bool UseGDIPlus = true;              // false selects the aliased model
  bool AccurateInterpolation = true;   // read by the image decoder
  bool SmoothImages = false;           // smooth image scaling
  bool ProcessNullPath = true;         // a clipping path ended by n takes effect
  int32_t MonoThreshold = 0;           // read by the image decoder
  bool DLLSuppressBackgroundThread = true;
  bool DLLAllowPiggyBack = false;
  TGDIPlusDLLStartup DLLStartup = dsNotIfPiggyback;
  int32_t UpdateAppearanceStreams = 0;
  bool RenderFormFields = true;
  bool RenderAnnotations = true;
  bool UseGammaCorrection = true;      // handed to the colour manager
  bool IgnoreICCProfiles = false;
  bool RenderFormFieldsOnly = false;   // skip page content, draw fields only
  bool IsPrinting = false;
  int32_t EnhanceThinLines = 0;        // minimum pen width when > 0
  int32_t SmoothingMode = 0;           // explicit quality modes when > 0
  int32_t InterpolationMode = 0;
  int32_t PixelOffsetMode = 0;
  TZedPathCombineMode PathCombineMode = cmNormalPaths;
  bool DirectFonts = false;
  intptr_t ProgressWindow = 0;
  int32_t ProgressMessage = 0;
  int32_t ProgressData = 0;
  int32_t PrintMode = 0;
};

// Quality mode values: smoothing None 3, HighQuality 2, AntiAlias 4;
// interpolation Bicubic 4, NearestNeighbor 5, HighQualityBilinear 6,
// HighQuality 2; pixel offset HighQuality 2, Half 4.
struct TPDFQualityModes {
  int32_t Smoothing = 0;
  int32_t Interpolation = 0;
  int32_t PixelOffset = 0;
};

// The modes for vector drawing and for image drawing; explicit modes of
// the settings (greater than 0) override either table unless printing.
TPDFQualityModes VectorQualityModes(const TGDIPlusSettings& settings);
TPDFQualityModes ImageQualityModes(const TGDIPlusSettings& settings);

// What a set of modes means for our rasteriser.
bool ModesAntialias(const TPDFQualityModes& modes);       // smoothing 2 or 4
bool ModesSmoothSampling(const TPDFQualityModes& modes);  // anything but nearest neighbour
// Pixel centres sit at half-integer device coordinates with offset modes
// 2 and 4; any other mode puts them on integers, a shift of half a pixel.
double ModesPixelShift(const TPDFQualityModes& modes);

// Whether the anti-aliasing model can start for this library file name:
// empty or ending in "gdiplus.dll" (any case). Any other name stands for a
// library that cannot be loaded, and the surface falls back to the aliased
// integer-coordinate model.
bool GraphicsLibraryAvailable(const std::u16string& fileName);

}  // namespace quarvel::render
