/*
 * Checks which optional content groups a document shows by default. Each case writes its
 * OCProperties into the catalog of a one-page document, loads it and compares the Show flags of
 * BuildOCGViewList with the expected ones.
 */
#include <gtest/gtest.h>

#include "render/driver_ocg.h"
#include "tests/render_driver/driver_fixture.h"

namespace quarvel::render {
namespace {

// Three groups, objects 10, 11 and 12, named A, B and A.
std::vector<bool> Shown(const std::string& ocProperties) {
  // One page uses objects up to 4, so 10 to 12 are free. Two groups share the name A to show that
  // matching goes by name.
  const std::vector<std::pair<int, std::string>> groups = {
      {10, "<</Type /OCG /Name (A)>>"}, {11, "<</Type /OCG /Name (B)>>"}, {12, "<</Type /OCG /Name (A)>>"}};
  auto doc = test::Load(test::MakePdf({{"", ""}}, "/MediaBox [0 0 612 792]", ocProperties, groups));
  std::vector<bool> shown;
  for (const TKexOCGState& s : BuildOCGViewList(*doc)) shown.push_back(s.Show);
  return shown;
}

TEST(OCGViewList, DefaultConfigurationDecidesVisibility) {
  struct Case {
    const char* what;
    std::string properties;
    std::vector<bool> shown;
  };
  const std::string ocgs = "/OCGs [10 0 R 11 0 R 12 0 R]";
  // The flags follow the order of /OCGs. In the auto state case the View entry lists only object
  // 10, yet 12 is shown too because it is also named A; the Print entry leaves B hidden.
  const Case cases[] = {
      {"no OCProperties", "", {}},
      {"no /D: all shown", "/OCProperties <<" + ocgs + ">>", {true, true, true}},
      {"base ON, OFF list", "/OCProperties <<" + ocgs + " /D <</OFF [11 0 R]>>>>", {true, false, true}},
      {"base OFF, ON list", "/OCProperties <<" + ocgs + " /D <</BaseState /OFF /ON [12 0 R]>>>>",
       {false, false, true}},
      {"base Unchanged counts as ON", "/OCProperties <<" + ocgs + " /D <</BaseState /Unchanged /OFF [10 0 R]>>>>",
       {false, true, true}},
      {"View auto state shows groups of that name",
       "/OCProperties <<" + ocgs +
           " /D <</BaseState /OFF /AS [<</Event /Print /OCGs [11 0 R]>> <</Event /View /OCGs [10 0 R]>>]>>>>",
       {true, false, true}},
      {"entries that are not references are skipped", "/OCProperties <</OCGs [10 0 R 5 (x) 11 0 R]>>",
       {true, true}},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.properties), c.shown) << c.what;
}

}  // namespace
}  // namespace quarvel::render
