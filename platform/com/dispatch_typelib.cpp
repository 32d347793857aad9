// Late-bound calls driven by our own type library description: names to
// dispatch ids, the invoke kind, the argument count and the coercion of
// each argument to its declared type are checked here before the member
// runs.
#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/com/autoobject.h"

namespace quarvel::com {

HRESULT DispatchCore::GetTypeInfo(UINT index, ITypeInfo** pp) const {
  if (HRESULT hr = apartment_.Check(); FAILED(hr)) return hr;
  if (!pp) return E_POINTER;
  *pp = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  *pp = CreateTypeInfo(lib_, iface_);
  return S_OK;
}

HRESULT DispatchCore::GetIDsOfNames(const OLECHAR* const* names, UINT count, DISPID* ids) const {
  if (HRESULT hr = apartment_.Check(); FAILED(hr)) return hr;
  if (!names || !ids) return E_POINTER;
  if (count == 0) return S_OK;
  HRESULT hr = S_OK;
  ids[0] = names[0] ? iface_->IdOfName(names[0]) : DISPID_UNKNOWN;
  if (ids[0] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  // Further names are parameter names of that member, matched in any case.
  const MemberDesc* m = nullptr;
  for (const auto& cand : iface_->members)
    if (cand.id == ids[0]) m = &cand;
  for (UINT i = 1; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    if (m && names[i]) {
      std::string want = Utf16ToUtf8(names[i]);
      for (size_t p = 0; p < m->params.size(); ++p) {
        const std::string& have = m->params[p].name;
        if (have.size() == want.size() &&
            std::equal(have.begin(), have.end(), want.begin(), [](char a, char b) {
              return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
          ids[i] = static_cast<DISPID>(p);
      }
    }
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

HRESULT DispatchCore::Invoke(DISPID id, WORD flags, DISPPARAMS* dp, VARIANT* result,
                             EXCEPINFO* excep, UINT* argErr, MemberCall call, void* self) const {
  if (HRESULT hr = apartment_.Check(); FAILED(hr)) return hr;
  if (!dp) return E_POINTER;
  const MemberDesc* m = iface_->Find(id, flags);
  if (!m) return DISP_E_MEMBERNOTFOUND;

  // Where each parameter's argument sits in rgvarg: named arguments come
  // first, in the caller's order, then the positional ones last-first. A
  // property put names its value DISPID_PROPERTYPUT.
  const int want = m->InCount();
  const UINT named = dp->cNamedArgs;
  if (named > dp->cArgs) return E_INVALIDARG;
  if (named > 0 && !dp->rgdispidNamedArgs) return E_POINTER;
  if (dp->cArgs > 0 && !dp->rgvarg) return E_POINTER;
  const UINT positional = dp->cArgs - named;
  if (static_cast<int>(dp->cArgs) > want) return DISP_E_BADPARAMCOUNT;
  std::vector<int> slotOf(m->params.size(), -1);
  for (UINT k = 0; k < positional; ++k) slotOf[k] = static_cast<int>(dp->cArgs - 1 - k);
  for (UINT i = 0; i < named; ++i) {
    DISPID n = dp->rgdispidNamedArgs[i];
    if (n == DISPID_PROPERTYPUT && m->kind == INVOKE_PROPERTYPUT) n = want - 1;
    if (n < 0 || n >= want || slotOf[n] != -1) {
      if (argErr) *argErr = i;
      return DISP_E_PARAMNOTFOUND;
    }
    slotOf[n] = static_cast<int>(i);
  }

  std::vector<VARIANT> args(m->params.size());
  struct Cleanup {
    std::vector<VARIANT>& v;
    ~Cleanup() {
      for (auto& a : v) VariantClear(&a);
    }
  } cleanup{args};

  for (size_t p = 0; p < m->params.size(); ++p) {
    const ParamDesc& pd = m->params[p];
    if (pd.retval || pd.out) continue;
    // Every parameter of our members is required.
    if (slotOf[p] < 0) return DISP_E_BADPARAMCOUNT;
    const UINT slot = static_cast<UINT>(slotOf[p]);
    HRESULT hr = VariantChangeType(&args[p], &dp->rgvarg[slot], 0, pd.type);
    if (FAILED(hr)) {
      if (argErr) *argErr = slot;
      return hr == DISP_E_OVERFLOW ? DISP_E_OVERFLOW : DISP_E_TYPEMISMATCH;
    }
  }

  VARIANT ret;
  HRESULT hr = call(self, *m, args.data(), &ret);
  if (FAILED(hr)) {
    VariantClear(&ret);
    IErrorInfo* info = nullptr;
    if (excep && GetErrorInfo(0, &info) == S_OK && info) {
      ClearExcepInfo(excep);
      info->GetSource(&excep->bstrSource);
      info->GetDescription(&excep->bstrDescription);
      info->GetHelpFile(&excep->bstrHelpFile);
      info->GetHelpContext(&excep->dwHelpContext);
      excep->scode = hr;
      // The thread keeps the information too, for callers that ask for it.
      SetErrorInfo(0, info);
      info->Release();
      return DISP_E_EXCEPTION;
    }
    return hr;
  }
  if (result) {
    VariantClear(result);
    if (m->Retval()) *result = ret;
    else VariantClear(&ret);
  } else {
    VariantClear(&ret);
  }
  return S_OK;
}

}  // namespace quarvel::com
