// The libraries the drawing stack opens at their first use: the files the
// build found will do, and others are refused with the loader's reason.
#include <gtest/gtest.h>

#include <string>

#include "codecs/jbig2dec_functions.h"
#include "codecs/jpeg_functions.h"
#include "codecs/openjpeg_functions.h"
#include "output/jpeg_functions.h"
#include "pdf/fonts/freetype_functions.h"
#include "platform/draw/cairo_functions.h"
#include "platform/fonts/fontconfig_functions.h"
#include "render/lcms2_functions.h"

namespace {

TEST(DrawingLibraries, AFileThatWillNotDoIsRefusedWithTheLoadersReason) {
  const struct {
    const char* library;
    std::string (*probe)(const char*);
    const char* soname;
    const char* first;  // the first function of the table, which libc lacks
  } libraries[] = {
      {"cairo", quarvel::draw::detail::ProbeCairo, "libcairo.so.2", "cairo_clip"},
      {"lcms2", quarvel::render::detail::ProbeLcms, "liblcms2.so.2", "cmsCloseProfile"},
      {"libjpeg (decoder)", quarvel::codecs::detail::ProbeJpeg, "libjpeg.so.62", "jpeg_calc_output_dimensions"},
      {"libjpeg (writer)", quarvel::output::detail::ProbeJpeg, "libjpeg.so.62", "jpeg_destroy_compress"},
      {"openjp2", quarvel::codecs::detail::ProbeOpenJpeg, "libopenjp2.so.7", "opj_create_decompress"},
      {"jbig2dec", quarvel::codecs::detail::ProbeJbig2, "libjbig2dec.so.0", "jbig2_complete_page"},
      {"freetype", quarvel::pdf::fonts::detail::ProbeFreeType, "libfreetype.so.6", "FT_Done_Face"},
      {"fontconfig", quarvel::platform::fonts::detail::ProbeFontconfig, "libfontconfig.so.1",
       "FcConfigDestroy"},
  };
  for (const auto& l : libraries) {
    SCOPED_TRACE(l.library);
    EXPECT_EQ(l.probe(l.soname), "");
    const std::string missing = l.probe("libquarvel-no-such-library.so");
    EXPECT_NE(missing.find("libquarvel-no-such-library.so"), std::string::npos) << missing;
    const std::string other = l.probe("libc.so.6");  // opens, but is another library
    EXPECT_NE(other.find(l.first), std::string::npos) << other;
  }
}

}  // namespace
