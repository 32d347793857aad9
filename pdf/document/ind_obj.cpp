#include "pdf/document/ind_obj.h"

#include <algorithm>
#include <cmath>

#include "pdf/document/document.h"
#include "pdf/document/object_locate.h"
#include "pdf/document/object_stream.h"
#include "pdf/syntax/byte_source.h"

namespace quarvel::pdf {
namespace {

// Sets a flag for the lifetime of the guard, also when an exception passes.
class TBusyGuard {
 public:
  explicit TBusyGuard(bool& flag) : FFlag(flag) { FFlag = true; }
  ~TBusyGuard() { FFlag = false; }
  TBusyGuard(const TBusyGuard&) = delete;
  TBusyGuard& operator=(const TBusyGuard&) = delete;

 private:
  bool& FFlag;
};

void AppendInt(TBytes& out, int64_t v) { out += std::to_string(v); }

// How far the text of a stream whose data starts at dataAt must reach for
// StreamDataLength to see what it would see in the whole source: past the
// declared length and the "endstream" that may follow it, or to the first
// "endstream" after the data's start.
int64_t StreamTextEnd(TPDFSource& source, int64_t dataAt, std::optional<double> declared) {
  // An end of line, up to 50 white bytes and "endstream" after the data.
  constexpr int64_t kAfterData = 2 + 50 + 9;
  const int64_t size = source.Size();
  int64_t end = dataAt;
  if (declared && std::isfinite(*declared) && *declared >= 0 && *declared <= double(size - dataAt)) {
    end = std::min(size, dataAt + static_cast<int64_t>(std::nearbyint(*declared)) + kAfterData);
  }
  TByteSource search(source);
  const int64_t keyword = search.FindForward("endstream", dataAt, size);
  if (keyword >= 0) end = std::max(end, std::min(size, keyword + 9));
  return end;
}

}  // namespace

TPDFIndObj::TPDFIndObj(TPDFDocument& parent, int32_t objNum, int32_t genNum, const TPDFObjPlace& place)
    : FParent(parent), FObjNum(objNum), FGenNum(genNum), FPlace(place) {}

// For a value made in memory: there is nothing to parse or decrypt, so both flags start true.
TPDFIndObj::TPDFIndObj(TPDFDocument& parent, int32_t objNum, int32_t genNum, TPDFObject* obj)
    : FParent(parent), FObjNum(objNum), FGenNum(genNum), FObj(obj), FDecoded(true), FDecrypted(true) {}

TPDFObject* TPDFIndObj::GetObj() {
  // The object is being parsed or decrypted further up the call chain. A stream whose Length
  // refers to itself gets null here instead of endless recursion.
  if (FBusy) return nullptr;
  if (!FDecoded) {
    // A member needs its object stream decrypted before it can be read.
    if (FPlace.Compact && !FParent.CryptDecided()) return nullptr;
    TBusyGuard busy(FBusy);
    Parse();
  }
  if (!FDecrypted && FParent.CryptDecided()) {
    // Set before the call, so that a decryption that throws is not run again over data already
    // partly changed.
    FDecrypted = true;
    TBusyGuard busy(FBusy);
    FParent.DecryptHolderObject(FObjNum, FGenNum, FObj);
  }
  return FObj;
}

void TPDFIndObj::SetObj(TPDFObject* obj) {
  FObj = obj;
  FDecoded = true;
  FDecrypted = true;
  FDecodeError = false;
  if (obj != nullptr) obj->Own(FObjNum, FGenNum);
}

void TPDFIndObj::Parse() {
  diag::TDiagnostics& diagnostics = FParent.Diagnostics();
  TPDFObject* obj = nullptr;
  {
    // Parser positions are file positions for objects in place; those of
    // object stream members are not.
    const diag::TDiagnostics::TScope scope(&diagnostics, FObjNum, FPlace.Compact ? -1 : 0);
    obj = FPlace.Compact ? ParseMember() : ParseInPlace();
  }
  if (FPlace.Compact) FDecrypted = true;  // its object stream was decrypted as a whole
  if (obj == nullptr) {
    diagnostics.Warn(diag::TWarningKind::wkObjectUnreadable, FObjNum, FPlace.Compact ? -1 : FPlace.Position);
    obj = FParent.Structure().NewNull();
    obj->SetChanged(false);
    FDecodeError = true;
  }
  obj->Own(FObjNum, FGenNum);
  FObj = obj;
  FDecoded = true;
}

TPDFObject* TPDFIndObj::ParseInPlace() {
  const int64_t size = FParent.SourceData().Size();
  auto spanEnd = [size](const TPDFObjPlace& place) {
    return place.Length > 0 ? std::min(size, place.Position + place.Length + kHeaderSlack) : size;
  };
  if (TPDFObject* obj = ParseAt(FPlace.Position, spanEnd(FPlace))) return obj;
  // The recorded offset is wrong: where a scan of the file found the object.
  const std::optional<TPDFObjPlace> found = FParent.RawPlace(FObjNum);
  if (!found || found->Position == FPlace.Position) return nullptr;
  FPlace = *found;
  TPDFObject* obj = ParseAt(FPlace.Position, spanEnd(FPlace));
  if (obj != nullptr) FParent.Diagnostics().Warn(diag::TWarningKind::wkObjectMoved, FObjNum, FPlace.Position);
  return obj;
}

TPDFObject* TPDFIndObj::ParseAt(int64_t position, int64_t end) {
  TPDFSource& source = FParent.SourceData();
  // The object's text read from the source: from the earliest place its
  // header may start (and the byte before, which must not be a digit) to
  // end. Positions in the text are offsets from the window's start.
  const int64_t windowStart = std::clamp<int64_t>(position - kHeaderSlack - 1, 0, source.Size());
  TBytes window = source.Copy(windowStart, end - windowStart);
  TBytesView span = window;
  const std::optional<size_t> body = FindObjHeader(span, position - windowStart, FObjNum, FGenNum);
  if (!body) return nullptr;
  TPDFStructure& s = FParent.Structure();
  size_t length = 0;
  TPDFObject* obj = nullptr;
  {
    const diag::TDiagnostics::TScope scope(&FParent.Diagnostics(), FObjNum, windowStart);
    obj = s.DecodeWithLength(span, length, *body);
  }
  auto* dict = PDFCast<TPDFDictionary>(obj);
  if (dict == nullptr) return obj;
  const std::optional<size_t> dataStart = FindStreamData(span, *body + length);
  if (!dataStart) return obj;

  std::optional<double> declared;
  TPDFObject* lengthValue = dict->FindValueByKeyName("Length");
  if (const auto* ref = PDFCast<TPDFIndRef>(lengthValue)) lengthValue = FParent.Resolve(ref->ObjNum(), ref->GenNum());
  if (const auto* number = PDFCast<TPDFNumeric>(lengthValue)) declared = number->AsDouble();
  // The data may run past the span when the next recorded offset is wrong:
  // then the text is read on to where the data can end.
  std::optional<size_t> dataLength = StreamDataLength(span, *dataStart, declared);
  const int64_t spanEndAt = windowStart + static_cast<int64_t>(span.size());
  if (!dataLength && spanEndAt < source.Size()) {
    const int64_t dataAt = windowStart + static_cast<int64_t>(*dataStart);
    const int64_t longer = StreamTextEnd(source, dataAt, declared);
    if (longer > spanEndAt) {
      window = source.Copy(windowStart, longer - windowStart);
      span = window;
      dataLength = StreamDataLength(span, *dataStart, declared);
    }
  }
  if (!dataLength) return obj;
  const int64_t dataAt = windowStart + static_cast<int64_t>(*dataStart);
  if (!declared || *declared != static_cast<double>(*dataLength)) {
    FParent.Diagnostics().Warn(diag::TWarningKind::wkStreamLengthFixed, FObjNum, dataAt);
  }

  // The window becomes the data: a large stream is not held twice.
  window.resize(*dataStart + *dataLength);
  window.erase(0, *dataStart);
  if (window.capacity() > 2 * window.size() + 4096) window.shrink_to_fit();  // text well past the data
  TPDFStream* stream = s.NewStreamWithDict(std::move(window), dict);
  stream->SetSourceLink(dataAt, static_cast<int64_t>(*dataLength));
  FParent.NoteStreamRead(FObjNum);
  TPDFNumeric* realLength = s.NewNumeric(static_cast<double>(*dataLength));
  dict->Add("Length", realLength);
  realLength->SetChanged(false);
  dict->SetChanged(false);
  stream->SetChanged(false);
  return stream;
}

TPDFObject* TPDFIndObj::ParseMember() {
  const TPDFObjectStream* container = FParent.ObjectStreamAt(FPlace.ObjStrNum);
  if (container == nullptr) return nullptr;
  bool moved = false;
  const std::optional<TBytesView> bytes = container->Member(FObjNum, FPlace.ObjStrIndex, &moved);
  if (!bytes) return nullptr;
  if (moved) FParent.Diagnostics().Warn(diag::TWarningKind::wkObjectMoved, FObjNum, -1);
  size_t length = 0;
  return FParent.Structure().DecodeWithLength(*bytes, length, 0);
}

TBytes TPDFIndObj::Output() { return Frame(FObjNum, FGenNum, GetObj()); }

TBytes TPDFIndObj::Frame(int32_t objNum, int32_t genNum, const TPDFObject* obj) {
  TBytes out;
  AppendInt(out, objNum);
  out += ' ';
  AppendInt(out, genNum);
  out += " obj\n";
  if (obj != nullptr) {
    obj->AppendOutput(out);
  } else {
    out += "null";
  }
  // Output that already ends in a newline gets no second one, and "endobj" still starts its own
  // line.
  if (out.back() != '\n') out += '\n';
  out += "endobj\n";
  return out;
}

}  // namespace quarvel::pdf
