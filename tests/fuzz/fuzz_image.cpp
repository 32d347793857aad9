// Fuzz target for the image decoder and every codec behind it: the input
// is an image XObject, its dictionary entries up to a line "%%data" and
// its data after it. The page paints it large, small (which reduces it
// while decoding) and rotated; objects 6 and 7 are a soft mask and a
// JBIG2 globals stream that the dictionary may name.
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

std::string Stream(std::string_view dict, std::string_view data) {
  return "<< " + std::string(dict) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" +
         std::string(data) + "\nendstream";
}

std::string File(std::string_view dict, std::string_view data) {
  const std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 40 40] /Resources << /XObject << /Im 5 0 R >> >>"
      " /Contents 4 0 R >>",
      Stream("", "q 40 0 0 40 0 0 cm /Im Do Q q 3 0 0 2 1 1 cm /Im Do Q q 0 10 -10 0 30 5 cm /Im Do Q"),
      Stream("/Type /XObject /Subtype /Image " + std::string(dict), data),
      Stream("/Type /XObject /Subtype /Image /Width 4 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
             std::string("\x00\x40\x80\xff\xff\x80\x40\x00", 8)),
      Stream("", std::string("\x00\x00\x00\x00\x00\x00\x00\x00", 8)),
  };
  pdf::test::PdfBuilder builder("%PDF-1.7\n");
  for (size_t i = 0; i < bodies.size(); ++i) builder.Obj(static_cast<int>(i) + 1, bodies[i]);
  return builder.WithTable("/Root 1 0 R");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256 * 1024) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kMark = "\n%%data\n";
  const size_t mark = input.find(kMark);
  if (mark == std::string_view::npos) return 0;
  pdf::TPDFDocument document;
  if (document.LoadFromString(File(input.substr(0, mark), input.substr(mark + kMark.size()))) != pdf::kLoadOK) {
    return 0;
  }
  pdf::TPDFDictionary* page = document.PageTree().GetPage(1);
  if (page == nullptr) return 0;
  render::TPDFRenderer renderer(document);
  renderer.FDPI = 72;
  std::unique_ptr<draw::Bitmap> bitmap = draw::Bitmap::Create(40, 40);
  if (bitmap == nullptr) return 0;
  bitmap->Fill(draw::kWhite);
  renderer.RenderPage(page, *bitmap, draw::Matrix{1, 0, 0, -1, 0, 40}, 40);
  return 0;
}
