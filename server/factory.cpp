// The class factory of QuarvelX: every creation request makes a new object.
#include <atomic>

#include "server/server.h"

namespace quarvel::server {
namespace {

using namespace quarvel::com;

class QuarvelXFactory final : public RefCounted<IClassFactory2> {
 public:
  QuarvelXFactory() { ++LiveObjects(); }
  ~QuarvelXFactory() override { --LiveObjects(); }

  HRESULT QUARVEL_COMCALL CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // An outer object asks for the part's own unknown, and only for that.
    if (outer && !(riid == IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    TQuarvelX* obj;
    try {
      obj = new TQuarvelX();
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    if (outer) {
      obj->Aggregate(outer);
      *ppv = obj->Inner();  // the creator's reference
      return S_OK;
    }
    HRESULT hr = obj->QueryInterface(riid, ppv);
    obj->Release();
    return hr;
  }
  HRESULT QUARVEL_COMCALL LockServer(BOOL lock) override {
    if (lock) ++ServerLocks();
    else if (ServerLocks() > 0) --ServerLocks();
    return S_OK;
  }

  // The class needs no licence: licensed creation is plain creation.
  HRESULT QUARVEL_COMCALL GetLicInfo(LICINFO* info) override {
    if (!info) return E_POINTER;
    info->cbLicInfo = sizeof(LICINFO);
    info->fRuntimeKeyAvail = 1;
    info->fLicVerified = 1;
    return S_OK;
  }
  HRESULT QUARVEL_COMCALL RequestLicKey(DWORD, BSTR* key) override {
    if (!key) return E_POINTER;
    *key = BstrFromUtf8("");
    return S_OK;
  }
  HRESULT QUARVEL_COMCALL CreateInstanceLic(IUnknown* outer, IUnknown*, REFIID riid, BSTR, void** ppv) override {
    return CreateInstance(outer, riid, ppv);
  }

 private:
  void* Lookup(REFIID riid) override {
    if (riid == IID_IClassFactory || riid == IID_IClassFactory2) return static_cast<IClassFactory2*>(this);
    return nullptr;
  }
};

}  // namespace

com::IClassFactory2* CreateQuarvelXFactory() { return new QuarvelXFactory(); }

}  // namespace quarvel::server
