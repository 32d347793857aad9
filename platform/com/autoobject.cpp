/*
 * Turns an exception that escaped a member into error information on the calling thread and a
 * negative result code, and answers how many type descriptions an object has.
 */
#include "platform/com/autoobject.h"

#include <algorithm>
#include <cctype>

namespace quarvel::com {

DispatchCore::DispatchCore(std::shared_ptr<const TypeLibDesc> lib, const InterfaceDesc* iface)
    : lib_(std::move(lib)), iface_(iface) {}

HRESULT DispatchCore::GetTypeInfoCount(UINT* n) const {
  if (HRESULT hr = apartment_.Check(); FAILED(hr)) return hr;
  if (!n) return E_POINTER;
  *n = 1;
  return S_OK;
}

HRESULT DispatchCore::ReportFailure(std::exception_ptr failure, const std::string& source) const {
  std::string message = "Unknown failure";
  HRESULT code = E_UNEXPECTED;
  try {
    // Rethrowing lets the catch clauses sort the failure by type; std::exception must come after
    // the two classes derived from it.
    std::rethrow_exception(failure);
  } catch (const ComFailure& f) {
    message = f.what();
    // A success code carried by a ComFailure is dropped, so the caller still sees E_UNEXPECTED.
    if (FAILED(f.code())) code = f.code();
  } catch (const AbortFailure& f) {
    message = f.what();
    code = HR_ABORTED_CALL;
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
  }
  ICreateErrorInfo* create = nullptr;
  if (SUCCEEDED(CreateErrorInfo(&create))) {
    create->SetGUID(iface_->iid);
    create->SetSource(Utf8ToUtf16(source).c_str());
    create->SetDescription(Utf8ToUtf16(message).c_str());
    create->SetHelpContext(0);
    void* info = nullptr;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, &info))) {
      // SetErrorInfo takes its own reference, so both local ones are released.
      SetErrorInfo(0, static_cast<IErrorInfo*>(info));
      static_cast<IErrorInfo*>(info)->Release();
    }
    create->Release();
  }
  return code;
}

}  // namespace quarvel::com
