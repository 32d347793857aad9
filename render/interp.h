// TPDFContentRun: one run of the content stream interpreter. It reads the
// content's tokens, keeps the operand stack and the graphics state,
// transforms every coordinate to device pixels and turns the operators
// into calls on the drawing surface.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "render/interp_state.h"
#include "render/interp_tokens.h"
#include "render/renderer_core.h"

namespace quarvel::render {

// A pattern as a brush source: its pattern space is based on base.
std::optional<TPDFPatternPaint> PatternPaint(TKexPattern* pattern, const draw::Matrix& base);

class TPDFContentRun {
 public:
  TPDFContentRun(TPDFRendererCore& core, TPDFGenericCanvas& surface, const TPDFRunSource& source);
  TPDFContentRun(const TPDFContentRun&) = delete;
  TPDFContentRun& operator=(const TPDFContentRun&) = delete;

  // Runs the whole content; an exception ends the run and leaves its text
  // in the renderer's error text.
  void Execute();

  TPDFRendererCore& Core() { return FCore; }
  TPDFGenericCanvas& Surface() { return FSurface; }
  TPDFGraphicsState& State() { return FState; }
  pdf::TPDFDictionary* Resources() const { return FResources; }
  bool Visible() const { return FVisible; }
  bool IsPage() const { return FSource.Page != nullptr; }
  // The page dictionary of a page's run; nullptr for other runs.
  pdf::TPDFDictionary* Page() const { return FSource.Page; }
  int StateDepth() const { return static_cast<int>(FStates.size()); }
  // The operand stack, bottom first.
  const std::vector<pdf::TBytesView>& Operands() const { return FOperands; }
  const std::string& Content() const { return FContent; }

  // Operand access: an empty stack gives 0 or the empty string.
  double PopNumber();
  // Six numbers a b c d e f, popped from the end.
  draw::Matrix PopMatrix();
  pdf::TBytesView PopString();
  void Push(pdf::TBytesView operand);
  // Hands the paint state a text rendering mode needs to the surface: the
  // stroke state for the stroking modes, the fill state for the filling
  // ones.
  void PrepareTextPaint(int32_t mode);
  // Hands the surface what an image is painted with: the fill alpha, the
  // blend mode and the soft mask.
  void PrepareImagePaint();

 private:
  enum TOp : uint8_t {
    opq, opQ, opcm, opw, opJ, opj, opM, opd, opri, opgs,
    opm, opl, opc, opv, opy, oph, opre,
    opS, ops, opf, opfStar, opB, opBStar, opb, opbStar, opn, opW, opWStar,
    opCS, opcs, opG, opg, opRG, oprg, opK, opk, opSC, opSCN, opsc, opscn,
    opBT, opET, opTc, opTw, opTz, opTL, opTf, opTr, opTs, opTd, opTD, opTm, opTStar,
    opTj, opTJ, opQuote, opDoubleQuote, opd1, opDo, opBI, opsh, opBMC, opBDC, opEMC,
  };


  void LoadContent();
  void LoadResources();
  void Loop();
  void Dispatch(TOp op);
  static bool Lookup(pdf::TBytesView token, TOp& op);
  void ReadArray();
  void ReportProgress(size_t position);

  // Graphics state.
  void SaveState();
  void RestoreState();
  void ConcatMatrix();
  void SetDash();
  void SetExtGState();
  pdf::TPDFDictionary* ResourceDict(pdf::TBytesView category) const;

  // Paths and painting.
  draw::Point Device(double x, double y) const { return FCore.CanvasMat().Map({x, y}); }
  void EnsurePath();
  // Room for segments more in the path under construction
  // (limits::kMaxPathSegments); without it the operator is skipped.
  bool PathRoom(int64_t segments);
  // The object number of the content being run, -1 when it has none.
  int32_t SourceObjNum() const;
  // Reports clip paths the surface left out since the last look.
  void NoteRefusedClips();
  void MoveTo();
  void LineTo();
  void CurveTo(char kind);
  void Rectangle();
  void SendStrokeState();
  void SendFillState(TPDFFillMode mode);
  // The blend mode and the soft mask (made when first needed).
  void SendCompositing();
  // The soft mask's coverage for the surface, when the state has one.
  std::optional<TPDFSoftMask> CurrentSoftMask();
  // Sets the state's soft mask from an SMask entry (a dictionary or None).
  void SetSoftMask(pdf::TPDFObject* mask);
  void Paint(bool close, bool fill, bool stroke, TPDFFillMode mode);
  void EndPathNoPaint();
  void SetClip(TPDFFillMode mode);

  // Colour.
  void SetColorSpace(bool stroke);
  void SetDeviceColor(bool stroke, TPDFColorFamily family);
  void SetColorN(bool stroke);
  // Sets the colour from the operands in the state's space; a pattern
  // space takes the pattern's name.
  void ApplyColor(bool stroke, pdf::TBytesView patternName);
  // Pops the operands of a colour in the space; false for spaces that name
  // no colour (the operands then stay).
  bool ComputeColor(const TPDFColorSpaceHandle& space, bool stroke, TColorRef& color);
  void SetPatternColor(bool stroke, const TPDFColorSpaceHandle& space, pdf::TBytesView name);

  // Text state and showing.
  void TextOperator(TOp op);
  void NextLine();
  void Show(std::span<const pdf::TBytesView> operands);

  // Optional content, XObjects, shadings, inline images.
  void BeginMarkedContent(bool withProperties);
  void EndMarkedContent();
  bool MembershipVisible(pdf::TPDFDictionary* ocmd) const;
  void PaintXObject();
  void RunForm(pdf::TPDFStream* form, pdf::TPDFIndRef* ref);
  // For a form that is a transparency group: opens the group on the
  // surface, with the state's blend mode, fill alpha and soft mask, and
  // resets those in the state for the group's content. Nothing for other
  // forms.
  std::optional<TPDFGroupParams> BeginTransparencyGroup(pdf::TPDFDictionary* form);
  // Clips to a form's box (x1 y1 x2 y2, user space).
  void ClipToFormBox(const std::vector<double>& box);
  void PaintShading();
  void InlineImage();
  // Components of the colour-space resource an inline image names, 0 when
  // unknown.
  int InlineSpaceComponents(pdf::TBytesView name) const;

  TPDFRendererCore& FCore;
  TPDFGenericCanvas& FSurface;
  TPDFRunSource FSource;
  std::string FContent;
  pdf::TPDFDictionary* FResources = nullptr;
  TPDFContentTokenizer FTokens;
  // The matrix the run started from: pattern space is based on it.
  draw::Matrix FBaseMatrix;

  std::vector<pdf::TBytesView> FOperands;
  size_t FArrayCount = 0;
  TPDFGraphicsState FState;
  std::vector<TPDFGraphicsState> FStates;
  int FIgnoredSaves = 0;  // q beyond the depth limit
  bool FPathBegun = false;
  int64_t FPathSegments = 0;  // segments of the path under construction
  uint64_t FRefusedClips = 0;  // the surface's count at the last look
  bool FVisible = true;
  std::vector<bool> FVisibleStack;
  size_t FIgnoredMarks = 0;  // BMC/BDC beyond the depth limit
  bool FInText = false;  // between BT and ET
  bool FD1 = false;
  // Where inline image dictionaries are parsed; made at the first BI.
  std::unique_ptr<pdf::TPDFStructure> FInlineScratch;
  int32_t FLastProgress = -1;
};

}  // namespace quarvel::render
