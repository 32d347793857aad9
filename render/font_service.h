// TPDFFontService: where text joins the content interpreter. The
// interpreter has it make the state's font current and show text; the
// renderer owns one, the default below unless another is installed (a
// test's, or a text engine's).
#pragma once

#include <memory>
#include <span>

#include "base/bytes.h"
#include "render/font_resource.h"

namespace quarvel::render {

class TPDFContentRun;

class TPDFFontService {
 public:
  virtual ~TPDFFontService() = default;

  // The service's font for a font dictionary, reached through ref (nullptr
  // for a direct dictionary); nullptr when it has none. The renderer asks
  // once per dictionary and page and keeps the result with the resource
  // the graphics state's TextFont points at.
  virtual std::unique_ptr<TPDFFont> LoadFont(pdf::TPDFDictionary* dict, pdf::TPDFIndRef* ref) = 0;
  // Makes the state's font current (Tf, and Q restoring a state).
  virtual void SelectFont(TPDFContentRun& run) = 0;
  // Shows text: one string operand for Tj, ' and ", the counted array
  // elements for TJ. Called also while content is hidden by optional
  // content (the run tells Visible()), so that text positions advance.
  virtual void ShowText(TPDFContentRun& run, std::span<const pdf::TBytesView> operands) = 0;
};

// The default: glyphs are not drawn yet, so text leaves the page as it is.
class TPDFBasicFontService final : public TPDFFontService {
 public:
  std::unique_ptr<TPDFFont> LoadFont(pdf::TPDFDictionary* /*dict*/, pdf::TPDFIndRef* /*ref*/) override {
    return nullptr;
  }
  void SelectFont(TPDFContentRun& /*run*/) override {}
  void ShowText(TPDFContentRun& /*run*/, std::span<const pdf::TBytesView> /*operands*/) override {}
};

}  // namespace quarvel::render
