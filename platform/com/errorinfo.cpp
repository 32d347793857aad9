// Error-information objects and the per-thread current error information.
#include <atomic>

#include "platform/com/refcounted.h"
#include "platform/com/unknown.h"

namespace quarvel::com {
namespace {

// One object with two faces: the creator fills it through ICreateErrorInfo, and a client reads it
// through IErrorInfo. Reading changes nothing, so it can be repeated.
class ErrorInfo final : public RefCounted<IErrorInfo, ICreateErrorInfo> {
 public:

  HRESULT QUARVEL_COMCALL GetGUID(GUID* g) override {
    if (!g) return E_POINTER;
    *g = guid_;
    return S_OK;
  }
  HRESULT QUARVEL_COMCALL GetSource(BSTR* b) override { return Out(source_, b); }
  HRESULT QUARVEL_COMCALL GetDescription(BSTR* b) override { return Out(description_, b); }
  HRESULT QUARVEL_COMCALL GetHelpFile(BSTR* b) override { return Out(helpFile_, b); }
  HRESULT QUARVEL_COMCALL GetHelpContext(DWORD* c) override {
    if (!c) return E_POINTER;
    *c = helpContext_;
    return S_OK;
  }

  HRESULT QUARVEL_COMCALL SetGUID(REFIID g) override {
    guid_ = g;
    return S_OK;
  }
  HRESULT QUARVEL_COMCALL SetSource(const OLECHAR* s) override { return In(source_, s); }
  HRESULT QUARVEL_COMCALL SetDescription(const OLECHAR* s) override { return In(description_, s); }
  HRESULT QUARVEL_COMCALL SetHelpFile(const OLECHAR* s) override { return In(helpFile_, s); }
  HRESULT QUARVEL_COMCALL SetHelpContext(DWORD c) override {
    helpContext_ = c;
    return S_OK;
  }

 private:
  void* Lookup(REFIID riid) override {
    // The two bases sit at different addresses, so each cast must name the interface asked for
    // before the pointer becomes void*.
    if (riid == IID_IErrorInfo) return static_cast<IErrorInfo*>(this);
    if (riid == IID_ICreateErrorInfo) return static_cast<ICreateErrorInfo*>(this);
    return nullptr;
  }
  // Each call allocates a new string, which the caller must free.
  static HRESULT Out(const std::u16string& v, BSTR* b) {
    if (!b) return E_POINTER;
    *b = SysAllocStringLen(v.data(), static_cast<uint32_t>(v.size()));
    return S_OK;
  }
  static HRESULT In(std::u16string& v, const OLECHAR* s) {
    // A null pointer clears the field; other text is copied up to its first zero.
    v = s ? std::u16string(s) : std::u16string();
    return S_OK;
  }

  GUID guid_{};
  std::u16string source_, description_, helpFile_;
  DWORD helpContext_ = 0;
};

// Holds one reference to the object while it is set.
thread_local IErrorInfo* t_current = nullptr;

// Releases the thread's error information when the thread ends.
struct CurrentHolder {
  ~CurrentHolder() {
    if (t_current) t_current->Release();
    t_current = nullptr;
  }
};
// A thread_local may be constructed only once its thread uses it, so SetErrorInfo names it to make
// sure the destructor runs.
thread_local CurrentHolder t_holder;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** pp) {
  if (!pp) return E_POINTER;
  *pp = static_cast<ICreateErrorInfo*>(new ErrorInfo());
  return S_OK;
}

HRESULT SetErrorInfo(DWORD, IErrorInfo* e) {
  (void)&t_holder;
  // The new reference is taken before the old one is released, because e may be the current object
  // and would otherwise be destroyed here. A null e just clears the slot.
  if (e) e->AddRef();
  if (t_current) t_current->Release();
  t_current = e;
  return S_OK;
}

HRESULT GetErrorInfo(DWORD, IErrorInfo** pp) {
  if (!pp) return E_POINTER;
  *pp = t_current;
  // The thread's reference passes to the caller, so no AddRef is needed. A second call gives
  // S_FALSE and null until something is set again, which is why DispatchCore::Invoke puts the
  // information back after reading it.
  t_current = nullptr;
  return *pp ? S_OK : S_FALSE;
}

}  // namespace quarvel::com
