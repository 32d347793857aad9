// The core interfaces of the component layer, shaped as the platform's:
// reference-counted objects reached through QueryInterface, late-bound
// dispatch, class factories and error information.
#pragma once

#include <cstdint>

#include "platform/com/bstr.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/variant.h"

// Interface methods use the component model's calling convention: the
// callee cleans the stack on 32-bit Windows, where clients built by any
// compiler call through the same function tables; elsewhere the default.
#if defined(_WIN32) && defined(__i386__)
#define QUARVEL_COMCALL __stdcall
#else
#define QUARVEL_COMCALL
#endif

namespace quarvel::com {

using ULONG = uint32_t;
using UINT = uint32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using LCID = uint32_t;
using DISPID = int32_t;
using MEMBERID = int32_t;
using BOOL = int32_t;

inline constexpr DISPID DISPID_UNKNOWN = -1;
inline constexpr DISPID DISPID_VALUE = 0;
inline constexpr DISPID DISPID_PROPERTYPUT = -3;

inline constexpr WORD DISPATCH_METHOD = 0x1;
inline constexpr WORD DISPATCH_PROPERTYGET = 0x2;
inline constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
inline constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

struct DISPPARAMS {
  VARIANTARG* rgvarg = nullptr;  // arguments in reverse order
  DISPID* rgdispidNamedArgs = nullptr;
  UINT cArgs = 0;
  UINT cNamedArgs = 0;
};

struct EXCEPINFO {
  WORD wCode = 0;
  WORD wReserved = 0;
  BSTR bstrSource = nullptr;
  BSTR bstrDescription = nullptr;
  BSTR bstrHelpFile = nullptr;
  DWORD dwHelpContext = 0;
  void* pvReserved = nullptr;
  void* pfnDeferredFillIn = nullptr;
  SCODE scode = 0;
};
// Frees the strings of an EXCEPINFO filled by a callee.
void ClearExcepInfo(EXCEPINFO* e);

struct IUnknown {
  virtual HRESULT QUARVEL_COMCALL QueryInterface(REFIID riid, void** ppv) = 0;
  virtual ULONG QUARVEL_COMCALL AddRef() = 0;
  virtual ULONG QUARVEL_COMCALL Release() = 0;

 protected:
  ~IUnknown() = default;
};

struct ITypeInfo;

struct IDispatch : IUnknown {
  virtual HRESULT QUARVEL_COMCALL GetTypeInfoCount(UINT* pctinfo) = 0;
  virtual HRESULT QUARVEL_COMCALL GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
  virtual HRESULT QUARVEL_COMCALL GetIDsOfNames(REFIID riid, const OLECHAR* const* rgszNames, UINT cNames,
                                LCID lcid, DISPID* rgDispId) = 0;
  virtual HRESULT QUARVEL_COMCALL Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                         DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                         UINT* puArgErr) = 0;

 protected:
  ~IDispatch() = default;
};

// Tells clients which interfaces report failures through error information.
struct ISupportErrorInfo : IUnknown {
  virtual HRESULT QUARVEL_COMCALL InterfaceSupportsErrorInfo(REFIID riid) = 0;

 protected:
  ~ISupportErrorInfo() = default;
};

struct LICINFO {
  int32_t cbLicInfo = sizeof(LICINFO);
  BOOL fRuntimeKeyAvail = 0;
  BOOL fLicVerified = 0;
};

struct IClassFactory : IUnknown {
  virtual HRESULT QUARVEL_COMCALL CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) = 0;
  virtual HRESULT QUARVEL_COMCALL LockServer(BOOL fLock) = 0;

 protected:
  ~IClassFactory() = default;
};

// The licensing-aware factory.
struct IClassFactory2 : IClassFactory {
  virtual HRESULT QUARVEL_COMCALL GetLicInfo(LICINFO* pLicInfo) = 0;
  virtual HRESULT QUARVEL_COMCALL RequestLicKey(DWORD dwReserved, BSTR* pBstrKey) = 0;
  virtual HRESULT QUARVEL_COMCALL CreateInstanceLic(IUnknown* pUnkOuter, IUnknown* pUnkReserved, REFIID riid,
                                    BSTR bstrKey, void** ppv) = 0;

 protected:
  ~IClassFactory2() = default;
};

struct IErrorInfo : IUnknown {
  virtual HRESULT QUARVEL_COMCALL GetGUID(GUID* pGUID) = 0;
  virtual HRESULT QUARVEL_COMCALL GetSource(BSTR* pBstrSource) = 0;
  virtual HRESULT QUARVEL_COMCALL GetDescription(BSTR* pBstrDescription) = 0;
  virtual HRESULT QUARVEL_COMCALL GetHelpFile(BSTR* pBstrHelpFile) = 0;
  virtual HRESULT QUARVEL_COMCALL GetHelpContext(DWORD* pdwHelpContext) = 0;

 protected:
  ~IErrorInfo() = default;
};

struct ICreateErrorInfo : IUnknown {
  virtual HRESULT QUARVEL_COMCALL SetGUID(REFIID rguid) = 0;
  virtual HRESULT QUARVEL_COMCALL SetSource(const OLECHAR* szSource) = 0;
  virtual HRESULT QUARVEL_COMCALL SetDescription(const OLECHAR* szDescription) = 0;
  virtual HRESULT QUARVEL_COMCALL SetHelpFile(const OLECHAR* szHelpFile) = 0;
  virtual HRESULT QUARVEL_COMCALL SetHelpContext(DWORD dwHelpContext) = 0;

 protected:
  ~ICreateErrorInfo() = default;
};

// The error information of the calling thread.
HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo);
HRESULT SetErrorInfo(DWORD dwReserved, IErrorInfo* perrinfo);  // AddRefs
HRESULT GetErrorInfo(DWORD dwReserved, IErrorInfo** pperrinfo);  // hands over and clears

// Holds one interface reference and releases it.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  T** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }
  void reset() {
    if (p_) p_->Release();
    p_ = nullptr;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace quarvel::com
