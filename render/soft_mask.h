// TPDFSoftMaskState: the soft mask an ExtGState's SMask sets, as the
// graphics state holds it. The mask's group is rendered once, when
// painting first needs it, over the area the clip left visible when the
// mask was set (the clip of every painting under the mask lies inside
// it), and kept as coverage in device pixels.
#pragma once

#include <cstdint>
#include <memory>

#include "pdf/syntax/syntax.h"
#include "platform/draw/draw.h"

namespace quarvel::render {

struct TPDFSoftMaskState {
  pdf::TPDFDictionary* Dict = nullptr;  // the SMask dictionary
  draw::Matrix CTM;                     // the current matrix at the gs
  draw::Matrix StartMatrix;             // the run's base matrix then
  pdf::TPDFDictionary* Resources = nullptr;  // for a group without its own
  // Whole device pixels the mask covers: x, y, width, height.
  int32_t X = 0, Y = 0, Width = 0, Height = 0;

  // Filled in by the first use.
  bool Built = false;
  std::unique_ptr<draw::Mask> Coverage;  // nullptr: the mask could not be made
  uint8_t Outside = 0;                   // the coverage beyond it
};

}  // namespace quarvel::render
