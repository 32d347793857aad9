// Fuzz target for the content interpreter and the drawing surface: the
// input is the content stream of a small page whose resources hold one of
// every kind the operators can name (graphics states, colour spaces with
// functions of every type, tiling and shading patterns, a shading, a form
// that paints itself, an image, a font, an optional content group). An
// input that starts with "<<" and holds a line "%%content" brings its own
// resources dictionary before that line.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/document/document.h"
#include "platform/draw/draw.h"
#include "render/renderer.h"
#include "tests/common/pdf_builder.h"

namespace {

using namespace quarvel;

// The length is counted from the data itself, so content that holds the word endstream or NUL
// bytes still gets a true /Length. The newline before endstream is not part of that count.
std::string Stream(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// The references here are object numbers in the list that File builds: 5 and 10 are the tiling
// patterns, 6 and 7 functions, 8 the form, 9 the font, 11 the image, 12 and 13 the optional
// content groups. The two must change together. An input that brings its own dictionary can name
// the same objects.
const char* const kResources =
    "<< /ExtGState << /G0 << /CA 0.5 /ca 0.4 /LW 3 /LC 1 /LJ 2 /ML 4 /D [[3 1] 1] /BM /Multiply >>"
    " /G1 << /SMask /None /Font [9 0 R 12] /OP true >> >>"
    " /ColorSpace << /Sep [/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0 0.5 1] /N 1 >>]"
    " /Idx [/Indexed /DeviceRGB 2 <FF000000FF000000FF>]"
    " /Lab [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-100 100 -100 100] >>]"
    " /Cal [/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [2.2 2.2 2.2] >>]"
    " /DN [/DeviceN [/A /B] /DeviceCMYK 6 0 R]"
    " /St [/Separation /Steps /DeviceGray << /FunctionType 3 /Domain [0 1] /Bounds [0.5] /Encode [0 1 0 1]"
    " /Functions [<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 2 >> 7 0 R] >>]"
    " /Pat [/Pattern /DeviceRGB] >>"
    " /Pattern << /T 5 0 R /U 10 0 R /A << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB"
    " /Coords [0 0 40 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] >> /Extend [true false] >> >> >>"
    " /Shading << /S << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 0 40]"
    " /Function 7 0 R /Extend [false true] >> >>"
    " /XObject << /F 8 0 R /Im 11 0 R >>"
    " /Font << /F1 9 0 R >>"
    " /Properties << /On 12 0 R /Off 13 0 R >> >>";

// The resources text is pasted unparsed into both the page (object 3) and the annotation's
// appearance form (object 15), so malformed text can upset the objects around it. The content
// becomes object 4 in full, and its first 256 bytes are reused in object 15, where the cut may
// fall inside a token.
std::string File(std::string_view resources, std::string_view content) {
  // Position gives the object number, the first entry being object 1. Inserting an entry anywhere
  // but at the end shifts every later number and breaks the references in these bodies and in
  // kResources. Binary strings are given an explicit length because some hold NUL bytes, which
  // would otherwise end them early.
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [12 0 R 13 0 R] /D << /OFF [13 0 R] >> >> >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 40 40] /Resources " + std::string(resources) +
          " /Contents 4 0 R /Annots [14 0 R] >>",
      Stream("", std::string(content)),
      Stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 6 6] /XStep 8 /YStep 7 /Resources << >>",
             "1 0 0 rg 0 0 3 3 re f 0 0 1 RG 0 0 m 6 6 l S"),
      Stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1]",
             "{ 2 copy add 2 div 3 1 roll exch dup 0 gt { 1 exch div } { pop 0 } ifelse }"),
      Stream("/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [4] /BitsPerSample 8", std::string("\x00\x40\x80\xff", 4)),
      Stream("/Type /XObject /Subtype /Form /BBox [0 0 30 30] /Matrix [0.5 0 0 0.5 5 5]"
             " /Resources << /XObject << /F 8 0 R >> >>",
             "0 1 0 rg 0 0 10 10 re f /F Do"),
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
      Stream("/PatternType 1 /PaintType 2 /TilingType 2 /BBox [0 0 4 4] /XStep 4 /YStep 4 /Matrix [1 1 -1 1 0 0]"
             " /Resources << >>",
             "0 0 2 4 re f"),
      Stream("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
             std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff", 12)),
      "<< /Type /OCG /Name (On) >>",
      "<< /Type /OCG /Name (Off) >>",
      "<< /Type /Annot /Subtype /Square /Rect [5 5 30 20] /AP << /N 15 0 R >> >>",
      Stream("/Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources " + std::string(resources),
             std::string(content.substr(0, 256))),
  };
  pdf::test::PdfBuilder builder("%PDF-1.7\n");
  for (size_t i = 0; i < bodies.size(); ++i) builder.Obj(static_cast<int>(i) + 1, bodies[i]);
  return builder.WithTable("/Root 1 0 R");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // Both are views, into the input or the constant text; File copies them into the document's
  // bytes.
  std::string_view resources = kResources, content = input;
  constexpr std::string_view kMark = "\n%%content\n";
  if (input.substr(0, 2) == "<<") {
    // The first marker splits the input: with "<<>>", the 11-byte marker and "0 g", mark is 4 and
    // the content starts at offset 15. Without a marker the whole input, "<<" included, stays
    // content and the default resources apply.
    if (const size_t mark = input.find(kMark); mark != std::string_view::npos) {
      resources = input.substr(0, mark);
      content = input.substr(mark + kMark.size());
    }
  }
  pdf::TPDFDocument document;
  if (document.LoadFromString(File(resources, content)) != pdf::kLoadOK) return 0;
  pdf::TPDFDictionary* page = document.PageTree().GetPage(1);
  // Resources from the input can damage the page object, so a file that loads may still have no
  // first page.
  if (page == nullptr) return 0;
  // Both surface models: anti-aliased with pattern brushes, and aliased.
  for (const bool gdiPlus : {true, false}) {
    // The document is loaded once and shared, while renderer and bitmap are new for each pass, so
    // the second starts from a white surface.
    render::TPDFRenderer renderer(document);
    renderer.FGDIPlusSettings.UseGDIPlus = gdiPlus;
    renderer.FDPI = 72;
    std::unique_ptr<draw::Bitmap> bitmap = draw::Bitmap::Create(40, 40);
    if (bitmap == nullptr) return 0;
    bitmap->Fill(draw::kWhite);
    // The matrix turns PDF's upward y axis into the bitmap's downward one: y = 0 lands on 40 and y
    // = 40 on 0. Page and bitmap are both 40 by 40, so one unit covers one pixel.
    renderer.RenderPage(page, *bitmap, draw::Matrix{1, 0, 0, -1, 0, 40}, 40);
  }
  return 0;
}
