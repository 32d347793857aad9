/*
 * Exercises registry storage, type library parsing, thread-bound error objects and apartment
 * counting from the COM layer. The registry tests share a path set outside any store: the fixture
 * points it at a file of its own before each test, and every RegistryStore::Open follows that
 * setting. The type library tests parse text and query the resulting descriptions by name, id and
 * kind. The last two tests start a second thread to show that error and initialisation state
 * belong to one thread.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "platform/com/com.h"

using namespace quarvel::com;

namespace {

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = std::filesystem::temp_directory_path() /
            ("quarvel-reg-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The seed and test name can repeat from one run to the next, so a file left by an interrupted
    // run is removed before it could supply old keys.
    std::filesystem::remove(path_);
    SetRegistryPath(path_.string());
  }
  void TearDown() override {
    SetRegistryPath("");
    std::filesystem::remove(path_);
  }
  std::filesystem::path path_;
};

TEST_F(RegistryTest, PersistsKeysAndValuesWithoutRegardToCase) {
  {
    // The writing store ends with this scope, so the checks below read through a second Open and
    // not through the object that made the changes.
    RegistryStore s = RegistryStore::Open();
    s.SetValue("HKEY_CLASSES_ROOT\\Some.Key\\Sub", "", "default \"quoted\" \\ value");
    s.SetValue("HKEY_CLASSES_ROOT\\Some.Key\\Sub", "ThreadingModel", "Apartment");
    ASSERT_EQ(s.Save(), S_OK);
  }
  RegistryStore s = RegistryStore::Open();
  EXPECT_EQ(s.GetValue("hkey_classes_root\\some.key\\SUB"), "default \"quoted\" \\ value");
  EXPECT_EQ(s.GetValue("HKEY_CLASSES_ROOT\\Some.Key\\Sub", "threadingmodel"), "Apartment");
  EXPECT_TRUE(s.KeyExists("HKEY_CLASSES_ROOT\\Some.Key"));  // parents are created
  EXPECT_FALSE(s.DeleteKey("HKEY_CLASSES_ROOT\\Some.Key"));  // it still has a subkey
  // Keys go from the leaf up. Some.Key was created only as a parent, yet it stays when Sub is gone
  // and needs its own delete.
  EXPECT_TRUE(s.DeleteKey("HKEY_CLASSES_ROOT\\Some.Key\\Sub"));
  EXPECT_TRUE(s.DeleteKey("HKEY_CLASSES_ROOT\\Some.Key"));
  EXPECT_FALSE(s.GetValue("HKEY_CLASSES_ROOT\\Some.Key\\Sub"));
}

TEST_F(RegistryTest, SaveIntoAnUnwritablePlaceFailsWithoutDamage) {
  // Linux lets nobody create directories under /proc, not even root, so Save has no place to
  // write.
  SetRegistryPath("/proc/quarvel-cannot-write-here/registry.reg");
  RegistryStore s = RegistryStore::Open();
  s.SetValue("HKEY_CLASSES_ROOT\\X", "", "y");
  EXPECT_TRUE(FAILED(s.Save()));
}

const char* kLib = R"(# a test library
library Demo {11111111-2222-3333-4444-555555555555} 2.3 "Demo Library"
interface IDemo {11111111-2222-3333-4444-666666666666} dual oleautomation "Demo interface"
  method  1 Add "adds" (in long A, in long B, retval long Sum)
  propget 2 Name "name" (retval BSTR Value)
  propput 2 Name "name" (in BSTR Value)
end
coclass Demo {11111111-2222-3333-4444-777777777777} default IDemo "Demo Object"
)";

TEST(TypeLib, ParsesMembersAndFindsNamesInAnyCase) {
  std::string error;
  auto lib = ParseTypeLib(kLib, &error);
  ASSERT_TRUE(lib) << error;
  EXPECT_EQ(lib->major, 2);
  EXPECT_EQ(lib->minor, 3);
  const InterfaceDesc* i = lib->FindInterface("IDemo");
  ASSERT_TRUE(i);
  EXPECT_TRUE(i->dual);
  EXPECT_FALSE(i->dispatchable);
  EXPECT_EQ(i->IdOfName(u"aDD"), 1);
  EXPECT_EQ(i->IdOfName(u"nope"), DISPID_UNKNOWN);
  const MemberDesc* add = i->Find(1, DISPATCH_METHOD);
  ASSERT_TRUE(add);
  // A and B count as inputs; Sum is the return value and is reached through Retval.
  EXPECT_EQ(add->InCount(), 2);
  ASSERT_TRUE(add->Retval());
  EXPECT_EQ(add->Retval()->type, VT_I4);
  // Getter and setter share id 2, so a lookup needs the kind as well as the id. Id 1 exists only
  // as a method, hence the null for a property put.
  EXPECT_EQ(i->Find(2, DISPATCH_PROPERTYPUT)->kind, INVOKE_PROPERTYPUT);
  EXPECT_EQ(i->Find(2, DISPATCH_PROPERTYGET)->kind, INVOKE_PROPERTYGET);
  EXPECT_EQ(i->Find(1, DISPATCH_PROPERTYPUT), nullptr);
}

TEST(TypeLib, RejectsMalformedTextWithTheLine) {
  // The uncommented cases fail on a malformed GUID, the parameter type float, and a default
  // interface that is declared nowhere.
  const char* bad[] = {
      "interface I {11111111-2222-3333-4444-666666666666} \"x\"\nend\n",  // no library line
      "library L {bad} 1.0 \"x\"\n",
      "library L {11111111-2222-3333-4444-555555555555} 1.0 \"x\"\n"
      "interface I {11111111-2222-3333-4444-666666666666} \"x\"\n  method 1 M \"h\" (in float F)\nend\n",
      "library L {11111111-2222-3333-4444-555555555555} 1.0 \"x\"\n"
      "interface I {11111111-2222-3333-4444-666666666666} \"x\"\n",  // no end
      "library L {11111111-2222-3333-4444-555555555555} 1.0 \"x\"\n"
      "coclass C {11111111-2222-3333-4444-777777777777} default IMissing \"x\"\n",
  };
  for (const char* text : bad) {
    std::string error;
    EXPECT_FALSE(ParseTypeLib(text, &error)) << text;
    EXPECT_NE(error.find("line "), std::string::npos) << text;
  }
}

TEST(ErrorInfo, BelongsToTheThreadThatSetItAndIsHandedOverOnce) {
  ICreateErrorInfo* create = nullptr;
  ASSERT_EQ(CreateErrorInfo(&create), S_OK);
  create->SetDescription(u"broken");
  IErrorInfo* info = nullptr;
  ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
  // The thread's slot takes its own reference, so both local ones can be released and the object
  // lives on until it is fetched.
  SetErrorInfo(0, info);
  info->Release();
  create->Release();

  std::thread other([] {
    IErrorInfo* none = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &none), S_FALSE);
    EXPECT_EQ(none, nullptr);
  });
  // Joining first matters: a slot shared between threads would already have been emptied by the
  // other thread, and the fetch below would fail.
  other.join();

  IErrorInfo* got = nullptr;
  ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
  Bstr d;
  got->GetDescription(d.out());
  EXPECT_EQ(d.utf8(), "broken");
  got->Release();
  EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
}

TEST(Apartment, InitialisationIsCountedPerThread) {
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  std::thread([] {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
  }).join();
  // The S_FALSE call counted too, so this thread owes two uninitialise calls; the other thread has
  // balanced its own.
  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(CoInitCount(), 0);
}

}  // namespace
