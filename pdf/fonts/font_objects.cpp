// Object access of the font analysis: resolution, readers and decoding.
#include "pdf/fonts/font_objects.h"

#include <cmath>

#include "base/limits.h"

#include "pdf/document/document.h"
#include "pdf/syntax/syntax.h"

namespace quarvel::pdf::fonts {

using namespace quarvel::pdf;

TFontObjects::TFontObjects(TPDFDocument& document) : FDocument(document) {}

TPDFObject* TFontObjects::Resolve(TPDFObject* obj) const {
  // An object that is not a reference comes back unchanged, so readers like NumberEntry can
  // resolve in Entry and again in Number without harm to a direct value.
  auto* ref = PDFCast<TPDFIndRef>(obj);
  if (ref == nullptr) return obj;
  return FDocument.Resolve(ref->ObjNum(), ref->GenNum());
}

TPDFObject* TFontObjects::Entry(const TPDFDictionary* dict, TBytesView key) const {
  return dict == nullptr ? nullptr : Resolve(dict->FindValueByKeyName(key));
}

TPDFDictionary* TFontObjects::DictEntry(const TPDFDictionary* dict, TBytesView key) const {
  // An entry of another type gives nullptr just as a missing one does, so callers cannot tell the
  // two apart.
  return PDFCast<TPDFDictionary>(Entry(dict, key));
}

TPDFArray* TFontObjects::ArrayEntry(const TPDFDictionary* dict, TBytesView key) const {
  return PDFCast<TPDFArray>(Entry(dict, key));
}

TPDFStream* TFontObjects::StreamEntry(const TPDFDictionary* dict, TBytesView key) const {
  return PDFCast<TPDFStream>(Entry(dict, key));
}

std::optional<double> TFontObjects::Number(TPDFObject* obj) const {
  const auto* number = PDFCast<TPDFNumeric>(Resolve(obj));
  // Infinity and NaN are dropped here because Integer relies on it: NaN would pass both of its
  // range comparisons and reach the cast.
  if (number == nullptr || !std::isfinite(number->AsDouble())) return std::nullopt;
  return number->AsDouble();
}

int32_t TFontObjects::Integer(TPDFObject* obj, int32_t fallback) const {
  const std::optional<double> value = Number(obj);
  if (!value) return fallback;
  const double rounded = std::nearbyint(*value);
  // The test follows rounding and precedes the cast, which is undefined outside the range. In the
  // default rounding mode ties go to even: 2.5 gives 2, and 2147483647.5 becomes 2147483648 and
  // returns the fallback.
  if (rounded < INT32_MIN || rounded > INT32_MAX) return fallback;
  return static_cast<int32_t>(rounded);
}

std::optional<std::string> TFontObjects::Name(TPDFObject* obj) const {
  const auto* name = PDFCast<TPDFName>(Resolve(obj));
  if (name == nullptr) return std::nullopt;
  return name->GetValue();
}

std::optional<std::string> TFontObjects::Text(TPDFObject* obj) const {
  TPDFObject* value = Resolve(obj);
  if (const auto* str = PDFCast<TPDFString>(value)) return str->AsString();
  if (const auto* name = PDFCast<TPDFName>(value)) return name->GetValue();
  return std::nullopt;
}

TBytes TFontObjects::Decode(TPDFStream* stream) const {
  return stream == nullptr ? TBytes() : stream->GetDecodedStream();
}

TSharedBytes TFontObjects::Data(TPDFStream* stream) {
  if (stream == nullptr) return std::make_shared<const TBytes>();
  TSharedBytes& slot = FData[stream];
  // Even empty decoded data is stored as a non-null pointer, so a null slot only means not decoded
  // yet.
  if (slot == nullptr) slot = std::make_shared<const TBytes>(stream->GetDecodedStream());
  return slot;
}

TFontBytes TFontObjects::Program(TPDFStream* stream) {
  if (stream == nullptr) return ShareBytes({});
  // This cache is separate from the one in Data, so a stream requested through both is decoded
  // once for each.
  TFontBytes& slot = FPrograms[stream];
  if (slot == nullptr) {
    const TBytes data = stream->GetDecodedStream();
    slot = ShareBytes(std::vector<uint8_t>(data.begin(), data.end()));
  }
  return slot;
}

bool TFontObjects::ChargeProgram(size_t bytes, int32_t objNum) {
  // Subtracting avoids the overflow that adding bytes to the total could cause, and the total
  // never passes the limit, so the difference cannot wrap. With a limit of 100 and 90 used, 10
  // fits and 11 is refused, leaving the total at 90.
  if (bytes > limits::kMaxFontProgramBytes - FProgramBytes) {
    LimitHit(limits::kMaxFontProgramBytes, objNum);
    return false;
  }
  FProgramBytes += bytes;
  return true;
}

diag::TDiagnostics& TFontObjects::Diagnostics() { return FDocument.Diagnostics(); }

void TFontObjects::Damaged(int32_t objNum) {
  Diagnostics().Warn(diag::TWarningKind::wkFontDamaged, objNum, -1);
}

}  // namespace quarvel::pdf::fonts
