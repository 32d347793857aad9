// Fuzz target for shadings, soft masks, blend modes and transparency
// groups as the renderer draws them. The input is a shading stream's
// dictionary entries up to a line "%%gs", an ExtGState dictionary's
// entries up to a line "%%data", and the shading stream's data. The page
// paints the shading with sh, as a pattern fill and stroke, under the
// ExtGState (whose SMask may name the group 7 0 R, which paints the
// shading too), and inside a knockout transparency group. Object 10 is a
// function of two inputs that a function-based shading may name.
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

std::string File(std::string_view shading, std::string_view gs, std::string_view data) {
  const std::string resources =
      "<< /Shading << /Sh 5 0 R >> /Pattern << /P 6 0 R >> /ExtGState << /G 8 0 R >> /XObject << /K 9 0 R >> >>";
  const std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 40 40] /Resources " + resources + " /Contents 4 0 R >>",
      Stream("", "q 0 0 20 20 re W n /Sh sh Q q /Pattern cs /P scn /Pattern CS /P SCN 4 w 20 0 20 20 re B Q "
                 "q /G gs 1 0 0 rg 0 20 20 20 re f /Sh sh Q q /G gs /K Do Q"),
      Stream(std::string(shading), data),
      "<< /PatternType 2 /Shading 5 0 R /Matrix [0.5 0 0 0.5 10 10] >>",
      Stream("/Type /XObject /Subtype /Form /BBox [0 0 40 40] /Group << /S /Transparency /CS /DeviceRGB >> "
             "/Resources " + resources,
             "/Sh sh 0.5 g 5 5 30 30 re f"),
      "<< " + std::string(gs) + " >>",
      Stream("/Type /XObject /Subtype /Form /BBox [0 0 40 40] /Group << /S /Transparency /I true /K true >> "
             "/Resources " + resources,
             "0 0 1 rg 0 0 30 30 re f /G gs 1 1 0 rg 10 10 30 30 re f /Sh sh"),
      Stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{ 2 copy add 2 div }"),
  };
  pdf::test::PdfBuilder builder("%PDF-1.7\n");
  for (size_t i = 0; i < bodies.size(); ++i) builder.Obj(static_cast<int>(i) + 1, bodies[i]);
  return builder.WithTable("/Root 1 0 R");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256 * 1024) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view kGs = "\n%%gs\n", kData = "\n%%data\n";
  const size_t gs = input.find(kGs);
  if (gs == std::string_view::npos) return 0;
  const size_t mark = input.find(kData, gs + kGs.size());
  if (mark == std::string_view::npos) return 0;
  pdf::TPDFDocument document;
  const std::string file = File(input.substr(0, gs), input.substr(gs + kGs.size(), mark - gs - kGs.size()),
                                input.substr(mark + kData.size()));
  if (document.LoadFromString(file) != pdf::kLoadOK) return 0;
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
