// Reference resolution, stream reading and value readers of the renderer.
#include "render/object_access.h"

#include <cmath>
#include <cstdint>

namespace quarvel::render {

using namespace quarvel::pdf;

TPDFObject* TPDFObjectAccess::Resolve(TPDFObject* obj) const {
  auto* ref = PDFCast<TPDFIndRef>(obj);
  if (ref == nullptr) return obj;
  // Only this one step is taken: should the lookup hand back another reference, the type casts in
  // the readers below fail and the value counts as absent.
  return FOnFindObject ? FOnFindObject(ref) : ref->Obj();
}

TBytes TPDFObjectAccess::DecodeStream(TPDFStream* stream) const {
  if (stream == nullptr) return {};
  if (FOnDecrypt) FOnDecrypt(stream);
  // The data is taken between the two callbacks, because the filters need decrypted bytes and the
  // second callback puts the stored form back.
  TBytes data = stream->GetDecodedStreamWithLookup(FOnFindObject);
  if (FOnEncrypt) FOnEncrypt(stream);
  return data;
}

TBytes TPDFObjectAccess::StoredStream(TPDFStream* stream) const {
  if (stream == nullptr) return {};
  if (FOnDecrypt) FOnDecrypt(stream);
  TBytes data = stream->GetStream();
  if (FOnEncrypt) FOnEncrypt(stream);
  return data;
}

TPDFObject* TPDFObjectAccess::Entry(const TPDFDictionary* dict, TBytesView key) const {
  return dict == nullptr ? nullptr : Resolve(dict->FindValueByKeyName(key));
}

// Being static, this has no lookup and does not resolve: pass an object that went through Resolve
// or Entry, since a bare reference gives nullptr.
TPDFDictionary* TPDFObjectAccess::DictionaryOf(TPDFObject* obj) {
  if (auto* stream = PDFCast<TPDFStream>(obj)) return stream->GetDictionary();
  return PDFCast<TPDFDictionary>(obj);
}

std::optional<double> TPDFObjectAccess::Number(TPDFObject* obj) const {
  const auto* number = PDFCast<TPDFNumeric>(Resolve(obj));
  if (number == nullptr || !std::isfinite(number->AsDouble())) return std::nullopt;
  return number->AsDouble();
}

int32_t TPDFObjectAccess::Integer(TPDFObject* obj, int32_t fallback) const {
  const std::optional<double> value = Number(obj);
  if (!value) return fallback;
  const double rounded = std::nearbyint(*value);
  // The range is tested after rounding and before the cast, which would be undefined for a value
  // that does not fit: 2147483647.4 rounds down and passes, 2147483647.5 rounds up to 2147483648
  // and gives the fallback. NaN and infinity were already dropped by Number.
  if (rounded < INT32_MIN || rounded > INT32_MAX) return fallback;
  return static_cast<int32_t>(rounded);
}

TBytes TPDFObjectAccess::Name(TPDFObject* obj) const {
  const auto* name = PDFCast<TPDFName>(Resolve(obj));
  return name == nullptr ? TBytes() : name->GetValue();
}

std::vector<double> TPDFObjectAccess::Numbers(TPDFObject* obj) const {
  std::vector<double> values;
  const auto* array = PDFCast<TPDFArray>(Resolve(obj));
  if (array == nullptr) return values;
  values.reserve(array->Items().size());
  // A non-number still takes its place, so later elements keep their index: [1 /X 3] gives 1, 0,
  // 3.
  for (TPDFObject* item : array->Items()) values.push_back(Number(item).value_or(0.0));
  return values;
}

std::optional<std::vector<double>> TPDFObjectAccess::ExactNumbers(TPDFObject* obj, size_t count) const {
  const auto* array = PDFCast<TPDFArray>(Resolve(obj));
  if (array == nullptr || array->Items().size() != count) return std::nullopt;
  std::vector<double> values;
  values.reserve(count);
  for (TPDFObject* item : array->Items()) {
    const std::optional<double> value = Number(item);
    // One bad element rejects the whole array, so a caller never sees a partly read matrix or box
    // and can keep its default instead.
    if (!value) return std::nullopt;
    values.push_back(*value);
  }
  return values;
}

}  // namespace quarvel::render
