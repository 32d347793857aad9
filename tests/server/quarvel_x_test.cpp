// The converter object driven in-process, with an engine double.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

#include "fake_engine.h"
#include "platform/com/com.h"
#include "server/server.h"

using namespace quarvel;
using namespace quarvel::com;
using quarvel::testing::EngineScript;
using quarvel::testing::FakeEngine;

namespace {

// Each test gets a fresh object whose engine is a FakeEngine working from script. The test sets
// flags in script to steer the engine and reads script.calls to see what it was asked to do. The
// double holds a pointer to script, so a flag changed halfway through a test takes effect from the
// next call.
class QuarvelXTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The factory is static state shared by the whole class, so it must be in place before the
    // object is constructed. The lambda captures the fixture, which is why TearDown has to take it
    // out again.
    server::TQuarvelX::SetEngineFactory([this] { return std::make_unique<FakeEngine>(&script); });
    obj = new server::TQuarvelX();
  }
  void TearDown() override {
    // The object goes first, while script is still alive for its engine; a null factory then
    // brings back the real engine for later tests.
    obj->Release();
    server::TQuarvelX::SetEngineFactory(nullptr);
  }
  std::string Message() {
    Bstr m;
    EXPECT_EQ(obj->get_ErrorMessage(m.out()), S_OK);
    return m.utf8();
  }
  // Clearing the log first means the returned list covers this one Convert. S_OK is expected even
  // when the load fails, because the failure is reported through ErrorMessage.
  std::vector<std::string> ConvertCalls(const char* params) {
    script.calls.clear();
    Bstr src("in.pdf"), dst("out.jpg"), p(params);
    EXPECT_EQ(obj->Convert(src.get(), dst.get(), p.get()), S_OK);
    return script.calls;
  }

  EngineScript script;
  server::TQuarvelX* obj = nullptr;
};

// The first word of the parameters picks the page and the second the quality. A page of 0 or less,
// or one that does not read as a number, renders the whole document. For "abc 60" the page reads
// as 0 and the quality as 60, so the calls are Load, Quality 60, RenderDoc 1-5.
TEST_F(QuarvelXTest, ConvertReadsPageAndQualityFromParams) {
  using V = std::vector<std::string>;
  // Without a second word the engine gets no Quality call at all.
  EXPECT_EQ(ConvertCalls(""), (V{"Load", "RenderDoc 1-5"}));
  EXPECT_EQ(ConvertCalls("0"), (V{"Load", "RenderDoc 1-5"}));
  EXPECT_EQ(ConvertCalls("3"), (V{"Load", "RenderPage 3 dpi 96 opt 1"}));
  EXPECT_EQ(ConvertCalls("  0    50  "), (V{"Load", "Quality 50", "RenderDoc 1-5"}));
  EXPECT_EQ(ConvertCalls("-4 150"), (V{"Load", "Quality 150", "RenderDoc 1-5"}));
  // A comma or a tab does not separate words, so "2,80" is one word that reads as 0: the whole
  // document is rendered and no quality is set.
  EXPECT_EQ(ConvertCalls("2,80"), (V{"Load", "RenderDoc 1-5"}));
  EXPECT_EQ(ConvertCalls("2\t80"), (V{"Load", "RenderDoc 1-5"}));
  EXPECT_EQ(ConvertCalls("abc 60"), (V{"Load", "Quality 60", "RenderDoc 1-5"}));
  EXPECT_EQ(ConvertCalls("$A 90"), (V{"Load", "Quality 90", "RenderPage 10 dpi 96 opt 1"}));
  EXPECT_EQ(ConvertCalls("2 80 extra words"), (V{"Load", "Quality 80", "RenderPage 2 dpi 96 opt 1"}));
  EXPECT_EQ(Message(), "");
}

TEST_F(QuarvelXTest, ConvertOfAnUnreadableSourceRendersNothingAndSaysWhy) {
  script.loadSucceeds = false;
  // The log ends at Load: a failed load stops the conversion before any quality or render call.
  EXPECT_EQ(ConvertCalls("0"), std::vector<std::string>{"Load"});
  EXPECT_EQ(Message(), "Convert: cannot open \"in.pdf\" (401: not found or not a readable PDF)");
  // The next call starts with a clean message.
  EXPECT_EQ(obj->About(), S_OK);
  EXPECT_EQ(Message(), "");
}

TEST_F(QuarvelXTest, FailedLoadAndSaveAreReportedWithoutRaising) {
  script.loadSucceeds = false;
  // The code chooses the text in the brackets, so 404 reads as a refused password where 401 meant
  // an unreadable file.
  script.loadError = 404;
  Bstr f("secret.pdf");
  EXPECT_EQ(obj->LoadFromFile(f.get()), S_OK);
  EXPECT_EQ(Message(), "LoadFromFile: cannot open \"secret.pdf\" (404: password not accepted)");

  script.saveSucceeds = false;
  script.calls.clear();
  Bstr out("/no/such/folder/out.pdf");
  EXPECT_EQ(obj->SaveToFile(out.get()), S_OK);
  EXPECT_EQ(script.calls, std::vector<std::string>{"Save"});  // nothing to stamp
  EXPECT_EQ(Message(), "SaveToFile: cannot write \"/no/such/folder/out.pdf\"");

  // The same object and path succeed now. The producer is fixed after Save and only if Save
  // worked, and the earlier message is gone.
  script.saveSucceeds = true;
  script.calls.clear();
  EXPECT_EQ(obj->SaveToFile(out.get()), S_OK);
  EXPECT_EQ(script.calls, (std::vector<std::string>{"Save", "FixProducer"}));
  EXPECT_EQ(Message(), "");
}

TEST(QuarvelXRealEngine, FileFailuresEndWithTheSystemsReason) {
  // The real engine: the codes and their texts stay, the reason follows.
  server::TQuarvelX::SetEngineFactory(nullptr);
  auto* obj = new server::TQuarvelX();
  // A folder exists but cannot be read as a file, which gives a predictable system reason on the
  // end of the message.
  const std::string folder = ::testing::TempDir();
  const struct {
    const char* Member;
    std::string Expected;
  } cases[] = {
      {"LoadFromFile", "LoadFromFile: cannot open \"" + folder + "\" (401: not found or not a readable PDF): Is a directory"},
      {"PageCount", "PageCount: cannot open \"" + folder + "\" (411: file not found): Is a directory"},
  };
  // One bad path gives 401 through LoadFromFile and 411 through PageCount, so the code depends on
  // the operation as well as the cause.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Member);
    Bstr file(folder.c_str());
    int32_t count = -1;
    EXPECT_EQ(std::string(c.Member) == "PageCount" ? obj->PageCount(file.get(), &count) : obj->LoadFromFile(file.get()), S_OK);
    Bstr m;
    EXPECT_EQ(obj->get_ErrorMessage(m.out()), S_OK);
    EXPECT_EQ(m.utf8(), c.Expected);
  }
  obj->Release();
}

TEST(QuarvelXRealEngine, DamagedFilesAreCountedByTheRepairingLoad) {
  server::TQuarvelX::SetEngineFactory(nullptr);
  auto* obj = new server::TQuarvelX();
  // Three pages whose cross-reference offset points nowhere, and the same
  // file cut before its table: both load with repair.
  std::string pdf = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                    "2 0 obj\n<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 10 10] >>\nendobj\n";
  // Adds objects 3, 4 and 5, the ones listed in Kids. They have no MediaBox of their own and
  // inherit it from object 2.
  for (int page = 3; page <= 5; ++page) {
    pdf += std::to_string(page) + " 0 obj\n<< /Type /Page /Parent 2 0 R >>\nendobj\n";
  }
  // The copy has to be taken here, before the table and trailer are appended.
  const std::string cut = pdf;
  // The offset 99999 lies far past the end of this file of a few hundred bytes, so the table
  // cannot be found through it.
  pdf += "xref\n0 1\n0000000000 65535 f \ntrailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n99999\n%%EOF\n";
  const struct {
    const char* Name;
    std::string Bytes;
    int32_t Count;
  } cases[] = {{"bad-offset.pdf", pdf, 3}, {"cut.pdf", cut, 3}, {"not-a-pdf.pdf", "hello", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = ::testing::TempDir() + c.Name;
    // The stream is a temporary, destroyed at the end of this statement, so the bytes are on disk
    // before PageCount opens the file.
    std::ofstream(path, std::ios::binary) << c.Bytes;
    Bstr file(path.c_str());
    // Starting from -1 shows that the 0 expected for "hello" was really written by the call.
    int32_t count = -1;
    EXPECT_EQ(obj->PageCount(file.get(), &count), S_OK);
    EXPECT_EQ(count, c.Count);
    Bstr m;
    EXPECT_EQ(obj->get_ErrorMessage(m.out()), S_OK);
    // A repaired file counts as a success and leaves no message; a count of 0 must come with one.
    EXPECT_EQ(m.utf8().empty(), c.Count > 0) << m.utf8();
    std::remove(path.c_str());
  }
  obj->Release();
}

TEST_F(QuarvelXTest, AFailingBodyReturnsUnexpectedWithErrorInformation) {
  // The engine double throws when the form is used. The exception must not cross the interface: it
  // becomes an HRESULT, an error object and the ErrorMessage text.
  script.formThrows = true;
  int32_t count = 1234;
  EXPECT_EQ(obj->get_FormFieldCount(&count), E_UNEXPECTED);
  EXPECT_EQ(count, 1234);  // integer results are written only on success
  IErrorInfo* info = nullptr;
  // The caller owns the reference it gets here and releases it once the three values have been
  // read.
  ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
  Bstr source, description;
  info->GetSource(source.out());
  info->GetDescription(description.out());
  GUID g;
  info->GetGUID(&g);
  info->Release();
  EXPECT_EQ(source.utf8(), "Quarvel.QuarvelX");
  EXPECT_EQ(description.utf8(), "the field list is damaged");
  EXPECT_EQ(g, server::IidIQuarvelX());
  EXPECT_EQ(Message(), "the field list is damaged");

  // Through late binding the same failure arrives as an exception.
  DISPID id;
  // Written in lower case on purpose: member names are found whatever their case.
  const OLECHAR* name = u"formfieldcount";
  ASSERT_EQ(obj->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id), S_OK);
  DISPPARAMS none;
  VARIANT result;
  EXCEPINFO ex;
  // Invoke itself returns DISP_E_EXCEPTION, and the E_UNEXPECTED of the direct call moves into
  // ex.scode with the same source and description.
  EXPECT_EQ(obj->Invoke(id, GUID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, &ex, nullptr), DISP_E_EXCEPTION);
  EXPECT_EQ(ex.scode, E_UNEXPECTED);
  EXPECT_EQ(BstrToUtf8(ex.bstrSource), "Quarvel.QuarvelX");
  EXPECT_EQ(BstrToUtf8(ex.bstrDescription), "the field list is damaged");
  ClearExcepInfo(&ex);
  // Takes away an error object that this call may have left on the thread, so that later tests do
  // not find it.
  if (GetErrorInfo(0, &info) == S_OK) info->Release();
}

TEST_F(QuarvelXTest, InvokeChecksKindCountAndTypes) {
  // Takes the arguments in reading order and reverses them, because rgvarg holds the last argument
  // first. The vector is a copy, and its variants are cleared after the call whatever the result.
  auto invoke = [&](DISPID id, WORD kind, std::vector<VARIANT> args, VARIANT* result) {
    std::reverse(args.begin(), args.end());
    DISPPARAMS dp;
    dp.rgvarg = args.empty() ? nullptr : args.data();
    dp.cArgs = static_cast<UINT>(args.size());
    // A property put passes its new value as a named argument with this reserved id. The variable
    // is declared outside the if because dp keeps a pointer to it until Invoke returns.
    DISPID put = DISPID_PROPERTYPUT;
    if (kind == DISPATCH_PROPERTYPUT) {
      dp.cNamedArgs = 1;
      dp.rgdispidNamedArgs = &put;
    }
    HRESULT hr = obj->Invoke(id, GUID_NULL, 0, kind, &dp, result, nullptr, nullptr);
    for (auto& a : args) VariantClear(&a);
    return hr;
  };
  VARIANT r;
  EXPECT_EQ(invoke(0xCB, DISPATCH_METHOD, {MakeI4(1)}, &r), DISP_E_BADPARAMCOUNT);
  EXPECT_EQ(invoke(0x99, DISPATCH_METHOD, {}, &r), DISP_E_MEMBERNOTFOUND);
  // The kind of call is part of the lookup: a put on 0xCC gets the same answer as the unknown id
  // 0x99.
  EXPECT_EQ(invoke(0xCC, DISPATCH_PROPERTYPUT, {MakeBstr("x")}, &r), DISP_E_MEMBERNOTFOUND);
  // Coercion is tried in both directions, but "many" has no numeric reading, while the 12 below
  // becomes the string "12".
  EXPECT_EQ(invoke(0xD6, DISPATCH_METHOD, {MakeBstr("many")}, &r), DISP_E_TYPEMISMATCH);
  // The put of LogFile, then its get, with a number coerced to a string.
  EXPECT_EQ(invoke(0xCA, DISPATCH_PROPERTYPUT, {MakeI4(12)}, &r), S_OK);
  EXPECT_EQ(invoke(0xCA, DISPATCH_PROPERTYGET, {}, &r), S_OK);
  EXPECT_EQ(r.vt, VT_BSTR);
  EXPECT_EQ(BstrToUtf8(r.bstrVal), "12");
  // The returned string belongs to the caller and must be freed before r is used again.
  VariantClear(&r);
  // ConvertString's result is an empty (null) string.
  EXPECT_EQ(invoke(0xCD, DISPATCH_METHOD, {MakeBstr("a"), MakeBstr("b")}, &r), S_OK);
  EXPECT_EQ(r.vt, VT_BSTR);
  EXPECT_EQ(r.bstrVal, nullptr);
}

TEST_F(QuarvelXTest, NamedArgumentsReachTheirParameters) {
  // Named arguments come first in rgvarg, positional ones last-first after them.
  auto invoke = [&](const std::vector<const char*>& names, std::vector<std::string> positional,
                    std::vector<std::string> namedValues, UINT* argErr = nullptr) {
    std::vector<std::u16string> wide;
    for (const char* n : names) wide.push_back(std::u16string(n, n + std::strlen(n)));
    // The pointers are taken after wide is complete, since a growing vector could move the strings
    // they point to.
    std::vector<const OLECHAR*> ptrs;
    for (auto& w : wide) ptrs.push_back(w.c_str());
    std::vector<DISPID> ids(names.size());
    HRESULT hr = obj->GetIDsOfNames(GUID_NULL, ptrs.data(), static_cast<UINT>(ptrs.size()), 0, ids.data());
    if (FAILED(hr)) return hr;
    std::vector<VARIANT> args;
    for (auto& v : namedValues) args.push_back(MakeBstr(v.c_str()));
    for (auto it = positional.rbegin(); it != positional.rend(); ++it) args.push_back(MakeBstr(it->c_str()));
    DISPPARAMS dp;
    dp.rgvarg = args.data();
    dp.cArgs = static_cast<UINT>(args.size());
    // ids[0] is the member itself, so the parameter ids start one further on. The count comes from
    // namedValues, and ids beyond it are not passed.
    dp.rgdispidNamedArgs = ids.data() + 1;
    dp.cNamedArgs = static_cast<UINT>(namedValues.size());
    script.calls.clear();
    hr = obj->Invoke(ids[0], GUID_NULL, 0, DISPATCH_METHOD, &dp, nullptr, nullptr, argErr);
    for (auto& a : args) VariantClear(&a);
    return hr;
  };
  using V = std::vector<std::string>;
  const V rendered{"Load", "Quality 50", "RenderPage 3 dpi 96 opt 1"};
  EXPECT_EQ(invoke({"Convert", "params", "DestFile", "SourceFile"}, {}, {"3 50", "out.jpg", "in.pdf"}), S_OK);
  EXPECT_EQ(script.calls, rendered);
  // The positional "in.pdf" comes after the two named values in rgvarg and still fills the first
  // parameter, SourceFile.
  EXPECT_EQ(invoke({"Convert", "Params", "DestFile"}, {"in.pdf"}, {"3 50", "out.jpg"}), S_OK);
  EXPECT_EQ(script.calls, rendered);

  UINT argErr = 99;
  EXPECT_EQ(invoke({"Convert", "Source"}, {}, {"in.pdf"}), DISP_E_UNKNOWNNAME);
  // A required parameter left out, and one given twice.
  EXPECT_EQ(invoke({"Convert", "SourceFile", "DestFile"}, {}, {"in.pdf", "out.jpg"}), DISP_E_BADPARAMCOUNT);
  // Three arguments match the count Convert needs, so the clash itself is what gets refused:
  // "out.jpg" already fills DestFile by position. The error index 0 is the place of "x.jpg" in
  // rgvarg.
  EXPECT_EQ(invoke({"Convert", "DestFile", "SourceFile"}, {"in.pdf", "out.jpg"}, {"x.jpg"}, &argErr),
            DISP_E_PARAMNOTFOUND);
  EXPECT_EQ(argErr, 0u);
  EXPECT_TRUE(script.calls.empty());

  // A parameter id the member does not have.
  Bstr file("in.pdf");
  VARIANT arg;
  arg.vt = VT_BSTR;
  // The variant borrows the string from file, which frees it, so arg is not cleared here.
  arg.bstrVal = file.get();
  DISPID bad = 7;
  DISPPARAMS dp;
  dp.rgvarg = &arg;
  dp.cArgs = 1;
  dp.rgdispidNamedArgs = &bad;
  dp.cNamedArgs = 1;
  VARIANT r;
  EXPECT_EQ(obj->Invoke(0xCF, GUID_NULL, 0, DISPATCH_METHOD, &dp, &r, nullptr, &argErr), DISP_E_PARAMNOTFOUND);
  EXPECT_EQ(argErr, 0u);
  // Two named arguments out of one in total is impossible. The counts alone must settle it,
  // because the id array has a single element.
  dp.cNamedArgs = 2;
  EXPECT_EQ(obj->Invoke(0xCF, GUID_NULL, 0, DISPATCH_METHOD, &dp, &r, nullptr, &argErr), E_INVALIDARG);
}

// The object belongs to the thread that created it. Direct calls, name lookup and Invoke are all
// refused elsewhere, and the object still works on its own thread afterwards.
TEST_F(QuarvelXTest, CallsFromAnotherThreadAreRefused) {
  std::thread([&] {
    Bstr b;
    EXPECT_EQ(obj->get_LogFile(b.out()), RPC_E_WRONG_THREAD);
    DISPID id;
    const OLECHAR* name = u"About";
    EXPECT_EQ(obj->GetIDsOfNames(GUID_NULL, &name, 1, 0, &id), RPC_E_WRONG_THREAD);
    DISPPARAMS none;
    EXPECT_EQ(obj->Invoke(0xCB, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), RPC_E_WRONG_THREAD);
  }).join();
  EXPECT_EQ(obj->About(), S_OK);
}

TEST_F(QuarvelXTest, TypeInfoDescribesEveryMember) {
  ITypeInfo* ti = nullptr;
  ASSERT_EQ(obj->GetTypeInfo(0, 0, &ti), S_OK);
  UINT n = 0;
  ti->GetFuncCount(&n);
  EXPECT_EQ(n, 16u);
  const MemberDesc* d = nullptr;
  // The index counts from 0, so this is the sixth member. Its third parameter is the return value,
  // which is why callers pass ConvertString two arguments.
  ASSERT_EQ(ti->GetFuncDesc(5, &d), S_OK);
  EXPECT_EQ(d->name, "ConvertString");
  EXPECT_EQ(d->id, 0xCD);
  ASSERT_EQ(d->params.size(), 3u);
  EXPECT_TRUE(d->params[2].retval);
  Bstr name, doc;
  // DISPID_UNKNOWN asks for the text of the interface itself instead of one member.
  EXPECT_EQ(ti->GetDocumentation(DISPID_UNKNOWN, name.out(), doc.out()), S_OK);
  EXPECT_EQ(doc.utf8(), "Dispatch interface for QuarvelX Object");
  ti->Release();
}

}  // namespace
