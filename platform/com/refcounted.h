// RefCounted: reference counting and QueryInterface for an object that
// implements the interfaces Ifaces, written once for every object of the
// component layer and the server.
#pragma once

#include <atomic>

#include "platform/com/unknown.h"

namespace quarvel::com {

// An object starts with one reference, its creator's, and deletes itself
// when the last is released. QueryInterface answers IUnknown with the first
// interface and every other id with what Lookup gives.
template <class First, class... Rest>
class RefCounted : public First, public Rest... {
 public:
  HRESULT QUARVEL_COMCALL QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = riid == IID_IUnknown ? static_cast<First*>(this) : Lookup(riid);
    if (!*ppv) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG QUARVEL_COMCALL AddRef() override { return ++refs_; }
  ULONG QUARVEL_COMCALL Release() override {
    const ULONG r = --refs_;
    if (r == 0) delete this;
    return r;
  }

 protected:
  RefCounted() = default;
  virtual ~RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  // The interface pointer that answers riid (never IUnknown), or nullptr.
  virtual void* Lookup(REFIID riid) = 0;

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace quarvel::com
