// TPDFRenderHooks: where text, images and annotations join the content
// interpreter. Each hook does nothing by default; the renderer calls them
// at the points below with the run that reached them.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "base/bytes.h"

namespace quarvel::pdf {
class TPDFIndRef;
class TPDFStream;
}  // namespace quarvel::pdf

namespace quarvel::render {

class TPDFContentRun;

// An inline image as the content holds it: the dictionary entries between
// BI and ID (keys without "/", abbreviations as written; values as their
// PDF text) and the data between ID and EI.
struct TPDFInlineImageData {
  std::vector<std::pair<pdf::TBytes, pdf::TBytesView>> Entries;
  pdf::TBytesView Data;

  // The value of the first entry named by either key, or empty.
  pdf::TBytesView Find(pdf::TBytesView key, pdf::TBytesView abbreviation = {}) const;
};

class TPDFRenderHooks {
 public:
  virtual ~TPDFRenderHooks() = default;

  // Makes the state's TextFont current (Tf, and Q restoring a state).
  virtual void SelectFont(TPDFContentRun& /*run*/) {}
  // Shows text: one string operand for Tj, ' and ", the counted array
  // elements for TJ. Called also while content is hidden by optional
  // content (the run tells Visible()), so that text positions advance.
  virtual void ShowText(TPDFContentRun& /*run*/, std::span<const pdf::TBytesView> /*operands*/) {}
  // An image XObject, visible, with the reference it was reached through
  // (nullptr for a direct stream).
  virtual void DrawImageXObject(TPDFContentRun& /*run*/, pdf::TPDFStream* /*image*/, pdf::TPDFIndRef* /*ref*/) {}
  // An inline image, visible.
  virtual void DrawInlineImage(TPDFContentRun& /*run*/, const TPDFInlineImageData& /*image*/) {}
  // The annotation passes of a page: pass 1 before its content, pass 2
  // after it (only when the content left no error text).
  virtual void DrawAnnotations(TPDFContentRun& /*run*/, int /*pass*/) {}
  // Progress of a page run in percent, when the settings name a window.
  virtual void Progress(intptr_t /*window*/, int32_t /*message*/, int32_t /*data*/, int32_t /*value*/) {}
};

}  // namespace quarvel::render
