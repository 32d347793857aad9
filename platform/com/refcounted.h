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
//
// An object can be aggregated: made as a part of an outer object, whose
// unknown then answers for it. Its interfaces pass QueryInterface, AddRef
// and Release on to the outer unknown, and the outer object holds the
// part's own (inner) unknown, which counts the part's references and knows
// its interfaces.
template <class First, class... Rest>
class RefCounted : public First, public Rest... {
 public:
  HRESULT QUARVEL_COMCALL QueryInterface(REFIID riid, void** ppv) override {
    if (outer_) return outer_->QueryInterface(riid, ppv);
    return InnerQueryInterface(riid, ppv);
  }
  ULONG QUARVEL_COMCALL AddRef() override { return outer_ ? outer_->AddRef() : ++refs_; }
  ULONG QUARVEL_COMCALL Release() override { return outer_ ? outer_->Release() : InnerRelease(); }

  // Makes the object a part of outer (borrowed: the outer object owns the
  // part through Inner()). Only right after creation, before the object's
  // first reference is handed out.
  void Aggregate(IUnknown* outer) { outer_ = outer; }
  // The part's own unknown, holding the creator's reference.
  IUnknown* Inner() { return &inner_; }

 protected:
  RefCounted() : inner_(*this) {}
  virtual ~RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  // The interface pointer that answers riid (never IUnknown), or nullptr.
  virtual void* Lookup(REFIID riid) = 0;

 private:
  // The unknown that does not pass calls on.
  class InnerUnknown final : public IUnknown {
   public:
    explicit InnerUnknown(RefCounted& self) : self_(self) {}
    HRESULT QUARVEL_COMCALL QueryInterface(REFIID riid, void** ppv) override {
      return self_.InnerQueryInterface(riid, ppv);
    }
    ULONG QUARVEL_COMCALL AddRef() override { return ++self_.refs_; }
    ULONG QUARVEL_COMCALL Release() override { return self_.InnerRelease(); }

   private:
    RefCounted& self_;
  };

  HRESULT InnerQueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown) {
      // An aggregated part's identity is its inner unknown.
      *ppv = outer_ ? static_cast<void*>(&inner_) : static_cast<void*>(static_cast<First*>(this));
      ++refs_;
      return S_OK;
    }
    *ppv = Lookup(riid);
    if (!*ppv) return E_NOINTERFACE;
    // The interface handed out counts on the outer object when there is one.
    static_cast<IUnknown*>(*ppv)->AddRef();
    return S_OK;
  }
  ULONG InnerRelease() {
    const ULONG r = --refs_;
    if (r == 0) delete this;
    return r;
  }

  std::atomic<ULONG> refs_{1};
  IUnknown* outer_ = nullptr;
  InnerUnknown inner_;
};

}  // namespace quarvel::com
