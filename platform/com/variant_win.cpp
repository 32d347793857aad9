// Variants on Windows are the system's: the layout of ours matches it, and
// clearing, copying and the coercions are the system's own, as clients
// expect them (by-reference arguments, locale-aware conversions).
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

#include <windows.h>
#include <ole2.h>

namespace quarvel::com {

static_assert(sizeof(VARIANT) == sizeof(::VARIANT));
static_assert(offsetof(VARIANT, llVal) == offsetof(::VARIANT, llVal));

namespace {
// The system's functions take their sources as non-const and leave them as
// they were.
::VARIANT* Sys(const VARIANT* v) { return reinterpret_cast<::VARIANT*>(const_cast<VARIANT*>(v)); }
}  // namespace

void VariantInit(VARIANT* v) { ::VariantInit(Sys(v)); }

HRESULT VariantClear(VARIANT* v) { return ::VariantClear(Sys(v)); }

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) { return ::VariantCopy(Sys(dest), Sys(src)); }

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) { return ::VariantCopyInd(Sys(dest), Sys(src)); }

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, uint16_t flags, VARTYPE vt) {
  return ::VariantChangeType(Sys(dest), Sys(src), flags, vt);
}

}  // namespace quarvel::com
