/*
 * Checks the file name made from a pattern and a page number, as a table of patterns and expected
 * names.
 */
#include <gtest/gtest.h>

#include "render/driver_names.h"

namespace quarvel::render {
namespace {

TEST(PageFileName, PlaceholderOrNumberBeforeTheExtension) {
  struct Case {
    std::u16string pattern;
    int32_t page;
    std::u16string expected;
  };
  // A dot counts as the start of an extension only after the last separator, so v1.2 in a folder
  // name is left alone. In %%pp the middle two characters are the placeholder; the outer % and p
  // stay, giving %7p.
  const Case cases[] = {
      {u"out.jpg", 1, u"out1.jpg"},
      {u"out.jpg", 12, u"out12.jpg"},
      {u"page-%p.jpg", 1, u"page-1.jpg"},
      {u"scan_%p_%p.jpg", 3, u"scan_3_3.jpg"},
      {u"scan_%P.jpg", 1, u"scan_%P1.jpg"},  // the placeholder is case-sensitive
      {u"%%pp", 7, u"%7p"},
      {u"a.b.jpg", 2, u"a.b2.jpg"},
      {u"out", 4, u"out4"},
      {u"C:\\scans\\out", 1, u"C:\\scans\\out1"},
      {u"C:\\v1.2\\out", 1, u"C:\\v1.2\\out1"},
      {u"c:out.jpg", 5, u"c:out5.jpg"},
      {u"/tmp/v1.2/out", 1, u"/tmp/v1.2/out1"},
      {u"/tmp/v1.2/out.jpg", 9, u"/tmp/v1.2/out9.jpg"},
      {u"dir%p/x.jpg", 2, u"dir2/x.jpg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PageFileName(c.pattern, c.page), c.expected)
        << std::string(c.pattern.begin(), c.pattern.end()) << " page " << c.page;
  }
}

}  // namespace
}  // namespace quarvel::render
