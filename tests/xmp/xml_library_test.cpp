// The XML library behind the layer: which files will do, and why others
// will not.
#include <gtest/gtest.h>

#include "platform/xml/xml.h"

namespace quarvel::xml {
namespace {

#ifndef _WIN32
TEST(XMLLibrary, AFileThatWillNotDoIsRefusedWithTheLoadersReason) {
  EXPECT_EQ(ProbeLibrary("libxml2.so.2"), "");
  const struct {
    const char* file;
    const char* reason;  // part of what the loader says
  } cases[] = {
      {"libquarvel-no-such-library.so", "libquarvel-no-such-library.so"},
      {"libc.so.6", "xmlInitParser"},  // opens, but is not the XML library
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_NE(ProbeLibrary(c.file).find(c.reason), std::string::npos) << ProbeLibrary(c.file);
  }
}
#endif

}  // namespace
}  // namespace quarvel::xml
