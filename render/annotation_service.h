// TPDFAnnotationService: the annotation passes of a page, which draw
// annotation and form field appearances under and over the page content.
// The renderer owns one: TPDFAnnotationRenderService unless another is
// installed.
#pragma once

namespace quarvel::render {

class TPDFContentRun;

class TPDFAnnotationService {
 public:
  virtual ~TPDFAnnotationService() = default;

  // Pass 1 runs before the page's content, pass 2 after it (also when the
  // content failed, so that one bad operator cannot hide a filled form's
  // fields). run is the page's run.
  virtual void DrawAnnotations(TPDFContentRun& run, int pass) = 0;
};

// A service that draws no annotations, for callers that want the page
// content alone.
class TPDFBasicAnnotationService final : public TPDFAnnotationService {
 public:
  void DrawAnnotations(TPDFContentRun& /*run*/, int /*pass*/) override {}
};

}  // namespace quarvel::render
