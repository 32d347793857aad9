// Fuzz target for the glyph sources over font programs: the input is
// loaded as sfnt data, as a Type 1 program and as CFF data, and each
// source is asked for a few selectors' outlines, the widths and the
// built-in encoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "pdf/fonts/font_program.h"

namespace {

using namespace quarvel::pdf::fonts;

const char* const kSelectors[] = {"A",      "Aacute", "GID:0",  "GID:1",   "GID:2", "CID:0",  "CID:65",
                                  "CID:100", "U+0041", "uni0042", "a12",   "PS:A",  ".notdef", "space"};

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckOutline(const TGlyphOutline* outline) {
  if (!outline) return;
  size_t coords = 0;
  for (TGlyphOutline::TVerb verb : outline->Verbs)
    coords += verb == TGlyphOutline::vMove || verb == TGlyphOutline::vLine ? 2
              : verb == TGlyphOutline::vQuad                              ? 4
              : verb == TGlyphOutline::vCubic                             ? 6
                                                                          : 0;
  Check(coords == outline->Coords.size());
}

void Exercise(TPDFGlyphSource& source) {
  for (const char* selector : kSelectors) {
    const TGlyphOutline* outline = source.Outline(selector);
    CheckOutline(outline);
    Check(source.Outline(selector) == outline);  // cached
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  auto data = quarvel::ShareBytes(std::vector<uint8_t>(bytes, bytes + size));

  auto sfnt = TPDFTrueTypeRasterizer2::Load(data, size > 0 ? bytes[0] & 1 : 0);
  Check(sfnt != nullptr);
  sfnt->SetFlags(4);
  Exercise(*sfnt);
  TEncodingNames encoding;
  encoding[65] = "A";
  encoding[66] = ".notdef";
  std::array<double, 256> widths{};
  sfnt->GetWidths(encoding, widths);
  Check(sfnt->GetWidth(-1) == 750);
  sfnt->GetWidth(1);
  sfnt->HasCFFTable();

  std::unique_ptr<TPDFType1Decoder> decoders[] = {TPDFType1Decoder::LoadType1(data), TPDFType1Decoder::LoadCFF(data)};
  for (auto& decoder : decoders) {
    if (!decoder) continue;
    Exercise(*decoder);
    bool has = decoder->GetEncoding(encoding);
    Check(!(has && decoder->IsCIDFont()));
  }
  return 0;
}
