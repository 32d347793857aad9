// TPDFContentRun: text state operators and the hand-over of text showing
// to the font service.
#include <algorithm>
#include <cmath>

#include "render/interp.h"

namespace quarvel::render {

using namespace quarvel::pdf;

// Applies the text operators to FState and passes strings to the font service, which receives the
// run itself. TLM holds the start of the line and TM the current position, and operators that
// place a line set both to the same matrix. Moves are multiplied on the left, so offsets are
// measured in the line's own space.
void TPDFContentRun::NextLine() {
  FState.TLM = draw::Multiply(draw::Matrix{1, 0, 0, 1, 0, -FState.TextLeading}, FState.TLM);
  FState.TM = FState.TLM;
}

void TPDFContentRun::PrepareTextPaint(int32_t mode) {
  // Modes 0, 1 and 2 fill, stroke or do both, and 4 to 6 repeat this with clipping added. Modes 3
  // and 7 paint nothing and send nothing.
  if (mode == 1 || mode == 2 || mode == 5 || mode == 6) SendStrokeState();
  if (mode == 0 || mode == 2 || mode == 4 || mode == 6) SendFillState(pfWinding);
}

void TPDFContentRun::Show(std::span<const TBytesView> operands) {
  FCore.Fonts().ShowText(*this, operands);
  // Keeps this array's length from being used for a later operator.
  FArrayCount = 0;
}

void TPDFContentRun::TextOperator(TOp op) {
  switch (op) {
    case opTc: FState.CharSpacing = PopNumber(); break;
    case opTw: FState.WordSpacing = PopNumber(); break;
    case opTz: FState.TextScaling = PopNumber(); break;
    case opTL: FState.TextLeading = PopNumber(); break;
    case opTs: FState.TextRise = PopNumber(); break;
    case opTr:
      FState.TextRenderingMode = static_cast<int32_t>(std::clamp(std::nearbyint(PopNumber()), -1e9, 1e9));
      break;
    case opTf:
      FState.TextSize = PopNumber();
      FState.TextFont = FCore.ResolveFont(FResources, PopString());
      // Selected last, because the service is handed the run and the new size and font must
      // already be in it.
      FCore.Fonts().SelectFont(*this);
      break;
    case opTd:
    case opTD: {
      const double ty = PopNumber();
      const double tx = PopNumber();
      FState.TLM = draw::Multiply(draw::Matrix{1, 0, 0, 1, tx, ty}, FState.TLM);
      FState.TM = FState.TLM;
      // A ty of -12 gives a leading of 12, so a following T* moves down by the same step.
      if (op == opTD) FState.TextLeading = -ty;
      break;
    }
    case opTm: {
      FState.TM = FState.TLM = PopMatrix();
      break;
    }
    case opTStar: NextLine(); break;
    // Showing leaves its operands on the stack.
    case opTj:
      if (!FOperands.empty()) Show(std::span<const TBytesView>(&FOperands.back(), 1));
      break;
    case opTJ: {
      const size_t count = std::min(FArrayCount, FOperands.size());
      // With five operands and an array count of 3, the view starts at index 2.
      if (count > 0) Show(std::span<const TBytesView>(FOperands.data() + (FOperands.size() - count), count));
      break;
    }
    case opQuote:
      NextLine();
      if (!FOperands.empty()) Show(std::span<const TBytesView>(&FOperands.back(), 1));
      break;
    case opDoubleQuote: {
      NextLine();
      const TBytesView text = PopString();
      FState.CharSpacing = PopNumber();
      FState.WordSpacing = PopNumber();
      // The spacings lie below the string, so it is popped first and then put back for Show, which
      // takes a view of the stack.
      Push(text);
      Show(std::span<const TBytesView>(&FOperands.back(), 1));
      break;
    }
    default: break;
  }
}

}  // namespace quarvel::render
