// The page render driver: renders pages of a document into image files,
// one file per page. Each page gets a white bitmap sized from its page box,
// rotation and the resolution, is drawn by a TPDFRenderer and encoded into
// its file (JPEG for option 1, BMP for option 0).
//
// A page never fails the call for bad content: what was drawn is still
// written, and the renderer's error text is collected. A page that cannot
// be rendered at all (too large a bitmap) or whose encoding fails leaves
// no file and is reported in the error text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "render/driver_geometry.h"
#include "render/driver_output.h"
#include "render/renderer.h"
#include "render/surface_settings.h"

namespace quarvel::pdf {
class TPDFDocument;
}

namespace quarvel::render {

struct TRenderRequest {
  double Scale = 96;              // dots per inch: the caller's DPI times its render scale
  int32_t Options = kOutputJPEG;  // output format
  int Quality = 75;               // JPEG quality, 1..100
  int32_t CropType = ctCropBox;   // the page box of a single-page render
  TGDIPlusSettings Settings;
  TKexOCGStateList OCGStates;
  TKexFloatRect Area;             // restricts the bitmap when set
  TPageEncoder Encoder;           // empty: the encoder of Options
  int Threads = 0;                // of a page range: 1 draws and encodes in turn, 2 overlaps them,
                                  // 0 decides by the machine (and QUARVEL_RENDER_THREADS)
};

// Raised when an output file of a page range cannot be created. The pages
// before it have been written.
class TRenderFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Pages StartPage..EndPage (swapped when reversed, cut to 1..page count),
// each into the file PageFileName(FileName, page), always bounded by the
// CropBox. ErrorText receives the text of every page that did not render
// cleanly, each after "Page n: " when the range has more than one page,
// "" when all went well. An empty range writes nothing. Returns 1; raises
// TRenderFileError.
int32_t RenderDocumentToFile(pdf::TPDFDocument& document, const TRenderRequest& request, int32_t StartPage,
                             int32_t EndPage, std::u16string_view FileName, std::string& ErrorText);

// One page (cut to 1..page count) into exactly FileName, bounded by the
// request's crop type. 1 when rendered, 2 when the file cannot be created
// (nothing is rendered then).
int32_t RenderPageToFile(pdf::TPDFDocument& document, const TRenderRequest& request, int32_t Page,
                         std::u16string_view FileName, std::string& ErrorText);

}  // namespace quarvel::render
