/*
 * Holds one numbered object and parses it on first use. GetObj drives the work: the object is read
 * at its file position or out of an object stream, then decrypted once the document has settled
 * its encryption. Values are made by the document's TPDFStructure, while the holder keeps a
 * pointer and flags for what has been done. An object that cannot be read becomes a null object
 * and is not tried again. Frame turns a number and a value back into file text.
 */
#include "pdf/document/ind_obj.h"

#include <algorithm>

#include "pdf/document/document.h"
#include "pdf/document/object_locate.h"
#include "pdf/document/object_stream.h"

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
  const auto size = static_cast<int64_t>(FParent.SourceView().size());
  // The end is the next known offset plus some slack, capped at the file size. A length of zero or
  // less means up to the end of the file.
  auto spanEnd = [size](const TPDFObjPlace& place) {
    return place.Length > 0 ? std::min(size, place.Position + place.Length + kHeaderSlack) : size;
  };
  if (TPDFObject* obj = ParseAt(FPlace.Position, spanEnd(FPlace))) return obj;
  // The recorded offset is wrong: where a scan of the file found the object.
  const std::optional<TPDFObjPlace> found = FParent.RawPlace(FObjNum);
  // The scan found the same position, where parsing has just failed.
  if (!found || found->Position == FPlace.Position) return nullptr;
  FPlace = *found;
  TPDFObject* obj = ParseAt(FPlace.Position, spanEnd(FPlace));
  if (obj != nullptr) FParent.Diagnostics().Warn(diag::TWarningKind::wkObjectMoved, FObjNum, FPlace.Position);
  return obj;
}

TPDFObject* TPDFIndObj::ParseAt(int64_t position, int64_t end) {
  const TBytesView source = FParent.SourceView();
  // Only the end is cut; the span starts at offset 0, so positions within it remain file
  // positions.
  const TBytesView span = source.substr(0, static_cast<size_t>(std::max<int64_t>(end, 0)));
  const std::optional<size_t> body = FindObjHeader(span, position, FObjNum, FGenNum);
  if (!body) return nullptr;
  TPDFStructure& s = FParent.Structure();
  size_t length = 0;
  TPDFObject* obj = s.DecodeWithLength(span, length, *body);
  auto* dict = PDFCast<TPDFDictionary>(obj);
  if (dict == nullptr) return obj;
  const std::optional<size_t> dataStart = FindStreamData(span, *body + length);
  if (!dataStart) return obj;

  std::optional<double> declared;
  TPDFObject* lengthValue = dict->FindValueByKeyName("Length");
  // Length may be an indirect object, which is parsed now while this holder is still busy.
  if (const auto* ref = PDFCast<TPDFIndRef>(lengthValue)) lengthValue = FParent.Resolve(ref->ObjNum(), ref->GenNum());
  if (const auto* number = PDFCast<TPDFNumeric>(lengthValue)) declared = number->AsDouble();
  // The data may run past the span when the next recorded offset is wrong.
  std::optional<size_t> dataLength = StreamDataLength(span, *dataStart, declared);
  // The whole source is tried only after the span has failed.
  if (!dataLength && span.size() < source.size()) dataLength = StreamDataLength(source, *dataStart, declared);
  if (!dataLength) return obj;
  if (!declared || *declared != static_cast<double>(*dataLength)) {
    FParent.Diagnostics().Warn(diag::TWarningKind::wkStreamLengthFixed, FObjNum, static_cast<int64_t>(*dataStart));
  }

  // Taken from source, not span, because the length may have been found beyond the span's end.
  TPDFStream* stream = s.NewStreamWithDict(TBytes(source.substr(*dataStart, *dataLength)), dict);
  TPDFNumeric* realLength = s.NewNumeric(static_cast<double>(*dataLength));
  dict->Add("Length", realLength);
  // Correcting Length while reading is not an edit, so the flags are cleared after the Add.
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
