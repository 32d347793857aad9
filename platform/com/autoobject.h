// The base of automation objects: reference counting, the apartment rule,
// and a dispatch implementation driven by the type library. A derived class
// binds dispatch ids to its own members in CallMember; everything a
// late-bound caller can get wrong (unknown names and ids, the invoke kind,
// the argument count, argument types) is checked here first.
#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/apartment.h"
#include "platform/com/refcounted.h"
#include "platform/com/typelib.h"
#include "platform/com/unknown.h"

namespace quarvel::com {

// A failure that carries its own negative result code.
class ComFailure : public std::exception {
 public:
  ComFailure(HRESULT hr, std::string message) : hr_(hr), message_(std::move(message)) {}
  HRESULT code() const { return hr_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  HRESULT hr_;
  std::string message_;
};

// A deliberate abort of a member.
class AbortFailure : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};

// The type-library-driven dispatch logic, shared by every automation object.
// On Windows the system's dispatch over the embedded type library does the
// work (dispatch_win.cpp), calling the interface's function table; elsewhere
// our own (dispatch_typelib.cpp) calls CallMember.
class DispatchCore {
 public:
  using MemberCall = HRESULT (*)(void* self, const MemberDesc& member, VARIANT* args, VARIANT* retval);

  DispatchCore(std::shared_ptr<const TypeLibDesc> lib, const InterfaceDesc* iface);

  HRESULT GetTypeInfoCount(UINT* pctinfo) const;
  HRESULT GetTypeInfo(UINT iTInfo, ITypeInfo** ppTInfo) const;
  HRESULT GetIDsOfNames(const OLECHAR* const* rgszNames, UINT cNames, DISPID* rgDispId) const;
  // self is the interface pointer that clients call (IDispatch derived).
  HRESULT Invoke(DISPID dispIdMember, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                 EXCEPINFO* pExcepInfo, UINT* puArgErr, MemberCall call, void* self) const;
  // Turns an escaping failure into error information on the thread and the
  // result code the member returns. source names the object to clients.
  HRESULT ReportFailure(std::exception_ptr failure, const std::string& source) const;
  HRESULT CheckThread() const { return apartment_.Check(); }
  const InterfaceDesc& Interface() const { return *iface_; }

 private:
  std::shared_ptr<const TypeLibDesc> lib_;
  const InterfaceDesc* iface_;
  ApartmentOwner apartment_;
};

// The base of an automation object whose interface Iface derives from
// IDispatch: reference counting, QueryInterface for IUnknown, IDispatch and
// Iface, and late-bound calls through the type library. The derived class
// binds dispatch ids to its own members in CallMember.
template <class Iface>
class AutoObject : public RefCounted<Iface, ISupportErrorInfo> {
 public:
  AutoObject(std::shared_ptr<const TypeLibDesc> lib, const InterfaceDesc* iface)
      : core_(std::move(lib), iface) {}

  // Only the object's own apartment may ask it for interfaces.
  HRESULT QUARVEL_COMCALL QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (HRESULT hr = core_.CheckThread(); FAILED(hr)) return hr;
    return RefCounted<Iface, ISupportErrorInfo>::QueryInterface(riid, ppv);
  }
  HRESULT QUARVEL_COMCALL GetTypeInfoCount(UINT* n) override { return core_.GetTypeInfoCount(n); }
  HRESULT QUARVEL_COMCALL GetTypeInfo(UINT i, LCID, ITypeInfo** pp) override { return core_.GetTypeInfo(i, pp); }
  HRESULT QUARVEL_COMCALL GetIDsOfNames(REFIID, const OLECHAR* const* names, UINT n, LCID, DISPID* ids) override {
    return core_.GetIDsOfNames(names, n, ids);
  }
  HRESULT QUARVEL_COMCALL Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* dp, VARIANT* result,
                 EXCEPINFO* excep, UINT* argErr) override {
    return core_.Invoke(id, flags, dp, result, excep, argErr, &AutoObject::Trampoline, static_cast<Iface*>(this));
  }
  // Every member reports its failures through error information.
  HRESULT QUARVEL_COMCALL InterfaceSupportsErrorInfo(REFIID riid) override {
    return riid == core_.Interface().iid ? S_OK : S_FALSE;
  }

 protected:
  // Calls the member. args holds the caller's arguments in declared order,
  // already coerced to the declared types; retval receives the value of the
  // member's retval parameter, when it has one.
  virtual HRESULT CallMember(const MemberDesc& member, VARIANT* args, VARIANT* retval) = 0;
  const DispatchCore& Core() const { return core_; }

 private:
  static HRESULT Trampoline(void* self, const MemberDesc& m, VARIANT* args, VARIANT* retval) {
    return static_cast<AutoObject*>(static_cast<Iface*>(self))->CallMember(m, args, retval);
  }
  void* Lookup(REFIID riid) override {
    if (riid == IID_IDispatch || riid == core_.Interface().iid) return static_cast<Iface*>(this);
    if (riid == IID_ISupportErrorInfo) return static_cast<ISupportErrorInfo*>(this);
    return nullptr;
  }
  DispatchCore core_;
};

}  // namespace quarvel::com
