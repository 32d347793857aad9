// Error information on Windows is the system's: a client reads what a
// failing member set with the system's GetErrorInfo, on the same thread.
// Our interfaces have the system's function tables.
#include "platform/com/unknown.h"

#include <windows.h>
#include <ole2.h>

namespace quarvel::com {

HRESULT CreateErrorInfo(ICreateErrorInfo** pp) {
  return ::CreateErrorInfo(reinterpret_cast<::ICreateErrorInfo**>(pp));
}

HRESULT SetErrorInfo(DWORD reserved, IErrorInfo* e) {
  return ::SetErrorInfo(reserved, reinterpret_cast<::IErrorInfo*>(e));
}

HRESULT GetErrorInfo(DWORD reserved, IErrorInfo** pp) {
  return ::GetErrorInfo(reserved, reinterpret_cast<::IErrorInfo**>(pp));
}

}  // namespace quarvel::com
