// What reaches the renderer's services: the font service gets text
// operators with the text state, the image service images and inline
// images cut from the content, the annotation service its two passes and
// the progress service the page's progress. Tests install recording
// services in place of the defaults.
#include <gtest/gtest.h>

#include <algorithm>

#include "render/interp.h"
#include "render/image_render_service.h"
#include "render_fixture.h"

namespace quarvel::render {
namespace {

struct Record {
  std::vector<std::string> Calls;
  std::vector<std::string> Data;
  TPDFGraphicsState LastState;
  std::vector<int32_t> Progress;
  std::vector<int> CanvasWidths;
};

// The font resource a handle stands for: the object number of its
// reference, "direct" for a direct dictionary, "none" without a font.
std::string Describe(TPDFFontHandle font) {
  if (font == nullptr) return "none";
  return font->Ref != nullptr ? std::to_string(font->Ref->ObjNum()) : "direct";
}

// The font a recording service makes: the number of the load.
struct NumberedFont final : TPDFFont {
  explicit NumberedFont(int number) : Number(number) {}
  int Number;
};

class RecordingFonts final : public TPDFFontService {
 public:
  explicit RecordingFonts(Record& record) : R(record) {}
  std::unique_ptr<TPDFFont> LoadFont(pdf::TPDFDictionary*, pdf::TPDFIndRef* ref) override {
    R.Calls.push_back("load " + std::string(ref != nullptr ? std::to_string(ref->ObjNum()) : "direct"));
    return std::make_unique<NumberedFont>(++Loads);
  }
  void SelectFont(TPDFContentRun& run) override {
    const TPDFFontHandle font = run.State().TextFont;
    std::string call = "font " + Describe(font);
    if (font != nullptr && font->Font != nullptr) call += " #" + std::to_string(static_cast<const NumberedFont&>(*font->Font).Number);
    R.Calls.push_back(call);
  }
  void ShowText(TPDFContentRun& run, std::span<const pdf::TBytesView> operands) override {
    std::string call = run.Visible() ? "show" : "show hidden";
    for (pdf::TBytesView op : operands) call += " " + std::string(op);
    R.Calls.push_back(call);
    R.LastState = run.State();
  }

 private:
  Record& R;
  int Loads = 0;
};

class RecordingImages final : public TPDFImageService {
 public:
  explicit RecordingImages(Record& record) : R(record) {}
  void DrawImageXObject(TPDFContentRun& run, pdf::TPDFStream* image, pdf::TPDFIndRef* ref) override {
    R.Calls.push_back("image " + std::to_string(ref != nullptr ? ref->ObjNum() : 0));
    R.CanvasWidths.push_back(dynamic_cast<TPDFPicasso&>(run.Surface()).Canvas().width());
    R.Data.push_back(image->GetStream());
  }
  void DrawInlineImage(TPDFContentRun&, const TPDFInlineImage& image) override {
    const auto entry = [&](pdf::TBytesView key) {
      const pdf::TPDFObject* value = image.Dict->FindValueByKeyName(key);
      return value != nullptr ? value->Output() : std::string();
    };
    R.Calls.push_back("inline W=" + entry("Width") + " D=" + entry("Decode"));
    R.Data.emplace_back(image.Data);
  }

 private:
  Record& R;
};

class RecordingAnnotations final : public TPDFAnnotationService {
 public:
  explicit RecordingAnnotations(Record& record) : R(record) {}
  void DrawAnnotations(TPDFContentRun& run, int pass) override {
    R.Calls.push_back("annotations " + std::to_string(pass) + (run.IsPage() ? " page" : ""));
  }

 private:
  Record& R;
};

class RecordingProgress final : public TPDFProgressService {
 public:
  explicit RecordingProgress(Record& record) : R(record) {}
  void Progress(intptr_t, int32_t, int32_t, int32_t value) override { R.Progress.push_back(value); }

 private:
  Record& R;
};

class ServicesTest : public RenderFixture {
 protected:
  std::vector<std::string> Run(const std::string& content, const std::string& resources = "<< >>",
                               const std::vector<std::string>& extra = {}) {
    R = Record{};
    Fonts = std::make_unique<RecordingFonts>(R);
    Images = std::make_unique<RecordingImages>(R);
    Annotations = std::make_unique<RecordingAnnotations>(R);
    Progress = std::make_unique<RecordingProgress>(R);
    Render(content, resources, extra);
    std::vector<std::string> calls(R.Calls.begin(), R.Calls.end());
    // Drop the annotation passes around the page, checked on their own.
    std::erase_if(calls, [](const std::string& c) { return c.rfind("annotations", 0) == 0; });
    return calls;
  }
  Record R;
};

TEST_F(ServicesTest, TextOperatorsKeepTheStateAndShowThroughTheFontService) {
  // Fonts are resolved to their dictionaries, each loaded once: F1 and
  // Same name one dictionary.
  const std::string fonts = "<< /Font << /F1 5 0 R /F2 6 0 R /Same 5 0 R /Direct << /Type /Font >> /Bad 7 0 R >> >>";
  const std::vector<std::string> fontObjects = {"<< /Type /Font >>", "<< /Type /Font >>", "[1 2]"};
  EXPECT_EQ(Run("BT /F1 12 Tf (Hi) Tj [(A) -20 (B)] TJ [] TJ ET q /F2 8 Tf Q /Same 9 Tf", fonts, fontObjects),
            (std::vector<std::string>{"load 5", "font 5 #1", "show (Hi)", "show (A) -20 (B)", "load 6", "font 6 #2",
                                      "font 5 #1", "font 5 #1"}));
  EXPECT_EQ(Run("/Direct 9 Tf /Bad 9 Tf /Missing 9 Tf (x) 9 Tf", fonts, fontObjects),
            (std::vector<std::string>{"load direct", "font direct #1", "font none", "font none", "font none"}));

  Run("BT 2 Tc 3 Tw 50 Tz 14 TL 5 Ts 7 Tr 10 20 Td (x) Tj ET");
  const TPDFGraphicsState& s = R.LastState;
  EXPECT_EQ(s.CharSpacing, 2);
  EXPECT_EQ(s.WordSpacing, 3);
  EXPECT_EQ(s.TextScaling, 50);
  EXPECT_EQ(s.TextLeading, 14);
  EXPECT_EQ(s.TextRise, 5);
  EXPECT_EQ(s.TextRenderingMode, 7);
  EXPECT_EQ(s.TM, (draw::Matrix{1, 0, 0, 1, 10, 20}));

  Run("BT 10 20 Td 5 -4 TD T* (x) ' ET");
  EXPECT_EQ(R.LastState.TextLeading, 4);
  EXPECT_EQ(R.LastState.TLM, (draw::Matrix{1, 0, 0, 1, 15, 8}));

  EXPECT_EQ(Run("BT 2 0 0 2 5 5 Tm 1 2 (q) \" ET"), (std::vector<std::string>{"show (q)"}));
  EXPECT_EQ(R.LastState.WordSpacing, 1);
  EXPECT_EQ(R.LastState.CharSpacing, 2);
  EXPECT_EQ(R.LastState.TM, (draw::Matrix{2, 0, 0, 2, 5, 5}));  // leading 0

  // A font set by gs is made current at Tf or at a Q that restores it.
  EXPECT_EQ(Run("q /G gs Q", "<< /ExtGState << /G << /Font [7 0 R 9] >> >> >>", {"<< >>", "<< >>", "<< >>"}),
            (std::vector<std::string>{"load 7", "font none"}));
  EXPECT_EQ(Run("/G gs q Q", "<< /ExtGState << /G << /Font [7 0 R 9] >> >> >>", {"<< >>", "<< >>", "<< >>"}),
            (std::vector<std::string>{"load 7", "font 7 #1"}));

  EXPECT_EQ(Run("/OC /H BDC (t) Tj EMC", "<< /Properties << /H 5 0 R >> >>", {"<< /Type /OCG >>"}).size(), 1u);
  Groups = {{5, 0, false}};
  EXPECT_EQ(Run("/OC /H BDC (t) Tj EMC", "<< /Properties << /H 5 0 R >> >>", {"<< /Type /OCG >>"}),
            (std::vector<std::string>{"show hidden (t)"}));
}

TEST_F(ServicesTest, ImagesReachTheImageServiceAndInlineDataIsNeverRun) {
  const std::vector<std::string> extra = {StreamObject("/Type /XObject /Subtype /Image /Width 1 /Height 1", "px")};
  EXPECT_EQ(Run("/Im Do /Nothing Do", "<< /XObject << /Im 5 0 R >> >>", extra),
            (std::vector<std::string>{"image 5"}));
  EXPECT_EQ(R.Data, (std::vector<std::string>{"px"}));

  // Image bytes that look like operators are skipped: exact length when
  // the layout is known, else up to a free-standing EI.
  const std::string data = "0 0 20 20 re f";
  EXPECT_EQ(Run("BI /W 14 /H 1 /BPC 8 /CS /G ID " + data + " EI 1 0 0 rg 0 0 2 2 re f"),
            (std::vector<std::string>{"inline W=14 D="}));
  EXPECT_EQ(R.Data, (std::vector<std::string>{data}));
  EXPECT_EQ(At(10, 10), kWhite8);
  EXPECT_EQ(At(1, 1), (Rgb8{255, 0, 0}));

  const std::string withEI = "abEIcd";
  EXPECT_EQ(Run("BI /W 6 /H 1 /BPC 8 /CS /DeviceGray /D [1 0] ID " + withEI + "\nEI"),
            (std::vector<std::string>{"inline W=6 D=[ 1 0 ]"}));
  EXPECT_EQ(R.Data, (std::vector<std::string>{withEI}));

  EXPECT_EQ(Run("BI /W 4 /H 4 /F /AHx ID 00FF00FF>\nEI 0 g 0 0 2 2 re f"), (std::vector<std::string>{"inline W=4 D="}));
  EXPECT_EQ(R.Data, (std::vector<std::string>{"00FF00FF>"}));
  EXPECT_EQ(At(1, 1), kBlack8);

  // Unterminated data runs to the end of the content and is not drawn.
  EXPECT_EQ(Run("BI /W 1 ID 0 0 20 20 re f"), (std::vector<std::string>{}));
  EXPECT_EQ(At(10, 10), kWhite8);
}

// A tiling cell is rendered at the size it has on the page, whatever units
// its content uses: a cell a million units wide scaled to 4 points gets a
// small tile (10 times its 4 pixels), not the 3000-pixel maximum.
TEST_F(ServicesTest, TilingCellsRenderAtTheirSizeOnThePage) {
  const std::string cell = "/PatternType 1 /PaintType 1 /TilingType 1 /Resources << /XObject << /Im 6 0 R >> >>";
  const std::vector<std::string> extra = {
      StreamObject(cell + " /BBox [0 0 1000000 1000000] /XStep 1000000 /YStep 1000000 /Matrix [0.000004 0 0 0.000004 0 0]",
                   "1000000 0 0 1000000 0 0 cm /Im Do"),
      StreamObject("/Type /XObject /Subtype /Image /Width 1 /Height 1", "px"),
      StreamObject(cell + " /BBox [0 0 4 4] /XStep 4 /YStep 4 /Matrix [100 0 0 100 0 0]", "/Im Do"),
  };
  const std::string resources = "<< /Pattern << /Fine 5 0 R /Coarse 7 0 R >> >>";
  Run("/Pattern cs /Fine scn 0 0 20 20 re f", resources, extra);
  EXPECT_EQ(R.CanvasWidths, (std::vector<int>{40}));  // drawn once
  // Magnified 100 times the same cell is 400 pixels on the page.
  Run("/Pattern cs /Coarse scn 0 0 20 20 re f", resources, extra);
  EXPECT_EQ(R.CanvasWidths, (std::vector<int>{400}));
}

TEST_F(ServicesTest, AnnotationPassesRunEvenAfterAContentError) {
  Run("0 g 0 0 1 1 re f");
  EXPECT_EQ(R.Calls, (std::vector<std::string>{"annotations 1 page", "annotations 2 page"}));
  Run("/X Do", "<< /XObject << /X 5 0 R >> >>",
      {StreamObject("/Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /X 5 0 R >> >>", "/X Do")});
  EXPECT_EQ(R.Calls.front(), "annotations 1 page");
  // The content failed, and the fields are still drawn.
  EXPECT_EQ(std::count(R.Calls.begin(), R.Calls.end(), "annotations 2 page"), 1);
  EXPECT_NE(Error, "");

  Settings.RenderFormFieldsOnly = true;
  Run("0 g 0 0 20 20 re f");
  EXPECT_EQ(At(10, 10), kWhite8);
  EXPECT_EQ(R.Calls.size(), 2u);
}

TEST_F(ServicesTest, ProgressRisesToOneHundred) {
  Settings.ProgressWindow = 1;
  Run("0 g 0 0 1 1 re f 0 0 2 2 re f 0 0 3 3 re f");
  ASSERT_FALSE(R.Progress.empty());
  EXPECT_EQ(R.Progress.front(), 2000);
  EXPECT_TRUE(std::is_sorted(R.Progress.begin(), R.Progress.end()));
  EXPECT_LT(R.Progress.back(), 2100);
}

// Without services of its own the renderer draws no text, images or
// annotations, and a service given back as nullptr restores the default.
TEST_F(ServicesTest, DefaultServicesLeaveThePageAlone) {
  Render("BT /F1 12 Tf (Hi) Tj ET /Im Do BI /W 1 /H 1 /BPC 8 /CS /G ID x EI 0 g 0 0 2 2 re f",
         "<< /XObject << /Im 5 0 R >> >>",
         {StreamObject("/Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8",
                       std::string(1, '\0'))});
  EXPECT_EQ(Error, "");
  EXPECT_EQ(At(10, 10), kWhite8);
  EXPECT_EQ(At(1, 1), kBlack8);
  Renderer->SetImageService(nullptr);
  EXPECT_NE(dynamic_cast<TPDFImageRenderService*>(&Renderer->Core().Images()), nullptr);
}

}  // namespace
}  // namespace quarvel::render
