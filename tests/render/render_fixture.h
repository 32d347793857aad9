// Renders one-page documents made from content text, for pixel checks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "pdf/document/document.h"
#include "platform/draw/draw.h"
#include "render/renderer.h"
#include "render/renderer_core.h"
#include "tests/common/pdf_builder.h"

namespace quarvel::render {

struct Rgb8 {
  int R, G, B;
  bool operator==(const Rgb8&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const Rgb8& c) {
  return out << "(" << c.R << ", " << c.G << ", " << c.B << ")";
}
inline constexpr Rgb8 kWhite8{255, 255, 255};
inline constexpr Rgb8 kBlack8{0, 0, 0};

// The text of a stream object with its Length.
inline std::string StreamObject(const std::string& dict, const std::string& data) {
  return "<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

class RenderFixture : public ::testing::Test {
 protected:
  // Object 1 is the catalog, 2 the page tree, 3 the page, 4 its content;
  // extra objects are numbered from 5 in order.
  std::string BuildFile(const std::string& content, const std::string& resources,
                        const std::vector<std::string>& extra) const {
    std::vector<std::string> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(Width) + " " + std::to_string(Height) +
            "] /Resources " + resources + " /Contents 4 0 R >>",
        StreamObject("", content),
    };
    bodies.insert(bodies.end(), extra.begin(), extra.end());
    pdf::test::PdfBuilder builder;
    for (size_t i = 0; i < bodies.size(); ++i) builder.Obj(static_cast<int>(i) + 1, bodies[i]);
    return builder.WithTable("/Root 1 0 R");
  }

  // Renders the page at Dpi onto a white bitmap; Error holds the text.
  const draw::Bitmap& Render(const std::string& content, const std::string& resources = "<< >>",
                             const std::vector<std::string>& extra = {}) {
    Document = std::make_unique<pdf::TPDFDocument>();
    EXPECT_EQ(Document->LoadFromString(BuildFile(content, resources, extra)), pdf::kLoadOK);
    Renderer = std::make_unique<TPDFRenderer>(*Document);
    Renderer->FGDIPlusSettings = Settings;
    Renderer->FDPI = Dpi;
    Renderer->FOCGStateList = Groups;
    if (Fonts) Renderer->SetFontService(std::move(Fonts));
    if (Images) Renderer->SetImageService(std::move(Images));
    if (Annotations) Renderer->SetAnnotationService(std::move(Annotations));
    if (Progress) Renderer->SetProgressService(std::move(Progress));
    const double s = Dpi / 72.0;
    const int w = static_cast<int>(Width * s + 0.5), h = static_cast<int>(Height * s + 0.5);
    Bitmap = draw::Bitmap::Create(w, h);
    Bitmap->Fill(draw::kWhite);
    Renderer->RenderPage(Document->PageTree().GetPage(1), *Bitmap, draw::Matrix{s, 0, 0, -s, 0, double(h)}, Height);
    Error = Renderer->ErrorDesc();
    return *Bitmap;
  }

  // The pixel whose centre is at page point (x + 0.5, y + 0.5) at 72 dpi:
  // pixel column x, counting rows from the bottom of the page.
  Rgb8 At(int x, int y) const {
    const draw::Argb c = Bitmap->Pixel(x, Bitmap->height() - 1 - y);
    return {draw::RedOf(c), draw::GreenOf(c), draw::BlueOf(c)};
  }

  int Width = 20;
  int Height = 20;
  double Dpi = 72;
  TGDIPlusSettings Settings;
  TKexOCGStateList Groups;
  // Services to install instead of the defaults, for the next Render.
  std::unique_ptr<TPDFFontService> Fonts;
  std::unique_ptr<TPDFImageService> Images;
  std::unique_ptr<TPDFAnnotationService> Annotations;
  std::unique_ptr<TPDFProgressService> Progress;
  std::unique_ptr<pdf::TPDFDocument> Document;
  std::unique_ptr<TPDFRenderer> Renderer;
  std::unique_ptr<draw::Bitmap> Bitmap;
  std::string Error;
};

}  // namespace quarvel::render
