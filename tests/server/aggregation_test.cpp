// The converter as a part of an outer object: the factory hands the outer
// object the part's own unknown, the part's interfaces answer for the outer
// object, and the part lives exactly as long as the outer object holds it.
#include <gtest/gtest.h>

#include "platform/com/com.h"
#include "server/server.h"

using namespace quarvel;
using namespace quarvel::com;

namespace {

// A minimal outer object: its own identity and reference count; IDispatch
// and the converter's interface come from the part it aggregates.
class Outer final : public IUnknown {
 public:
  HRESULT QUARVEL_COMCALL QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown) {
      *ppv = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return inner ? inner->QueryInterface(riid, ppv) : E_NOINTERFACE;
  }
  ULONG QUARVEL_COMCALL AddRef() override { return ++refs; }
  ULONG QUARVEL_COMCALL Release() override { return --refs; }

  ULONG refs = 1;
  IUnknown* inner = nullptr;
};

}  // namespace

TEST(Aggregation, ThePartAnswersForTheOuterObject) {
  ComPtr<IClassFactory2> factory;
  *factory.put() = server::CreateQuarvelXFactory();
  Outer outer;
  const int liveBefore = server::LiveObjects();

  // Only the part's unknown may be asked for when aggregating.
  void* refused = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->CreateInstance(&outer, IID_IDispatch, &refused), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(refused, nullptr);

  void* innerRaw = nullptr;
  ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, &innerRaw), S_OK);
  outer.inner = static_cast<IUnknown*>(innerRaw);
  EXPECT_EQ(server::LiveObjects(), liveBefore + 1);

  // The converter's interface, reached through the outer object, counts on
  // the outer object and gives the outer object's identity back.
  void* dispatchRaw = nullptr;
  ASSERT_EQ(outer.QueryInterface(IID_IDispatch, &dispatchRaw), S_OK);
  auto* dispatch = static_cast<IDispatch*>(dispatchRaw);
  EXPECT_EQ(outer.refs, 2u);
  void* identity = nullptr;
  ASSERT_EQ(dispatch->QueryInterface(IID_IUnknown, &identity), S_OK);
  EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
  EXPECT_EQ(outer.refs, 3u);
  outer.Release();

  // Late-bound calls work as on a plain object.
  const OLECHAR* name = u"ConvertString";
  DISPID id = 0;
  ASSERT_EQ(dispatch->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id), S_OK);
  VARIANT args[2] = {MakeBstr("b"), MakeBstr("a")};
  DISPPARAMS params{args, nullptr, 2, 0};
  VARIANT result;
  EXPECT_EQ(dispatch->Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
  VariantClear(&result);
  for (VARIANT& a : args) VariantClear(&a);
  dispatch->Release();
  EXPECT_EQ(outer.refs, 1u);

  // The part's own unknown answers for itself and ends the part.
  void* innerAgain = nullptr;
  ASSERT_EQ(outer.inner->QueryInterface(IID_IUnknown, &innerAgain), S_OK);
  EXPECT_EQ(innerAgain, innerRaw);
  outer.inner->Release();
  EXPECT_EQ(server::LiveObjects(), liveBefore + 1);
  outer.inner->Release();
  outer.inner = nullptr;
  EXPECT_EQ(server::LiveObjects(), liveBefore);
}
