/*
 * Writes scalar PDF objects as file syntax, changes their values and renumbers references. Output
 * starts WriteTo at depth 0; WriteChild, ChildChanged and ShiftChild hold the depth limit for the
 * three walks over nested objects. A setter that takes effect raises the changed flag, even when
 * the new value equals the old one. Numbers and references lean on the owning factory, the first
 * for the decimal precision, the second to look up their target.
 */
#include "pdf/syntax/object.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>

#include "base/limits.h"
#include "pdf/syntax/number_format.h"
#include "pdf/syntax/structure.h"
#include "pdf/syntax/text_string.h"

namespace quarvel::pdf {
namespace {

constexpr char kHexUpper[] = "0123456789ABCDEF";

// Bytes that a name writes as "#xx": white space and controls, the
// delimiters, "#" itself, DEL and everything above 0x7F.
constexpr std::array<bool, 256> kNameEscape = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c <= 0x20; ++c) t[c] = true;
  // Escaping "#" itself keeps a literal one apart from an escape: the name "A#B C" is written as
  // "/A#23B#20C".
  for (unsigned char c : {'#', '%', '(', ')', '/', '<', '>', '[', ']', '{', '}'}) t[c] = true;
  for (int c = 0x7F; c < 256; ++c) t[c] = true;
  return t;
}();

void AppendInt(TBytes& out, int64_t v) {
  // The longest int64_t takes 20 characters with its sign, so to_chars cannot run out of room and
  // its error code needs no check.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

}  // namespace

void TPDFObject::Own(int32_t objNum, int32_t genNum) {
  FIsIndirect = true;
  FIndObjNum = objNum;
  FIndGenNum = genNum;
}

TBytes TPDFObject::Output() const {
  TBytes out;
  WriteTo(out, 0);
  return out;
}

void TPDFObject::Purge() { FOwner->RemoveObject(this); }

bool TPDFObject::HasChild(const TPDFObject*) const { return false; }
bool TPDFObject::HasChangedAt(int) const { return FChanged; }
// Does nothing for objects without references; TPDFIndRef overrides it to move its own number.
void TPDFObject::ShiftAt(int32_t, bool, int) {}

void TPDFObject::WriteChild(const TPDFObject* child, TBytes& out, int depth) {
  // A child exactly at the limit is still written. The depth goes on to the child unchanged, so
  // the caller must already have counted up for it, or cyclic containers would recurse without
  // end.
  if (child == nullptr || depth > limits::kMaxNestingDepth) {
    out += "null";
    return;
  }
  child->WriteTo(out, depth);
}

bool TPDFObject::ChildChanged(const TPDFObject* child, int depth) {
  // A change below the depth limit goes unreported, just as WriteChild would write "null" there.
  return child != nullptr && depth <= limits::kMaxNestingDepth && child->HasChangedAt(depth);
}

void TPDFObject::ShiftChild(TPDFObject* child, int32_t offset, bool zeroGen, int depth) {
  if (child != nullptr && depth <= limits::kMaxNestingDepth) child->ShiftAt(offset, zeroGen, depth);
}

void TPDFNull::WriteTo(TBytes& out, int) const { out += "null"; }

void TPDFBoolean::SetTo(bool value) {
  FValue = value;
  SetChanged(true);
}

void TPDFBoolean::WriteTo(TBytes& out, int) const { out += FValue ? "true" : "false"; }

int32_t TPDFNumeric::AsInteger() const {
  constexpr double kTwo63 = 9223372036854775808.0;
  // Written as a negated "less than" so that NaN, for which every ordered comparison is false,
  // also ends up here.
  if (!(std::fabs(FValue) < kTwo63)) return 0;
  const double rounded = std::nearbyint(FValue);
  if (!(std::fabs(rounded) < kTwo63)) return 0;
  // Going through the unsigned types keeps the low 32 bits: 4294967301 (2^32 + 5) gives 5, and -1
  // stays -1.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(rounded))));
}

void TPDFNumeric::SetTo(double value) {
  FValue = value;
  SetChanged(true);
}

void TPDFNumeric::WriteTo(TBytes& out, int) const {
  // The factory's precision is read at writing time and FValue keeps all its digits: with 3
  // places, 0.12345 is written as "0.123".
  AppendPDFNumber(out, FValue, GetOwner()->GetPrecision());
}

TWideText TPDFString::AsTextString() const { return DecodeTextString(FValue); }

void TPDFString::SetStringMode(TPDFStringMode mode) {
  FStringMode = mode;
  SetChanged(true);
}

void TPDFString::SetTo(TBytesView value) {
  FValue.assign(value);
  SetChanged(true);
}

void TPDFString::SetToTextString(TWideView text, int options) {
  FValue = EncodeTextString(text, options);
  // Bit 2 selects only the written form; the encoder receives the whole options value.
  FStringMode = (options & 2) != 0 ? smHex : smLiteral;
  SetChanged(true);
}

void TPDFString::WriteTo(TBytes& out, int) const {
  if (FStringMode == smHex) {
    out.reserve(out.size() + FValue.size() * 2 + 2);
    out += '<';
    for (const char c : FValue) {
      // char may be signed, and a negative value would index outside kHexUpper. Byte 0xE9 becomes
      // "E9".
      const auto u = static_cast<uint8_t>(c);
      out += kHexUpper[u >> 4];
      out += kHexUpper[u & 15];
    }
    out += '>';
    return;
  }
  out.reserve(out.size() + FValue.size() + 2);
  out += '(';
  AppendEscapedStringBytes(out, FValue);
  out += ')';
}

void AppendEscapedStringBytes(TBytes& out, TBytesView bytes) {
  for (const char c : bytes) {
    // Parentheses are escaped even when balanced, so no pairing has to be tracked. A bare carriage
    // return must not go out, since PDF readers take it for a line feed.
    switch (c) {
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      case '(': out += "\\("; break;
      case ')': out += "\\)"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
}

void TPDFName::SetTo(TBytesView value) {
  // Returning here also leaves the changed flag of a shared name alone.
  if (FShared) return;
  FValue.assign(value);
  SetChanged(true);
}

void TPDFName::WriteTo(TBytes& out, int) const { AppendPDFName(out, FValue); }

void AppendPDFName(TBytes& out, TBytesView value) {
  out += '/';
  for (const char c : value) {
    const auto u = static_cast<uint8_t>(c);
    if (kNameEscape[u]) {
      out += '#';
      out += kHexUpper[u >> 4];
      out += kHexUpper[u & 15];
    } else {
      out += c;
    }
  }
}

void TPDFIndRef::SetObjNum(int32_t objNum) {
  FObjNum = objNum;
  SetChanged(true);
}

void TPDFIndRef::SetGenNum(int32_t genNum) {
  FGenNum = genNum;
  SetChanged(true);
}

TPDFObject* TPDFIndRef::Obj() { return GetOwner()->LookupIndObj(this, FObjNum, FGenNum); }

void TPDFIndRef::CopyRef(const TPDFIndRef* source) {
  if (source == nullptr) return;
  FObjNum = source->FObjNum;
  FGenNum = source->FGenNum;
  SetChanged(true);
}

void TPDFIndRef::WriteTo(TBytes& out, int) const {
  AppendInt(out, FObjNum);
  out += ' ';
  AppendInt(out, FGenNum);
  out += " R";
}

void TPDFIndRef::ShiftAt(int32_t offset, bool zeroGen, int) {
  // The sum is taken in 64 bits and then clamped, so 2147483647 shifted by 1 stays 2147483647
  // instead of overflowing. Each call shifts again.
  const int64_t shifted = int64_t(FObjNum) + offset;
  FObjNum = static_cast<int32_t>(std::clamp<int64_t>(shifted, INT32_MIN, INT32_MAX));
  if (zeroGen) FGenNum = 0;
  SetChanged(true);
}

TPDFObject* FollowRef(TPDFObject* obj) {
  // Only one step is taken: the result may itself be a reference, or nullptr when the lookup finds
  // nothing.
  if (auto* ref = PDFCast<TPDFIndRef>(obj)) return ref->Obj();
  return obj;
}

}  // namespace quarvel::pdf
