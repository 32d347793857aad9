// TPDFAnnotationRenderService: the renderer's default annotation service.
// It draws the page's annotations and form fields from their normal
// appearance streams (highlights in pass 1, under the content; all others
// in pass 2, over it), and for two kinds without an appearance a drawing
// of its own: a link's border and a stamp's built-in picture.
#pragma once

#include <cstdint>

#include "render/annotation_service.h"

namespace quarvel::render {

class TPDFGenericCanvas;

class TPDFAnnotationRenderService final : public TPDFAnnotationService {
 public:
  void DrawAnnotations(TPDFContentRun& run, int pass) override;

 private:
  // The clip the page started with, taken in pass 1 and given to every
  // annotation of both passes: whatever clip the content left behind does
  // not cut into the annotations drawn after it. Kept only between the two
  // passes of one page run.
  const TPDFContentRun* FPageRun = nullptr;
  const TPDFGenericCanvas* FPageSurface = nullptr;
  int32_t FPageClip = 0;
};

}  // namespace quarvel::render
