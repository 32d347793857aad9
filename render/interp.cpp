// TPDFContentRun: starting and ending a run, the token loop and the
// operator table.
#include "render/interp.h"

#include <algorithm>
#include <unordered_map>

#include "base/limits.h"

namespace quarvel::render {

using namespace quarvel::pdf;

// Matches the token exactly and by case. False means the token is no operator, which the token
// loop takes as an operand; op is then left unset.
bool TPDFContentRun::Lookup(TBytesView token, TOp& op) {
  // Built once, on the first call, and shared by all runs. F and f map to the same operator.
  static const std::unordered_map<TBytesView, TOp> kOperators = {
      {"q", opq},     {"Q", opQ},       {"cm", opcm},   {"w", opw},     {"J", opJ},     {"j", opj},
      {"M", opM},     {"d", opd},       {"ri", opri},   {"gs", opgs},   {"m", opm},     {"l", opl},
      {"c", opc},     {"v", opv},       {"y", opy},     {"h", oph},     {"re", opre},   {"S", opS},
      {"s", ops},     {"f", opf},       {"F", opf},     {"f*", opfStar}, {"B", opB},    {"B*", opBStar},
      {"b", opb},     {"b*", opbStar},  {"n", opn},     {"W", opW},     {"W*", opWStar}, {"CS", opCS},
      {"cs", opcs},   {"G", opG},       {"g", opg},     {"RG", opRG},   {"rg", oprg},   {"K", opK},
      {"k", opk},     {"SC", opSC},     {"SCN", opSCN}, {"sc", opsc},   {"scn", opscn}, {"BT", opBT},
      {"ET", opET},   {"Tc", opTc},     {"Tw", opTw},   {"Tz", opTz},   {"TL", opTL},   {"Tf", opTf},
      {"Tr", opTr},   {"Ts", opTs},     {"Td", opTd},   {"TD", opTD},   {"Tm", opTm},   {"T*", opTStar},
      {"Tj", opTj},   {"TJ", opTJ},     {"'", opQuote}, {"\"", opDoubleQuote}, {"d1", opd1}, {"Do", opDo},
      {"BI", opBI},   {"sh", opsh},     {"BMC", opBMC}, {"BDC", opBDC}, {"EMC", opEMC},
  };
  const auto found = kOperators.find(token);
  if (found == kOperators.end()) return false;
  op = found->second;
  return true;
}

// A state handed over by the core is taken whole, its CTM included; otherwise the CTM starts as
// the canvas matrix. The tokenizer starts on an empty view because there is no content until
// Execute loads it.
TPDFContentRun::TPDFContentRun(TPDFRendererCore& core, TPDFGenericCanvas& surface, const TPDFRunSource& source)
    : FCore(core), FSurface(surface), FSource(source), FTokens(TBytesView{}) {
  if (std::optional<TPDFGraphicsState> initial = FCore.TakeInitialState()) {
    FState = std::move(*initial);
  } else {
    FState.CTM = FCore.CanvasMat();
  }
  // Reset in both cases, so text matrices in a handed-over state do not carry into this run.
  FState.TM = draw::Matrix{};
  FState.TLM = draw::Matrix{};
  FBaseMatrix = FCore.CanvasMat();
  FOperands.reserve(100);
}

// Works in separately guarded stages: the content itself, closing an open text object, restoring a
// saved state, then the second annotation pass. An exception ends only its own stage, so the later
// ones still leave the surface in order.
void TPDFContentRun::Execute() {
  size_t position = 0;
  // Captures position by reference, so the recorded error names the last token read, counted from
  // 1; 0 means the failure came before any token. Only exceptions derived from std::exception are
  // caught.
  const auto guarded = [&](auto&& step) {
    try {
      step();
    } catch (const std::exception& e) {
      FCore.RecordError(std::string("Rendering exception: ") + e.what() + "\r\nToken position " +
                        std::to_string(position));
      return false;
    }
    return true;
  };
  guarded([&] {
    LoadResources();
    if (IsPage()) FCore.Annotations().DrawAnnotations(*this, 1);
    LoadContent();
    // Has to follow LoadContent, since the tokenizer is made over the filled FContent.
    FTokens = TPDFContentTokenizer(FContent);
    FSurface.SetCurrentXForm(FCore.CanvasMat());
    // Leaves only this lambda: the cleanup below and the second annotation pass still run.
    if (FCore.Settings().RenderFormFieldsOnly && !FCore.DrawingAnnotation()) return;
    TBytesView token;
    while (FTokens.Next(token)) {
      position = FTokens.TokenStart() + 1;
      if (FCore.Settings().ProgressWindow != 0) ReportProgress(FTokens.TokenStart());
      TOp op;
      if (token == "[") {
        ReadArray();
      } else if (Lookup(token, op)) {
        Dispatch(op);
      } else {
        Push(token);
      }
    }
  });
  // A text object left open ends with the content.
  if (FInText) {
    // Cleared before the call, so the flag is down even if EndText throws.
    FInText = false;
    guarded([&] { FSurface.EndText(); });
  }
  if (!FStates.empty()) {
    FIgnoredSaves = 0;
    guarded([&] { RestoreState(); });
  }
  // Annotations and form fields are drawn even when the content failed: one
  // bad operator must not hide a filled form's fields.
  if (IsPage()) guarded([&] { FCore.Annotations().DrawAnnotations(*this, 2); });
}

void TPDFContentRun::ReportProgress(size_t position) {
  const size_t length = FContent.size();
  int32_t percent = 100;
  // The bound keeps position * 100 within a signed 32-bit value: 21474836 * 100 is 2147483600.
  // Beyond it, or at the end of the content, the percentage stays 100, which also avoids dividing
  // by a zero length.
  if (position < length && position <= 21474836) percent = static_cast<int32_t>(position * 100 / length);
  // Reports only growth. FLastProgress starts at -1, so 0 percent is reported once too.
  if (percent <= FLastProgress) return;
  FLastProgress = percent;
  const TGDIPlusSettings& s = FCore.Settings();
  // The percentage is sent offset by 2000: token start 500 in 2000 bytes gives 25 and is sent as
  // 2025.
  FCore.Progress().Progress(s.ProgressWindow, s.ProgressMessage, s.ProgressData, percent + 2000);
}

void TPDFContentRun::LoadResources() {
  const TPDFObjectAccess& access = FCore.Access();
  FResources = nullptr;
  if (FSource.Page != nullptr) {
    // Resources through the page's inheritance chain.
    TPDFDictionary* node = FSource.Page;
    // The nearest node with a Resources entry wins and ends the walk, even when its value is not a
    // dictionary and FResources becomes nullptr. The depth limit ends a Parent chain that loops.
    for (int depth = 0; node != nullptr && depth <= limits::kMaxPageTreeDepth; ++depth) {
      if (node->FindValueByKeyName("Resources") != nullptr) {
        FResources = PDFCast<TPDFDictionary>(access.Entry(node, "Resources"));
        return;
      }
      node = PDFCast<TPDFDictionary>(access.Entry(node, "Parent"));
    }
    return;
  }
  TPDFDictionary* owner = FSource.Stream != nullptr ? FSource.Stream->GetDictionary() : FSource.Dict;
  if (owner != nullptr && owner->FindValueByKeyName("Resources") != nullptr) {
    FResources = PDFCast<TPDFDictionary>(access.Entry(owner, "Resources"));
    return;
  }
  // A stream without its own Resources borrows the parent's only when it has no Type or its Type
  // is XObject; with another Type it runs with none.
  if (FSource.Stream != nullptr) {
    const TBytes type = access.Name(access.Entry(owner, "Type"));
    if (owner->FindValueByKeyName("Type") == nullptr || type == "XObject") FResources = FCore.ParentResources();
    return;
  }
  FResources = FCore.ParentResources();
}

// Fills FContent from the first source present: ready text, then the page's Contents, then a
// single stream. The text is cut at kMaxContentBytes.
void TPDFContentRun::LoadContent() {
  const TPDFObjectAccess& access = FCore.Access();
  FContent.clear();
  if (FSource.Text != nullptr) {
    FContent.assign(*FSource.Text, 0, std::min(FSource.Text->size(), limits::kMaxContentBytes));
    return;
  }
  std::vector<TPDFStream*> streams;
  if (FSource.Page != nullptr) {
    TPDFObject* contents = access.Entry(FSource.Page, "Contents");
    if (auto* stream = PDFCast<TPDFStream>(contents)) {
      streams.push_back(stream);
    } else if (auto* array = PDFCast<TPDFArray>(contents)) {
      for (TPDFObject* item : array->Items()) {
        if (auto* part = PDFCast<TPDFStream>(access.Resolve(item))) streams.push_back(part);
      }
    }
  } else if (FSource.Stream != nullptr) {
    streams.push_back(FSource.Stream);
  }
  // Every part decoded first, so that the text is made at its final size
  // once; a single part (the usual case) becomes the text as it is.
  std::vector<TBytes> parts;
  size_t total = 0;
  for (TPDFStream* stream : streams) {
    // Must come before the subtraction below. The added separator can carry total past the limit:
    // with 5 bytes left, a 20-byte part is cut to 5 and total ends one over, where limit minus
    // total would wrap.
    if (total >= limits::kMaxContentBytes) break;
    TBytes data = access.DecodeStream(stream);
    if (data.empty()) continue;
    data.resize(std::min(data.size(), limits::kMaxContentBytes - total));
    total += data.size() + 1;
    parts.push_back(std::move(data));
  }
  if (parts.size() == 1) {
    FContent = std::move(parts.front());
    return;
  }
  // Parts are separated by a space: a part ends at a token's end.
  FContent.reserve(total);
  for (TBytes& part : parts) {
    FContent += part;
    FContent += ' ';
    // Swapping with a temporary frees the part's buffer at once, so the parts and the joined text
    // are not all held in full together.
    TBytes().swap(part);
  }
}

// Operands are kept as text and turned into a number only here, when an operator takes them.
double TPDFContentRun::PopNumber() {
  if (FOperands.empty()) return 0;
  const double value = ReadContentNumber(FOperands.back());
  FOperands.pop_back();
  return value;
}

TBytesView TPDFContentRun::PopString() {
  if (FOperands.empty()) return {};
  const TBytesView value = FOperands.back();
  FOperands.pop_back();
  return value;
}

void TPDFContentRun::Push(TBytesView operand) {
  // Dispatch does not clear the stack, so unused operands pile up. At the limit the older half
  // goes, as operators pop from the end and need the newest.
  if (FOperands.size() >= limits::kMaxContentOperands) {
    FOperands.erase(FOperands.begin(), FOperands.begin() + static_cast<ptrdiff_t>(FOperands.size() / 2));
  }
  FOperands.push_back(operand);
}

// Puts the elements straight on the operand stack, without brackets, and leaves their number in
// FArrayCount until the next array. For [3 5] 0 d the stack ends as 3, 5, 0 with a count of 2. A
// missing ] ends the array with the content.
void TPDFContentRun::ReadArray() {
  size_t count = 0;
  TBytesView token;
  while (FTokens.Next(token) && token != "]") {
    Push(token);
    ++count;
  }
  FArrayCount = count;
}

TPDFDictionary* TPDFContentRun::ResourceDict(TBytesView category) const {
  if (FResources == nullptr) return nullptr;
  return TPDFObjectAccess::DictionaryOf(FCore.Access().Entry(FResources, category));
}

// Operands are popped by the individual operators, last one first.
void TPDFContentRun::Dispatch(TOp op) {
  switch (op) {
    case opq: SaveState(); break;
    case opQ: RestoreState(); break;
    case opcm: ConcatMatrix(); break;
    case opw: {
      const double width = PopNumber();
      // A missing operand also reads as 0 and so gives width 1.
      FState.LineWidth = width == 0 ? 1.0 : width;
      break;
    }
    // The clamp keeps the value inside int32_t, as casting an out-of-range double is undefined:
    // 3e9 becomes 1e9.
    case opJ: FState.LineCap = static_cast<int32_t>(std::clamp(std::nearbyint(PopNumber()), -1e9, 1e9)); break;
    case opj: FState.LineJoin = static_cast<int32_t>(std::clamp(std::nearbyint(PopNumber()), -1e9, 1e9)); break;
    case opM: FState.MiterLimit = PopNumber(); break;
    case opd: SetDash(); break;
    // The intent is not used, but its name must leave the stack.
    case opri: PopString(); break;
    case opgs: SetExtGState(); break;
    case opm: if (PathRoom(1)) MoveTo(); break;
    case opl: if (PathRoom(1)) LineTo(); break;
    case opc: if (PathRoom(1)) CurveTo('c'); break;
    case opv: if (PathRoom(1)) CurveTo('v'); break;
    case opy: if (PathRoom(1)) CurveTo('y'); break;
    case oph: if (PathRoom(1)) FSurface.ClosePath(); break;
    // A rectangle counts as five segments: a move, three lines and a close.
    case opre: if (PathRoom(5)) Rectangle(); break;
    case opS: Paint(false, false, true, pfWinding); break;
    case ops: Paint(true, false, true, pfWinding); break;
    case opf: Paint(false, true, false, pfWinding); break;
    case opfStar: Paint(false, true, false, pfAlternate); break;
    case opB: Paint(false, true, true, pfWinding); break;
    case opBStar: Paint(false, true, true, pfAlternate); break;
    case opb: Paint(true, true, true, pfWinding); break;
    case opbStar: Paint(true, true, true, pfAlternate); break;
    case opn: EndPathNoPaint(); break;
    case opW: SetClip(pfWinding); break;
    case opWStar: SetClip(pfAlternate); break;
    case opCS: SetColorSpace(true); break;
    case opcs: SetColorSpace(false); break;
    case opG: SetDeviceColor(true, cfDeviceGray); break;
    case opg: SetDeviceColor(false, cfDeviceGray); break;
    case opRG: SetDeviceColor(true, cfDeviceRGB); break;
    case oprg: SetDeviceColor(false, cfDeviceRGB); break;
    case opK: SetDeviceColor(true, cfDeviceCMYK); break;
    case opk: SetDeviceColor(false, cfDeviceCMYK); break;
    case opSC:
    case opSCN: SetColorN(true); break;
    case opsc:
    case opscn: SetColorN(false); break;
    case opBT:
      FState.TM = draw::Matrix{};
      FState.TLM = draw::Matrix{};
      // Text objects do not nest: a second BT only resets the matrices.
      if (!FInText) FSurface.BeginText();
      FInText = true;
      break;
    case opET:
      // An ET with no open text object does not reach the surface, which keeps BeginText and
      // EndText paired.
      if (FInText) FSurface.EndText();
      FInText = false;
      break;
    case opTc: case opTw: case opTz: case opTL: case opTf: case opTr: case opTs: case opTd: case opTD:
    case opTm: case opTStar: case opTj: case opTJ: case opQuote: case opDoubleQuote:
      TextOperator(op);
      break;
    case opd1: FD1 = true; break;
    case opDo: PaintXObject(); break;
    case opBI: InlineImage(); break;
    case opsh: PaintShading(); break;
    case opBMC: BeginMarkedContent(false); break;
    case opBDC: BeginMarkedContent(true); break;
    case opEMC: EndMarkedContent(); break;
  }
}

}  // namespace quarvel::render
