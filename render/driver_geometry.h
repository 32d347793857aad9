// Where a page lands on its bitmap: the page box that bounds it, its
// rotation, the bitmap size at a resolution and the matrix from default
// user space to bitmap pixels.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/draw/geometry.h"

namespace quarvel::pdf {
class TPDFDictionary;
}

namespace quarvel::render {

// Page boxes by number, as the engine's crop type names them.
enum TPDFCropType : int {
  ctMediaBox = 1,
  ctCropBox = 2,
  ctBleedBox = 3,
  ctTrimBox = 4,
  ctArtBox = 5,
};

// A rectangle in page units: left, top, width, height.
struct TKexFloatRect {
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;

  // Only an area with a positive width and height restricts the render.
  bool IsSet() const { return Width > 0 && Height > 0; }
};

// Normalised: X1 <= X2, Y1 <= Y2.
struct TPageBox {
  double X1 = 0;
  double Y1 = 0;
  double X2 = 0;
  double Y2 = 0;
};

// Raised for a page whose bitmap would pass the bitmap limits.
class TPageTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TPageGeometry {
  TPageBox Box;             // the drawn area: the chosen box cut to the MediaBox
  double Width = 0;         // points across the bitmap (after turning)
  double Height = 0;        // points down the bitmap (after turning)
  int Rotation = 0;         // clockwise: 0, 90, 180 or 270
  int PixelWidth = 0;
  int PixelHeight = 0;
  draw::Matrix CanvasMat;      // default user space to bitmap pixels
};

// The box named key on the page or the nearest ancestor that has it as an
// array of at least four numbers, all finite; nothing when none has.
std::optional<TPageBox> FindPageBox(pdf::TPDFDictionary* page, const char* key);

// The page's /Rotate (through its ancestors) reduced to 0, 90, 180 or 270.
int PageRotation(pdf::TPDFDictionary* page);

// The set-up of page at dpi dots per inch. cropType picks the bounding box
// (anything outside 1..5 counts as the CropBox); a set area restricts the
// bitmap to that part of the page. Raises TPageTooLarge when the bitmap
// would pass limits::kMaxBitmapSide or limits::kMaxBitmapPixels, and
// std::invalid_argument for a resolution that is negative or not finite.
TPageGeometry PageGeometry(pdf::TPDFDictionary* page, int cropType, double dpi,
                           const TKexFloatRect& area = {});

}  // namespace quarvel::render
