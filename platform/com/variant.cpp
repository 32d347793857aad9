/*
 * Copies, frees and converts tagged values so that a late-bound argument can reach the type a
 * callee declares. A conversion first takes its own copy of the source with references followed,
 * replaces an object by its default value where the target is not an object, and reduces the
 * result to a Scalar. The Scalar is then range-checked and written out in the target type. VARIANT
 * has no destructor, so ownership of strings and interface references moves with plain assignment,
 * and each owning value must be cleared exactly once.
 */
#include "platform/com/variant.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "platform/com/unknown.h"

namespace quarvel::com {

// Writes without freeing, so it suits storage whose old contents are garbage or already handed on.
// Calling it on a value that still owns a string or reference leaks that resource.
void VariantInit(VARIANT* v) {
  v->vt = VT_EMPTY;
  v->llVal = 0;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_POINTER;
  // A by-reference value only points at storage owned elsewhere, so nothing is released and only
  // the pointer is forgotten.
  if (!(v->vt & VT_BYREF)) {
    switch (v->vt) {
      case VT_BSTR:
        SysFreeString(v->bstrVal);
        break;
      case VT_DISPATCH:
        if (v->pdispVal) v->pdispVal->Release();
        break;
      case VT_UNKNOWN:
        if (v->punkVal) v->punkVal->Release();
        break;
      default:
        break;
    }
  }
  VariantInit(v);
  return S_OK;
}

// Clears dest before copying, so a failed string allocation leaves dest empty, not with its old
// value. By-reference values are copied as pointers and keep referring to the same storage.
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_POINTER;
  // Without this check, clearing dest would destroy the very value about to be copied.
  if (dest == src) return S_OK;
  VariantClear(dest);
  *dest = *src;
  if (src->vt & VT_BYREF) return S_OK;
  switch (src->vt) {
    case VT_BSTR:
      if (src->bstrVal) {
        // Copying by stored length keeps embedded null characters. Until this line dest shares the
        // source's string pointer, and two owners would free it twice.
        dest->bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
        if (!dest->bstrVal) {
          VariantInit(dest);
          return E_OUTOFMEMORY;
        }
      }
      break;
    case VT_DISPATCH:
      if (dest->pdispVal) dest->pdispVal->AddRef();
      break;
    case VT_UNKNOWN:
      if (dest->punkVal) dest->punkVal->AddRef();
      break;
    default:
      break;
  }
  return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_POINTER;
  if (!(src->vt & VT_BYREF)) return VariantCopy(dest, src);
  if (!src->byref) return E_INVALIDARG;
  VARTYPE base = src->vt & VT_TYPEMASK;
  // A reference to a whole VARIANT is followed recursively, since the inner value may itself be a
  // reference.
  if (base == VT_VARIANT) return VariantCopyInd(dest, src->pvarVal);
  // tmp borrows the string or interface found through the pointer and must not be cleared;
  // VariantCopy below makes the owned copy.
  VARIANT tmp;
  tmp.vt = base;
  switch (base) {
    // Signed and unsigned types of one width share a case because only the bits are moved; the tag
    // in tmp.vt keeps the signedness.
    case VT_I1: case VT_UI1: tmp.bVal = *src->pbVal; break;
    case VT_I2: case VT_UI2: case VT_BOOL: tmp.iVal = *src->piVal; break;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: tmp.lVal = *src->plVal; break;
    case VT_I8: case VT_UI8: case VT_CY: tmp.llVal = *src->pllVal; break;
    case VT_R4: tmp.fltVal = *src->pfltVal; break;
    case VT_R8: case VT_DATE: tmp.dblVal = *src->pdblVal; break;
    case VT_BSTR: tmp.bstrVal = *src->pbstrVal; break;
    case VT_DISPATCH: tmp.pdispVal = *src->ppdispVal; break;
    case VT_UNKNOWN: tmp.punkVal = *src->ppunkVal; break;
    default: return DISP_E_BADVARTYPE;
  }
  // The copy is finished before dest is cleared, because src may point at something that dest
  // owns. It also means a failure here leaves dest as it was.
  VARIANT out;
  HRESULT hr = VariantCopy(&out, &tmp);
  if (FAILED(hr)) return hr;
  if (dest != src) VariantClear(dest);
  *dest = out;
  return S_OK;
}

namespace {

// A source value reduced to one of a few kinds for conversion.
struct Scalar {
  enum Kind { kEmpty, kNull, kInt, kReal, kBool, kString, kError, kObject } kind = kEmpty;
  int64_t i = 0;
  double d = 0;
  std::u16string s;
};

bool IsSpace16(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Reads a string as a number the way automation does: surrounding blanks
// ignored, an optional sign, decimal digits with an optional fraction and
// exponent, or "&H" hex / "&O" octal. Anything else is not a number.
bool ParseNumber(std::u16string_view s, Scalar& out) {
  size_t a = 0, b = s.size();
  while (a < b && IsSpace16(s[a])) ++a;
  while (b > a && IsSpace16(s[b - 1])) --b;
  s = s.substr(a, b - a);
  if (s.empty()) return false;
  std::string ascii;
  for (char16_t c : s) {
    if (c > 0x7F) return false;
    ascii.push_back(static_cast<char>(c));
  }
  // A bare "&H" is too short for this branch, falls through to the decimal scan and is refused
  // there for having no digits.
  if (ascii.size() > 2 && ascii[0] == '&' && (ascii[1] == 'H' || ascii[1] == 'h' || ascii[1] == 'O' || ascii[1] == 'o')) {
    int base = (ascii[1] == 'H' || ascii[1] == 'h') ? 16 : 8;
    uint64_t v = 0;
    for (size_t k = 2; k < ascii.size(); ++k) {
      int d;
      char c = ascii[k];
      if (c >= '0' && c <= '9') d = c - '0';
      else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return false;
      if (d >= base) return false;
      v = v * base + d;
      // Checking after each digit keeps v within 32 bits before the next multiplication, so the
      // 64-bit accumulator cannot wrap however long the text is.
      if (v > 0xFFFFFFFFull) return false;
    }
    // Hex literals are 32-bit two's complement, as "&HFFFFFFFF" is -1.
    out.kind = Scalar::kInt;
    out.i = v > 0x7FFFFFFF ? int64_t(int32_t(uint32_t(v))) : int64_t(v);
    return true;
  }
  size_t k = 0;
  if (ascii[k] == '+' || ascii[k] == '-') ++k;
  // Counts digits on both sides of the point together, so "5." and ".5" are numbers while "." and
  // "+" are not.
  size_t digits = 0;
  while (k < ascii.size() && ascii[k] >= '0' && ascii[k] <= '9') ++k, ++digits;
  bool real = false;
  if (k < ascii.size() && ascii[k] == '.') {
    real = true;
    ++k;
    while (k < ascii.size() && ascii[k] >= '0' && ascii[k] <= '9') ++k, ++digits;
  }
  if (digits == 0) return false;
  if (k < ascii.size() && (ascii[k] == 'e' || ascii[k] == 'E')) {
    real = true;
    ++k;
    if (k < ascii.size() && (ascii[k] == '+' || ascii[k] == '-')) ++k;
    size_t ed = 0;
    while (k < ascii.size() && ascii[k] >= '0' && ascii[k] <= '9') ++k, ++ed;
    // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
    if (ed == 0) return false;
  }
  if (k != ascii.size()) return false;
  if (!real) {
    errno = 0;
    long long v = std::strtoll(ascii.c_str(), nullptr, 10);
    // An integer too large for 64 bits is not an error: it falls through and is read as a real,
    // with the loss of precision that brings.
    if (errno == 0) {
      out.kind = Scalar::kInt;
      out.i = v;
      return true;
    }
  }
  double d = std::strtod(ascii.c_str(), nullptr);
  // Text such as "1e999" overflows to infinity and is treated as not being a number, which callers
  // report as a type mismatch.
  if (!std::isfinite(d)) return false;
  out.kind = Scalar::kReal;
  out.d = d;
  return true;
}

// Widens the many source types to a few kinds, so each target needs to handle only those. It
// expects a value with references already followed, since a tag carrying VT_BYREF matches no case.
HRESULT ToScalar(const VARIANT& v, Scalar& out) {
  switch (v.vt) {
    case VT_EMPTY: out.kind = Scalar::kEmpty; return S_OK;
    case VT_NULL: out.kind = Scalar::kNull; return S_OK;
    case VT_I1: out.kind = Scalar::kInt; out.i = v.cVal; return S_OK;
    case VT_UI1: out.kind = Scalar::kInt; out.i = v.bVal; return S_OK;
    case VT_I2: out.kind = Scalar::kInt; out.i = v.iVal; return S_OK;
    case VT_UI2: out.kind = Scalar::kInt; out.i = v.uiVal; return S_OK;
    case VT_I4: case VT_INT: out.kind = Scalar::kInt; out.i = v.lVal; return S_OK;
    case VT_UI4: case VT_UINT: out.kind = Scalar::kInt; out.i = v.ulVal; return S_OK;
    case VT_I8: out.kind = Scalar::kInt; out.i = v.llVal; return S_OK;
    case VT_UI8:
      // Scalar holds integers as signed 64-bit, so larger unsigned values are refused here,
      // whatever the target type.
      if (v.ullVal > uint64_t(std::numeric_limits<int64_t>::max())) return DISP_E_OVERFLOW;
      out.kind = Scalar::kInt; out.i = int64_t(v.ullVal); return S_OK;
    case VT_R4: out.kind = Scalar::kReal; out.d = v.fltVal; return S_OK;
    case VT_R8: case VT_DATE: out.kind = Scalar::kReal; out.d = v.dblVal; return S_OK;
    // Currency is stored scaled by 10000, so a stored 12345 becomes 1.2345.
    case VT_CY: out.kind = Scalar::kReal; out.d = double(v.cyVal) / 10000.0; return S_OK;
    // Any nonzero boolean is normalised to -1, the value automation uses for true.
    case VT_BOOL: out.kind = Scalar::kBool; out.i = v.boolVal ? -1 : 0; return S_OK;
    case VT_BSTR: out.kind = Scalar::kString; out.s = std::u16string(BstrView(v.bstrVal)); return S_OK;
    case VT_ERROR: out.kind = Scalar::kError; out.i = v.scode; return S_OK;
    case VT_DISPATCH: case VT_UNKNOWN: out.kind = Scalar::kObject; return S_OK;
    default: return DISP_E_BADVARTYPE;
  }
}

// Rounds halves to even, as automation does when a real becomes an integer.
bool RealToInt(double d, int64_t& out) {
  if (!std::isfinite(d)) return false;
  // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  double r = std::nearbyint(d);  // the default rounding mode is to-nearest-even
  // The limit lies just inside the 64-bit range of about 9.223e18, because casting a double beyond
  // that range is undefined.
  if (r < -9.2e18 || r > 9.2e18) return false;
  out = static_cast<int64_t>(r);
  return true;
}

std::u16string FormatReal(double d) {
  char buf[64];
  // Fifteen significant digits hide binary rounding noise, so 0.1 prints as "0.1"; large values
  // switch to exponent form, as 1e20 prints "1E+20".
  std::snprintf(buf, sizeof buf, "%.15G", d);
  std::u16string s;
  for (char* p = buf; *p; ++p) s.push_back(static_cast<char16_t>(*p));
  return s;
}

std::u16string FormatInt(int64_t i) {
  std::string a = std::to_string(i);
  return std::u16string(a.begin(), a.end());
}

// Only a is folded, and only for ASCII letters, so b must be given in lower case.
bool EqualsNoCase(std::u16string_view a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char16_t c = a[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != static_cast<unsigned char>(b[i])) return false;
  }
  return true;
}

HRESULT ScalarToInt(const Scalar& s, int64_t& out) {
  switch (s.kind) {
    case Scalar::kEmpty: out = 0; return S_OK;
    case Scalar::kInt: case Scalar::kBool: out = s.i; return S_OK;
    case Scalar::kReal: return RealToInt(s.d, out) ? S_OK : DISP_E_OVERFLOW;
    case Scalar::kString: {
      Scalar n;
      if (!ParseNumber(s.s, n)) {
        std::u16string_view t = s.s;
        while (!t.empty() && IsSpace16(t.front())) t.remove_prefix(1);
        while (!t.empty() && IsSpace16(t.back())) t.remove_suffix(1);
        if (EqualsNoCase(t, "true")) { out = -1; return S_OK; }
        if (EqualsNoCase(t, "false")) { out = 0; return S_OK; }
        return DISP_E_TYPEMISMATCH;
      }
      // The parsed number is an integer or a real, so this recursion goes one step deep. "2.5"
      // parses as a real and is rounded to 2.
      return ScalarToInt(n, out);
    }
    default: return DISP_E_TYPEMISMATCH;
  }
}

// Unlike ScalarToInt, this does not accept the words "true" and "false", so a caller that wants
// them must test for them first.
HRESULT ScalarToReal(const Scalar& s, double& out) {
  switch (s.kind) {
    case Scalar::kEmpty: out = 0; return S_OK;
    case Scalar::kInt: case Scalar::kBool: out = double(s.i); return S_OK;
    case Scalar::kReal: out = s.d; return S_OK;
    case Scalar::kString: {
      Scalar n;
      if (!ParseNumber(s.s, n)) return DISP_E_TYPEMISMATCH;
      return ScalarToReal(n, out);
    }
    default: return DISP_E_TYPEMISMATCH;
  }
}

// Asks an object for its default property with no arguments. A failed call, a null pointer or a
// result that is itself an object all become a type mismatch, and the callee's own error code is
// dropped.
HRESULT FetchDefaultValue(const VARIANT& src, VARIANT& out) {
  IDispatch* d = nullptr;
  if (src.vt == VT_DISPATCH) d = src.pdispVal;
  if (!d) return DISP_E_TYPEMISMATCH;
  DISPPARAMS none;
  HRESULT hr = d->Invoke(DISPID_VALUE, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &out, nullptr, nullptr);
  if (FAILED(hr) || out.vt == VT_DISPATCH || out.vt == VT_UNKNOWN) {
    VariantClear(&out);
    return DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

}  // namespace

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* srcIn, uint16_t flags, VARTYPE vt) {
  if (!dest || !srcIn) return E_POINTER;
  VARIANT src;
  // Working from a private copy lets dest and srcIn be the same variant. The guard below frees the
  // copy on every return path.
  HRESULT hr = VariantCopyInd(&src, srcIn);
  if (FAILED(hr)) return hr;
  struct Guard {
    VARIANT* v;
    ~Guard() { VariantClear(v); }
  } guard{&src};

  // VT_VARIANT as a target accepts whatever type the source has. A second copy is made because the
  // guard will free src.
  if (vt == VT_VARIANT || vt == src.vt) {
    VARIANT out;
    hr = VariantCopy(&out, &src);
    if (FAILED(hr)) return hr;
    VariantClear(dest);
    *dest = out;
    return S_OK;
  }
  if ((src.vt == VT_DISPATCH) && vt != VT_UNKNOWN) {
    VARIANT value;
    hr = FetchDefaultValue(src, value);
    if (FAILED(hr)) return hr;
    hr = VariantChangeType(dest, &value, flags, vt);
    VariantClear(&value);
    return hr;
  }

  Scalar s;
  hr = ToScalar(src, s);
  if (FAILED(hr)) return hr;
  // Null has no value to coerce, whereas an empty variant reads as 0, False or an empty string.
  if (s.kind == Scalar::kNull && vt != VT_NULL) return DISP_E_TYPEMISMATCH;

  VARIANT out;
  out.vt = vt;
  int64_t i = 0;
  double d = 0;
  switch (vt) {
    case VT_EMPTY:
      out.vt = VT_EMPTY;
      break;
    case VT_NULL:
      out.vt = VT_NULL;
      break;
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4:
    case VT_INT: case VT_UINT: case VT_I8: case VT_UI8: {
      hr = ScalarToInt(s, i);
      if (FAILED(hr)) return hr;
      int64_t lo, hi;
      switch (vt) {
        case VT_I1: lo = -128; hi = 127; break;
        case VT_UI1: lo = 0; hi = 255; break;
        case VT_I2: lo = -32768; hi = 32767; break;
        case VT_UI2: lo = 0; hi = 65535; break;
        case VT_I4: case VT_INT: lo = INT32_MIN; hi = INT32_MAX; break;
        case VT_UI4: case VT_UINT: lo = 0; hi = UINT32_MAX; break;
        case VT_UI8: lo = 0; hi = INT64_MAX; break;
        default: lo = INT64_MIN; hi = INT64_MAX; break;
      }
      // The range is checked before narrowing, so 300 for VT_UI1 is an overflow and is not cut
      // down to 44.
      if (i < lo || i > hi) return DISP_E_OVERFLOW;
      out.llVal = 0;
      switch (vt) {
        case VT_I1: out.cVal = int8_t(i); break;
        case VT_UI1: out.bVal = uint8_t(i); break;
        case VT_I2: out.iVal = int16_t(i); break;
        case VT_UI2: out.uiVal = uint16_t(i); break;
        case VT_I4: case VT_INT: out.lVal = int32_t(i); break;
        case VT_UI4: case VT_UINT: out.ulVal = uint32_t(i); break;
        default: out.llVal = i; break;
      }
      break;
    }
    case VT_R4: case VT_R8: case VT_DATE: case VT_CY:
      hr = ScalarToReal(s, d);
      if (FAILED(hr)) return hr;
      if (vt == VT_R4) {
        if (std::fabs(d) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
        out.fltVal = float(d);
      } else if (vt == VT_CY) {
        // The bound keeps the scaled value, at most 9.2e18, inside a signed 64-bit integer; 1.25
        // is stored as 12500.
        if (std::fabs(d) > 9.2e14) return DISP_E_OVERFLOW;
        out.cyVal = int64_t(std::nearbyint(d * 10000.0));
      } else {
        out.dblVal = d;
      }
      break;
    case VT_BOOL:
      if (s.kind == Scalar::kString) {
        std::u16string_view t = s.s;
        while (!t.empty() && IsSpace16(t.front())) t.remove_prefix(1);
        while (!t.empty() && IsSpace16(t.back())) t.remove_suffix(1);
        if (EqualsNoCase(t, "true")) { out.boolVal = VARIANT_TRUE; break; }
        if (EqualsNoCase(t, "false")) { out.boolVal = VARIANT_FALSE; break; }
      }
      // Going through a real keeps fractions, so 0.5 is true; rounding to an integer first would
      // make it 0 and so false.
      hr = ScalarToReal(s, d);
      if (FAILED(hr)) return hr;
      out.boolVal = d != 0 ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case VT_BSTR: {
      std::u16string text;
      // Dates and currency arrived as reals, so they print as plain numbers, a date as its numeric
      // value.
      switch (s.kind) {
        case Scalar::kEmpty: break;
        case Scalar::kInt: text = FormatInt(s.i); break;
        case Scalar::kReal: text = FormatReal(s.d); break;
        case Scalar::kBool: text = s.i ? u"True" : u"False"; break;
        case Scalar::kString: text = s.s; break;
        default: return DISP_E_TYPEMISMATCH;
      }
      out.bstrVal = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
      if (!out.bstrVal) return E_OUTOFMEMORY;
      break;
    }
    case VT_ERROR:
      if (s.kind != Scalar::kError) return DISP_E_TYPEMISMATCH;
      out.scode = SCODE(s.i);
      break;
    case VT_UNKNOWN:
      if (src.vt != VT_DISPATCH && src.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
      out.punkVal = src.punkVal;
      // The result needs its own reference, since the guard releases the one held by src on
      // return.
      if (out.punkVal) out.punkVal->AddRef();
      break;
    case VT_DISPATCH: {
      if (src.vt != VT_UNKNOWN || !src.punkVal) return DISP_E_TYPEMISMATCH;
      void* p = nullptr;
      // A successful QueryInterface hands back a reference already counted, which the result takes
      // over without another AddRef.
      if (FAILED(src.punkVal->QueryInterface(IID_IDispatch, &p))) return DISP_E_TYPEMISMATCH;
      out.pdispVal = static_cast<IDispatch*>(p);
      break;
    }
    default:
      return DISP_E_BADVARTYPE;
  }
  // dest is touched only once the result is complete, so a failed conversion leaves its old value
  // in place. The assignment then passes ownership from out to dest, which is why out is not
  // cleared.
  VariantClear(dest);
  *dest = out;
  return S_OK;
}

}  // namespace quarvel::com
