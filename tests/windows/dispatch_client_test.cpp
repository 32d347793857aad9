// A compiled client of the registered server, as Visual Basic and FoxPro
// programs are: it reaches the object through the system's component
// runtime and calls it late-bound with what script hosts never send (named
// arguments), asks for its type information and error information, and
// aggregates it into an object of its own. Run under Wine from the payload
// folder, after regsvr32 registered the server.
#include <windows.h>
#include <oleauto.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const wchar_t* kData = L"data\\";

class Client : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ASSERT_EQ(CLSIDFromProgID(L"Quarvel.QuarvelX", &clsid), S_OK);
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&disp)),
              S_OK);
  }
  void TearDown() override {
    if (disp) disp->Release();
    CoUninitialize();
  }

  // The ids of a member and of some of its parameters, by name.
  HRESULT Ids(std::vector<const wchar_t*> names, std::vector<DISPID>& ids) {
    ids.assign(names.size(), 12345);
    return disp->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(names.data()), static_cast<UINT>(names.size()),
                               LOCALE_USER_DEFAULT, ids.data());
  }

  // Calls a method with its positional arguments (first to last) followed
  // by named ones; rgvarg holds the named arguments first, then the
  // positional ones last-first, as the calling convention wants.
  HRESULT Call(DISPID member, WORD kind, const std::vector<std::wstring>& positional,
               const std::vector<std::pair<DISPID, std::wstring>>& named, VARIANT* result, UINT* argErr = nullptr,
               std::wstring* exception = nullptr) {
    std::vector<VARIANT> args;
    std::vector<DISPID> names;
    for (const auto& [id, text] : named) {
      VARIANT v;
      VariantInit(&v);
      v.vt = VT_BSTR;
      v.bstrVal = SysAllocString(text.c_str());
      args.push_back(v);
      names.push_back(id);
    }
    for (auto it = positional.rbegin(); it != positional.rend(); ++it) {
      VARIANT v;
      VariantInit(&v);
      v.vt = VT_BSTR;
      v.bstrVal = SysAllocString(it->c_str());
      args.push_back(v);
    }
    DISPPARAMS dp = {args.data(), names.empty() ? nullptr : names.data(), static_cast<UINT>(args.size()),
                     static_cast<UINT>(names.size())};
    EXCEPINFO ex = {};
    UINT err = 0xFFFF;
    HRESULT hr = disp->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, kind, &dp, result, &ex, &err);
    if (argErr) *argErr = err;
    if (exception && hr == DISP_E_EXCEPTION)
      *exception = std::wstring(ex.bstrSource ? ex.bstrSource : L"") + L": " +
                   (ex.bstrDescription ? ex.bstrDescription : L"") + L" " + std::to_wstring(ex.scode);
    SysFreeString(ex.bstrSource);
    SysFreeString(ex.bstrDescription);
    SysFreeString(ex.bstrHelpFile);
    for (auto& a : args) VariantClear(&a);
    return hr;
  }

  static bool Exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

  CLSID clsid = {};
  IDispatch* disp = nullptr;
};

TEST_F(Client, NamedArgumentsReachTheirParameters) {
  std::vector<DISPID> ids;
  ASSERT_EQ(Ids({L"PageCount", L"filename"}, ids), S_OK);
  EXPECT_EQ(ids[0], 0xCF);
  EXPECT_EQ(ids[1], 0);
  VARIANT r;
  VariantInit(&r);
  ASSERT_EQ(Call(ids[0], DISPATCH_METHOD, {}, {{ids[1], std::wstring(kData) + L"sample.pdf"}}, &r), S_OK);
  EXPECT_EQ(r.vt, VT_I4);
  EXPECT_EQ(r.lVal, 2);

  // Every argument named, in an order of the caller's choosing.
  ASSERT_EQ(Ids({L"Convert", L"DestFile", L"Params", L"SourceFile"}, ids), S_OK);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids[2], 2);
  EXPECT_EQ(ids[3], 0);
  EXPECT_EQ(Call(ids[0], DISPATCH_METHOD, {},
                 {{ids[1], L"out\\named-all.jpg"}, {ids[2], L"1 40"}, {ids[3], std::wstring(kData) + L"sample.pdf"}},
                 nullptr),
            S_OK);
  EXPECT_TRUE(Exists(L"out\\named-all.jpg"));

  // The first argument by position, the others by name.
  EXPECT_EQ(Call(ids[0], DISPATCH_METHOD, {std::wstring(kData) + L"sample.pdf"},
                 {{ids[2], L"2 40"}, {ids[1], L"out\\named-mixed.jpg"}}, nullptr),
            S_OK);
  EXPECT_TRUE(Exists(L"out\\named-mixed.jpg"));

  // A property put names its value.
  ASSERT_EQ(Ids({L"LogFile"}, ids), S_OK);
  EXPECT_EQ(Call(ids[0], DISPATCH_PROPERTYPUT, {}, {{DISPID_PROPERTYPUT, L"named.log"}}, nullptr), S_OK);
  ASSERT_EQ(Call(ids[0], DISPATCH_PROPERTYGET, {}, {}, &r), S_OK);
  EXPECT_EQ(r.vt, VT_BSTR);
  EXPECT_STREQ(r.bstrVal, L"named.log");
  VariantClear(&r);
}

// File names outside the ANSI code page reach the file system whole.
TEST_F(Client, FileNamesInAnyScript) {
  const std::wstring source = L"out\\R\u00e9sum\u00e9 \u6587\u4ef6 \u03c0.pdf";
  ASSERT_TRUE(CopyFileW((std::wstring(kData) + L"sample.pdf").c_str(), source.c_str(), FALSE));
  std::vector<DISPID> ids;
  VARIANT r;
  VariantInit(&r);
  ASSERT_EQ(Ids({L"PageCount"}, ids), S_OK);
  ASSERT_EQ(Call(ids[0], DISPATCH_METHOD, {source}, {}, &r), S_OK);
  EXPECT_EQ(r.lVal, 2);

  const std::wstring page = L"out\\\u0441\u0442\u0440\u0430\u043d\u0438\u0446\u0430.jpg";
  ASSERT_EQ(Ids({L"Convert"}, ids), S_OK);
  EXPECT_EQ(Call(ids[0], DISPATCH_METHOD, {source, page, L"1"}, {}, nullptr), S_OK);
  EXPECT_TRUE(Exists(page.c_str()));

  const std::wstring saved = L"out\\\u00dcberarbeitet \u65e5\u672c.pdf";
  ASSERT_EQ(Ids({L"LoadFromFile"}, ids), S_OK);
  EXPECT_EQ(Call(ids[0], DISPATCH_METHOD, {source}, {}, nullptr), S_OK);
  ASSERT_EQ(Ids({L"SaveToFile"}, ids), S_OK);
  EXPECT_EQ(Call(ids[0], DISPATCH_METHOD, {saved}, {}, nullptr), S_OK);
  ASSERT_EQ(Ids({L"ErrorMessage"}, ids), S_OK);
  ASSERT_EQ(Call(ids[0], DISPATCH_PROPERTYGET, {}, {}, &r), S_OK);
  EXPECT_EQ(SysStringLen(r.bstrVal), 0u) << r.bstrVal;
  VariantClear(&r);
  EXPECT_TRUE(Exists(saved.c_str()));
}

TEST_F(Client, WrongNamesAndCountsAreRefused) {
  std::vector<DISPID> ids;
  // An unknown parameter name: the member's id is still given.
  EXPECT_EQ(Ids({L"Convert", L"Source", L"Params"}, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], 0xC9);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
  EXPECT_EQ(ids[2], 2);
  EXPECT_EQ(Ids({L"NoSuchMember"}, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], DISPID_UNKNOWN);

  // The system's dispatch refuses a parameter id the member does not have,
  // and a required parameter left out; the member does not run.
  VARIANT r;
  VariantInit(&r);
  EXPECT_TRUE(FAILED(Call(0xCF, DISPATCH_METHOD, {}, {{7, L"x.pdf"}}, &r)));
  EXPECT_EQ(Call(0xC9, DISPATCH_METHOD, {}, {{0, std::wstring(kData) + L"sample.pdf"}, {1, L"out\\never.jpg"}}, &r),
            DISP_E_BADPARAMCOUNT);
  EXPECT_FALSE(Exists(L"out\\never.jpg"));
}

TEST_F(Client, TypeInformationDescribesTheMembers) {
  UINT count = 0;
  ASSERT_EQ(disp->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 1u);
  ITypeInfo* ti = nullptr;
  ASSERT_EQ(disp->GetTypeInfo(0, LOCALE_USER_DEFAULT, &ti), S_OK);
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(ti->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_DISPATCH);
  EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FDUAL);
  ti->ReleaseTypeAttr(attr);

  BSTR name = nullptr, doc = nullptr;
  ASSERT_EQ(ti->GetDocumentation(0xCF, &name, &doc, nullptr, nullptr), S_OK);
  EXPECT_STREQ(name, L"PageCount");
  EXPECT_STREQ(doc, L"Number of pages of a PDF file, 0 when it cannot be counted");
  SysFreeString(name);
  SysFreeString(doc);

  BSTR names[4] = {};
  UINT got = 0;
  ASSERT_EQ(ti->GetNames(0xC9, names, 4, &got), S_OK);
  ASSERT_EQ(got, 4u);
  EXPECT_STREQ(names[0], L"Convert");
  EXPECT_STREQ(names[1], L"SourceFile");
  EXPECT_STREQ(names[3], L"Params");
  for (BSTR& n : names) SysFreeString(n);

  ITypeLib* lib = nullptr;
  UINT index = 0;
  ASSERT_EQ(ti->GetContainingTypeLib(&lib, &index), S_OK);
  ASSERT_EQ(lib->GetDocumentation(-1, &name, nullptr, nullptr, nullptr), S_OK);
  EXPECT_STREQ(name, L"Quarvel");
  SysFreeString(name);
  lib->Release();
  ti->Release();
}

TEST_F(Client, ALateBoundFailureArrivesAsAnException) {
  // Late-bound, the failure arrives in the exception information.
  const std::wstring source = std::wstring(kData) + L"sample.pdf";
  VARIANT r;
  VariantInit(&r);
  std::wstring exception;
  EXPECT_EQ(Call(0xC9, DISPATCH_METHOD, {source, L"no-such-folder\\x.jpg", L""}, {}, &r, nullptr, &exception),
            DISP_E_EXCEPTION);
  EXPECT_EQ(exception.rfind(L"Quarvel.QuarvelX: Cannot create the output file", 0), 0u) << exception.c_str();
  EXPECT_NE(exception.find(std::to_wstring(E_UNEXPECTED)), std::wstring::npos);
}

// An early-bound client calls the dual interface's function table (with the
// callee-cleans convention on 32-bit Windows) and asks the thread for the
// error information when a call fails.
TEST_F(Client, TheFunctionTableWorksAndFailuresLeaveErrorInformation) {
  ITypeInfo* dispInfo = nullptr;
  ASSERT_EQ(disp->GetTypeInfo(0, LOCALE_USER_DEFAULT, &dispInfo), S_OK);
  HREFTYPE ref = 0;
  ITypeInfo* ti = nullptr;
  ASSERT_EQ(dispInfo->GetRefTypeOfImplType(-1, &ref), S_OK);
  ASSERT_EQ(dispInfo->GetRefTypeInfo(ref, &ti), S_OK);
  dispInfo->Release();
  TYPEATTR* attr = nullptr;
  ASSERT_EQ(ti->GetTypeAttr(&attr), S_OK);
  EXPECT_EQ(attr->typekind, TKIND_INTERFACE);
  const IID iid = attr->guid;
  // Where PageCount and Convert sit in the table.
  short pageCount = -1, convert = -1;
  for (UINT i = 0; i < attr->cFuncs; ++i) {
    FUNCDESC* fd = nullptr;
    ASSERT_EQ(ti->GetFuncDesc(i, &fd), S_OK);
    if (fd->memid == 0xCF) pageCount = fd->oVft;
    if (fd->memid == 0xC9) convert = fd->oVft;
    ti->ReleaseFuncDesc(fd);
  }
  ti->ReleaseTypeAttr(attr);
  ti->Release();
  ASSERT_GT(pageCount, 0);
  ASSERT_GT(convert, 0);

  IUnknown* iface = nullptr;
  ASSERT_EQ(disp->QueryInterface(iid, reinterpret_cast<void**>(&iface)), S_OK);
  ISupportErrorInfo* support = nullptr;
  ASSERT_EQ(disp->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(iid), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IClassFactory), S_FALSE);
  support->Release();

  BSTR file = SysAllocString(L"data\\sample.pdf");
  LONG count = 0;
  VARIANT a0, a1, ret;
  VariantInit(&a0);
  VariantInit(&a1);
  VariantInit(&ret);
  a0.vt = VT_BSTR;
  a0.bstrVal = file;
  a1.vt = VT_BYREF | VT_I4;
  a1.plVal = &count;
  VARTYPE types2[] = {VT_BSTR, VT_BYREF | VT_I4};
  VARIANTARG* args2[] = {&a0, &a1};
  ASSERT_EQ(DispCallFunc(iface, pageCount, CC_STDCALL, VT_ERROR, 2, types2, args2, &ret), S_OK);
  EXPECT_EQ(ret.scode, S_OK);
  EXPECT_EQ(count, 2);

  BSTR source = SysAllocString(L"data\\sample.pdf");
  BSTR dest = SysAllocString(L"no-such-folder\\x.jpg");
  BSTR params = SysAllocString(L"");
  VARIANT c0, c1, c2;
  VariantInit(&c0);
  VariantInit(&c1);
  VariantInit(&c2);
  c0.vt = c1.vt = c2.vt = VT_BSTR;
  c0.bstrVal = source;
  c1.bstrVal = dest;
  c2.bstrVal = params;
  VARTYPE types3[] = {VT_BSTR, VT_BSTR, VT_BSTR};
  VARIANTARG* args3[] = {&c0, &c1, &c2};
  SetErrorInfo(0, nullptr);
  ASSERT_EQ(DispCallFunc(iface, convert, CC_STDCALL, VT_ERROR, 3, types3, args3, &ret), S_OK);
  EXPECT_EQ(ret.scode, E_UNEXPECTED);
  IErrorInfo* info = nullptr;
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  BSTR from = nullptr, description = nullptr;
  info->GetSource(&from);
  info->GetDescription(&description);
  EXPECT_STREQ(from, L"Quarvel.QuarvelX");
  EXPECT_NE(std::wstring(description).find(L"Cannot create the output file"), std::wstring::npos);
  SysFreeString(from);
  SysFreeString(description);
  info->Release();
  for (BSTR b : {file, source, dest, params}) SysFreeString(b);
  iface->Release();
}

// An outer object that aggregates the server: it hands out the inner
// object's interfaces as its own, and those count references on it.
class Outer : public IUnknown {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown) {
      *out = static_cast<IUnknown*>(this);
      AddRef();
      return S_OK;
    }
    return inner->QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  IUnknown* inner = nullptr;
  ULONG refs = 1;
};

TEST_F(Client, AggregatesIntoAnOuterObject) {
  Outer outer;
  // Aggregation asks for the inner object's own IUnknown, and nothing else.
  IDispatch* wrong = nullptr;
  EXPECT_EQ(CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&wrong)),
            CLASS_E_NOAGGREGATION);
  ASSERT_EQ(
      CoCreateInstance(clsid, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)),
      S_OK);
  EXPECT_EQ(outer.refs, 1u);

  IDispatch* d = nullptr;
  ASSERT_EQ(outer.QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)), S_OK);
  EXPECT_EQ(outer.refs, 2u);  // the inner object's interfaces count on the outer one
  IUnknown* identity = nullptr;
  ASSERT_EQ(d->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
  EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
  identity->Release();

  // It still works through the outer object.
  const wchar_t* member = L"PageCount";
  DISPID id = 0;
  ASSERT_EQ(d->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(&member), 1, LOCALE_USER_DEFAULT, &id), S_OK);
  VARIANT arg, r;
  VariantInit(&arg);
  VariantInit(&r);
  arg.vt = VT_BSTR;
  arg.bstrVal = SysAllocString(L"data\\sample.pdf");
  DISPPARAMS dp = {&arg, nullptr, 1, 0};
  EXPECT_EQ(d->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, &r, nullptr, nullptr), S_OK);
  EXPECT_EQ(r.lVal, 2);
  VariantClear(&arg);
  d->Release();
  EXPECT_EQ(outer.refs, 1u);
  EXPECT_EQ(outer.inner->Release(), 0u);
}

}  // namespace
