// The default appearance string (DA) of a field: the font resource name
// and size before Tf, and the text colour operator.
#pragma once

#include <optional>
#include <vector>

#include "base/bytes.h"

namespace quarvel::pdf {

enum class TDAColourKind : uint8_t { None, Gray, RGB, CMYK, Separation };

struct TDefaultAppearance {
  // The name before Tf (escapes decoded) and the size; none when DA has
  // no Tf with a name and a number before it.
  std::optional<TBytes> FontName;
  double FontSize = 0;
  TDAColourKind ColourKind = TDAColourKind::None;
  // Gray 1, RGB 3, CMYK 4 components; a separation's tint.
  std::vector<double> Colour;
  // The colour space resource of a separation colour (cs/scn).
  TBytes ColourSpace;
};

// Reads a DA string. Several colour operators: gray wins, else the last.
TDefaultAppearance ParseDefaultAppearance(TBytesView da);

// da with the font of its Tf replaced by fontName (size and everything
// else kept); a DA without Tf gets "/fontName 0 Tf" in front.
TBytes ReplaceDAFont(TBytesView da, TBytesView fontName);

}  // namespace quarvel::pdf
