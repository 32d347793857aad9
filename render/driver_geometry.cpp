#include "render/driver_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pdf/syntax/array.h"
#include "pdf/syntax/dictionary.h"
#include "base/limits.h"
// After the object headers: it uses their classes without including them.
#include "pdf/document/page_walk.h"

namespace quarvel::render {

namespace {

using pdf::PDFCast;
using pdf::TPDFArray;
using pdf::TPDFDictionary;
using pdf::TPDFNumeric;

// A page without any MediaBox is US Letter.
constexpr TPageBox kDefaultMediaBox{0, 0, 612, 792};

// A box's numbers may each be an indirect object.
std::optional<TPageBox> BoxOf(pdf::TPDFObject* value) {
  const TPDFArray* array = PDFCast<TPDFArray>(value);
  if (array == nullptr || array->GetCount() < 4) return std::nullopt;
  for (pdf::TPDFObject* item : array->Items()) {
    const TPDFNumeric* n = PDFCast<TPDFNumeric>(pdf::FollowRef(item));
    if (n == nullptr || !std::isfinite(n->AsDouble())) return std::nullopt;
  }
  auto at = [array](int i) { return PDFCast<TPDFNumeric>(pdf::FollowRef(array->GetItem(i)))->AsDouble(); };
  const double x1 = at(0), y1 = at(1), x2 = at(2), y2 = at(3);
  return TPageBox{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

bool HasArea(const TPageBox& box) { return box.X2 > box.X1 && box.Y2 > box.Y1; }

// The MediaBox; a page without one, or with an empty one, is US Letter as
// viewers show it.
TPageBox MediaBoxOf(TPDFDictionary* page) {
  const std::optional<TPageBox> media = FindPageBox(page, "MediaBox");
  return media && HasArea(*media) ? *media : kDefaultMediaBox;
}

// A page box that is empty, or lies wholly outside the MediaBox, counts as
// absent.
std::optional<TPageBox> UsableBox(TPDFDictionary* page, const char* key, const TPageBox& media) {
  std::optional<TPageBox> box = FindPageBox(page, key);
  if (!box || !HasArea(*box)) return std::nullopt;
  const TPageBox common{std::max(box->X1, media.X1), std::max(box->Y1, media.Y1), std::min(box->X2, media.X2),
                        std::min(box->Y2, media.Y2)};
  if (!HasArea(common)) return std::nullopt;
  return box;
}

TPageBox ChosenBox(TPDFDictionary* page, int cropType, const TPageBox& media) {
  auto cropOrMedia = [&] { return UsableBox(page, "CropBox", media).value_or(media); };
  switch (cropType) {
    case ctMediaBox:
      return media;
    case ctBleedBox:
      return UsableBox(page, "BleedBox", media).value_or(cropOrMedia());
    case ctTrimBox:
      return UsableBox(page, "TrimBox", media).value_or(cropOrMedia());
    case ctArtBox:
      return UsableBox(page, "ArtBox", media).value_or(cropOrMedia());
    default:
      return cropOrMedia();
  }
}

// An extent of zero (also an empty intersection) is one point, so that
// every page has a bitmap of at least one pixel.
double Extent(double low, double high) {
  const double extent = high - low;
  return extent > 0 ? extent : 1.0;
}

// Pixels covering extent points: the nearest whole number (halves to
// even), grown by one when that falls short of the exact size so that the
// last partial pixel is covered.
double PixelsFor(double extent, double dpi) {
  const double exact = extent * dpi / 72;
  if (!std::isfinite(exact) || exact > limits::kMaxBitmapSide + 1.0) return exact;
  double pixels = std::nearbyint(exact);
  if (pixels * 72 < extent * dpi) pixels += 1;
  return std::max(pixels, 1.0);
}

std::string SizeText(double width, double height) {
  auto text = [](double v) {
    return std::isfinite(v) && v < 1e15 ? std::to_string(static_cast<int64_t>(v)) : std::string("huge");
  };
  return text(width) + " x " + text(height);
}

draw::Matrix RotationMatrix(int rotation, double w, double h) {
  switch (rotation) {
    case 90:
      return {0, -1, 1, 0, 0, h};
    case 180:
      return {-1, 0, 0, -1, w, h};
    case 270:
      return {0, 1, -1, 0, w, 0};
    default:
      return {};
  }
}

}  // namespace

std::optional<TPageBox> FindPageBox(TPDFDictionary* page, const char* key) {
  std::optional<TPageBox> found;
  pdf::pagewalk::WalkUp(page, [&](TPDFDictionary* node) -> TPDFDictionary* {
    found = BoxOf(node->FindValueByKeyName(key, true));
    return found ? node : nullptr;
  });
  return found;
}

int PageRotation(TPDFDictionary* page) {
  int32_t rotate = 0;
  pdf::pagewalk::WalkUp(page, [&](TPDFDictionary* node) -> TPDFNumeric* {
    TPDFNumeric* n = PDFCast<TPDFNumeric>(node->FindValueByKeyName("Rotate", true));
    if (n != nullptr) rotate = n->AsInteger();
    return n;
  });
  int r = (rotate / 90 % 4) * 90;
  return r < 0 ? r + 360 : r;
}

TPageGeometry PageGeometry(TPDFDictionary* page, int cropType, double dpi, const TKexFloatRect& area) {
  if (!std::isfinite(dpi) || dpi < 0) throw std::invalid_argument("Invalid resolution");
  if (dpi == 0) dpi = 1.0;
  if (area.IsSet() && !(std::isfinite(area.Left) && std::isfinite(area.Top)))
    throw std::invalid_argument("Invalid render area");

  TPageGeometry g;
  const TPageBox media = MediaBoxOf(page);
  const TPageBox chosen = ChosenBox(page, cropType, media);
  TPageBox& box = g.Box;
  box.X1 = std::max(chosen.X1, media.X1);
  box.Y1 = std::max(chosen.Y1, media.Y1);
  double w = Extent(box.X1, std::min(chosen.X2, media.X2));
  double h = Extent(box.Y1, std::min(chosen.Y2, media.Y2));
  box.X2 = box.X1 + w;
  box.Y2 = box.Y1 + h;

  g.Rotation = PageRotation(page);
  if (g.Rotation == 90 || g.Rotation == 270) std::swap(w, h);
  g.Width = w;
  g.Height = h;

  const double pixelWidth = PixelsFor(area.IsSet() ? area.Width : w, dpi);
  const double pixelHeight = PixelsFor(area.IsSet() ? area.Height : h, dpi);
  if (!(pixelWidth <= limits::kMaxBitmapSide && pixelHeight <= limits::kMaxBitmapSide &&
        pixelWidth * pixelHeight <= static_cast<double>(limits::kMaxBitmapPixels)))
    throw TPageTooLarge("Page too large to render: " + SizeText(pixelWidth, pixelHeight) + " pixels");
  g.PixelWidth = static_cast<int>(pixelWidth);
  g.PixelHeight = static_cast<int>(pixelHeight);

  const double s = dpi / 72;
  draw::Matrix start;
  if (area.IsSet()) {
    start.e = -std::nearbyint(area.Left * s);
    start.f = std::nearbyint(area.Top * s) - g.PixelHeight;
  }
  const draw::Matrix flip{s, 0, 0, -s, 0, static_cast<double>(g.PixelHeight)};
  const draw::Matrix origin{1, 0, 0, 1, -box.X1, -box.Y1};
  // The page is moved to the box's corner, turned, scaled and flipped onto
  // the bitmap, then shifted by the render area.
  g.CanvasMat = draw::Multiply(origin, draw::Multiply(RotationMatrix(g.Rotation, w, h), draw::Multiply(flip, start)));
  return g;
}

}  // namespace quarvel::render
