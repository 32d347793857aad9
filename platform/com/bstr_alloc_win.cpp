// BSTRs on Windows come from the system's allocator, so that clients free
// what the server returns, and the server what clients pass, as they must.
// Our OLECHAR (char16_t) and the system's (wchar_t) are both UTF-16 units.
#include "platform/com/bstr.h"

#include <windows.h>
#include <ole2.h>

namespace quarvel::com {

static_assert(sizeof(OLECHAR) == sizeof(::OLECHAR));

BSTR SysAllocStringLen(const OLECHAR* s, uint32_t len) {
  return reinterpret_cast<BSTR>(::SysAllocStringLen(reinterpret_cast<const ::OLECHAR*>(s), len));
}

BSTR SysAllocString(const OLECHAR* s) {
  return reinterpret_cast<BSTR>(::SysAllocString(reinterpret_cast<const ::OLECHAR*>(s)));
}

void SysFreeString(BSTR s) { ::SysFreeString(reinterpret_cast<::BSTR>(s)); }

uint32_t SysStringLen(BSTR s) { return ::SysStringLen(reinterpret_cast<::BSTR>(s)); }

}  // namespace quarvel::com
