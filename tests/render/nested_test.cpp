// Form XObjects and the one guard of nested runs: depth, cycles, the total
// count, and the page's error text across nested runs.
#include <gtest/gtest.h>

#include "base/limits.h"
#include "render/nested_guard.h"
#include "render/nested_scope.h"
#include "render/renderer_core.h"
#include "render_fixture.h"

namespace quarvel::render {
namespace {

std::string Form(const std::string& dict, const std::string& content) {
  return StreamObject("/Type /XObject /Subtype /Form " + dict, content);
}

class NestedTest : public RenderFixture {};

TEST_F(NestedTest, GuardRefusesCyclesDepthAndEndlessFanOut) {
  TPDFNestedGuard guard;
  int a = 0, b = 0;
  {
    auto outer = guard.Enter(&a);
    ASSERT_TRUE(outer.Entered());
    auto inner = guard.Enter(&b);
    EXPECT_TRUE(inner.Entered());
    auto again = guard.Enter(&a);
    EXPECT_EQ(again.Refusal(), TPDFNestedGuard::nrCycle);
    EXPECT_EQ(again.Message(), "Content paints itself");
    EXPECT_EQ(guard.Depth(), 2);
  }
  EXPECT_EQ(guard.Depth(), 0);
  auto repeat = guard.Enter(&a);  // left again: no cycle now
  EXPECT_TRUE(repeat.Entered());

  std::vector<TPDFNestedGuard::TScope> chain;
  for (int i = 1; i < limits::kMaxContentNesting; ++i) chain.push_back(guard.Enter(nullptr));
  EXPECT_EQ(guard.Enter(&b).Refusal(), TPDFNestedGuard::nrTooDeep);
  chain.clear();

  TPDFNestedGuard counting;
  for (int64_t i = 0; i < limits::kMaxNestedRunsPerPage; ++i) ASSERT_TRUE(counting.Enter(&a).Entered());
  EXPECT_EQ(counting.Enter(&a).Refusal(), TPDFNestedGuard::nrTooMany);
  counting.ResetCount();
  EXPECT_TRUE(counting.Enter(&a).Entered());
}

// What the runs share is set for a nested run through a scope and comes
// back when the scope ends, also when an exception passes; a handed-over
// state is taken once.
TEST_F(NestedTest, ScopeGivesTheSharedStateBack) {
  Render("0 g");
  TPDFRendererCore& core = Renderer->Core();
  const draw::Matrix page = core.CanvasMat();
  pdf::TPDFDictionary* resources = Document->PageTree().GetPage(1);
  TPDFGraphicsState handed;
  handed.LineWidth = 7;
  try {
    TPDFNestedScope nested(core);
    nested.SetCanvasMat({2, 0, 0, 2, 0, 0});
    nested.SetStartMatrix({3, 0, 0, 3, 0, 0});
    nested.SetParentResources(resources);
    nested.HandOver(handed);
    nested.SetDrawingAnnotation(true);
    nested.SetResolution(300);
    nested.IgnoreOptionalContent();
    EXPECT_EQ(core.CanvasMat(), (draw::Matrix{2, 0, 0, 2, 0, 0}));
    EXPECT_EQ(core.StartMatrix(), (draw::Matrix{3, 0, 0, 3, 0, 0}));
    EXPECT_EQ(core.ParentResources(), resources);
    EXPECT_TRUE(core.DrawingAnnotation());
    EXPECT_EQ(core.DPI(), 300);
    EXPECT_FALSE(core.UseOptionalContent());
    const std::optional<TPDFGraphicsState> taken = core.TakeInitialState();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->LineWidth, 7);
    EXPECT_FALSE(core.TakeInitialState().has_value());
    nested.HandOver(handed);  // handed over again, and not taken
    throw std::runtime_error("the nested run failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(core.CanvasMat(), page);
  EXPECT_EQ(core.StartMatrix(), page);
  EXPECT_EQ(core.ParentResources(), nullptr);
  EXPECT_FALSE(core.TakeInitialState().has_value());
  EXPECT_FALSE(core.DrawingAnnotation());
  EXPECT_EQ(core.DPI(), 72);
  EXPECT_TRUE(core.UseOptionalContent());
}

TEST_F(NestedTest, FormsAreClippedPlacedAndRestored) {
  const std::vector<std::string> extra = {
      Form("/BBox [0 0 10 10]", "0 g 0 0 20 20 re f"),
      Form("/BBox [0 0 20 20] /Matrix [1 0 0 1 10 10]", "q Q 1 0 0 rg 0 0 2 2 re f"),
      // No resources of its own: the caller's apply.
      Form("/BBox [0 0 20 20]", "/CS0 cs 1 sc 0 0 5 5 re f"),
      Form("/BBox [0 0 20 20] /Resources << /ColorSpace << /CS0 /DeviceGray >> >>", "/CS0 cs 0.5 sc 0 0 5 5 re f"),
  };
  const std::string resources =
      "<< /XObject << /Clip 5 0 R /Moved 6 0 R /Inherit 7 0 R /Own 8 0 R >> "
      "/ColorSpace << /CS0 [/Indexed /DeviceRGB 1 <000000 00FF00>] >> >>";
  Render("/Clip Do 0 0 1 rg 15 15 5 5 re f", resources, extra);
  EXPECT_EQ(Error, "");
  EXPECT_EQ(At(5, 5), kBlack8);
  EXPECT_EQ(At(12, 12), kWhite8);
  EXPECT_EQ(At(17, 17), (Rgb8{0, 0, 255}));  // the form's clip ended with it

  Render("/Moved Do 0 g 0 0 2 2 re f", resources, extra);
  EXPECT_EQ(At(11, 11), (Rgb8{255, 0, 0}));
  EXPECT_EQ(At(1, 1), kBlack8);  // the page's matrix came back

  Render("/Inherit Do", resources, extra);
  EXPECT_EQ(At(2, 2), (Rgb8{0, 255, 0}));
  Render("/Own Do", resources, extra);
  EXPECT_EQ(At(2, 2), (Rgb8{128, 128, 128}));
  // The form inherits the caller's graphics state.
  Render("0 0 1 rg 1 0 0 1 10 0 cm /Clip Do", resources, extra);
  EXPECT_EQ(At(15, 5), kBlack8);
}

TEST_F(NestedTest, FormThatPaintsItselfEndsWithAnErrorText) {
  const std::vector<std::string> extra = {
      Form("/BBox [0 0 20 20] /Resources << /XObject << /X 5 0 R >> >>", "/X Do"),
      Form("/BBox [0 0 20 20]", "0 0 1 rg 10 10 5 5 re f"),
  };
  const std::string resources = "<< /XObject << /X 5 0 R /Good 6 0 R >> >>";
  Render("/X Do 0 g 0 0 5 5 re f /Good Do", resources, extra);
  // The nested run stopped at its Do (position 4); the page went on, and
  // a later nested run did not erase the text.
  EXPECT_EQ(Error, "Rendering exception: Content paints itself\r\nToken position 4");
  EXPECT_EQ(At(2, 2), kBlack8);
  EXPECT_EQ(At(12, 12), (Rgb8{0, 0, 255}));
}

TEST_F(NestedTest, DeepChainsAndFanOutAreBounded) {
  // 30 forms, each painting the next: deeper than the nesting limit.
  std::vector<std::string> chain;
  for (int i = 0; i < 30; ++i) {
    const int next = 5 + i + 1;
    chain.push_back(Form("/BBox [0 0 20 20] /Resources << /XObject << /N " + std::to_string(next) + " 0 R >> >>",
                         "0 g 0 0 1 1 re f /N Do"));
  }
  Render("/N Do", "<< /XObject << /N 5 0 R >> >>", chain);
  EXPECT_EQ(Error, "Rendering exception: Content nested more than " + std::to_string(limits::kMaxContentNesting) +
                       " levels deep\r\nToken position 21");
  EXPECT_EQ(At(0, 0), kBlack8);

  // 22 levels of forms that each paint the next twice: four million runs
  // unbounded; the page's count stops them.
  std::vector<std::string> fan;
  for (int i = 0; i < 22; ++i) {
    fan.push_back(Form("/BBox [0 0 20 20] /Resources << /XObject << /N " + std::to_string(5 + i + 1) + " 0 R >> >>",
                       "/N Do /N Do"));
  }
  fan.push_back(Form("/BBox [0 0 20 20]", "0 g 0 0 1 1 re f"));
  Render("/N Do", "<< /XObject << /N 5 0 R >> >>", fan);
  EXPECT_EQ(Error.substr(0, Error.find('\r')), "Rendering exception: Too many nested content runs on one page");
  // The work stopped at the page's count of nested runs.
  EXPECT_EQ(Renderer->Core().Guard().Runs(), limits::kMaxNestedRunsPerPage);
}

// The page keeps every error, not only the first: each failing form adds
// its own, up to the limit, and the next page starts afresh.
TEST_F(NestedTest, EveryErrorOfThePageIsKept) {
  const std::vector<std::string> extra = {
      Form("/BBox [0 0 20 20] /Resources << /XObject << /X 5 0 R >> >>", "/X Do"),
      Form("/BBox [0 0 20 20] /Resources << /XObject << /Y 6 0 R >> >>", "0 g /Y Do"),
  };
  const std::string resources = "<< /XObject << /X 5 0 R /Y 6 0 R >> >>";
  Render("/X Do /Y Do", resources, extra);
  const std::string first = "Rendering exception: Content paints itself\r\nToken position 4";
  EXPECT_EQ(Error, first);
  EXPECT_EQ(Renderer->PageErrors(),
            (std::vector<std::string>{first, "Rendering exception: Content paints itself\r\nToken position 8"}));
  Renderer->RenderPage(Document->PageTree().GetPage(1), *Bitmap, draw::Matrix{1, 0, 0, -1, 0, 20}, 20);
  EXPECT_EQ(Renderer->PageErrors().size(), 2u);

  std::string many;
  for (size_t i = 0; i < limits::kMaxPageErrors + 500; ++i) many += "/X Do ";
  Render(many, resources, extra);
  EXPECT_EQ(Error, first);
  EXPECT_EQ(Renderer->PageErrors().size(), limits::kMaxPageErrors);
  EXPECT_EQ(Renderer->Core().ErrorCount(), limits::kMaxPageErrors + 500);

  Render("0 g 0 0 1 1 re f", resources, extra);
  EXPECT_TRUE(Renderer->PageErrors().empty());
}

TEST_F(NestedTest, PatternCellThatPaintsItselfEndsWithAnErrorText) {
  const std::vector<std::string> extra = {StreamObject(
      "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 4 4] /XStep 4 /YStep 4 "
      "/Resources << /Pattern << /T0 5 0 R >> >>",
      "/Pattern cs /T0 scn 0 0 4 4 re f")};
  Render("/Pattern cs /T0 scn 0 0 20 20 re f 0 g 0 0 2 2 re f", "<< /Pattern << /T0 5 0 R >> >>", extra);
  // A cell is rendered when its pattern first paints: the error names the
  // fill in the cell's content that paints with the pattern again.
  EXPECT_EQ(Error, "Rendering exception: Content paints itself\r\nToken position 32");
  EXPECT_EQ(At(1, 1), kBlack8);
}

}  // namespace
}  // namespace quarvel::render
