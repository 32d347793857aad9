// The registration for the current user only: the same keys under the
// user's classes, none under the classes root, and all gone after removal.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/com/com.h"
#include "server/server.h"

using namespace quarvel;
using namespace quarvel::com;

TEST(Registration, PerUserGoesUnderTheUsersClassesOnly) {
  const std::filesystem::path store = std::filesystem::temp_directory_path() / "quarvel-per-user-test.reg";
  // The file name is fixed, so a store left by an aborted run is deleted first.
  std::filesystem::remove(store);
  // The path applies to the whole process; the empty path at the end undoes it for later tests.
  SetRegistryPath(store.string());

  ASSERT_EQ(server::RegisterServer("/opt/quarvel/QuarvelM.32.so", /*perUser=*/true), S_OK);
  const std::string clsid = GuidToString(server::ClsidQuarvelX());
  const std::string user = std::string(HKCU_CLASSES) + "\\";
  {
    // This store lives in its own block so that it is gone before UnregisterServer changes the
    // file.
    RegistryStore r = RegistryStore::Open();
    EXPECT_EQ(r.GetValue(user + "Quarvel.QuarvelX\\Clsid"), clsid);
    EXPECT_EQ(r.GetValue(user + "CLSID\\" + clsid + "\\InprocServer32"), "/opt/quarvel/QuarvelM.32.so");
    EXPECT_EQ(r.GetValue(user + "CLSID\\" + clsid + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_TRUE(r.KeyExists(user + "TypeLib\\" + GuidToString(server::TypeLibrary()->libid) + "\\1.0"));
    // rfind with position 0 can match only at the start, so this rejects keys that begin with the
    // classes root.
    for (const std::string& key : r.Keys()) EXPECT_NE(key.rfind(HKEY_CLASSES_ROOT, 0), 0u) << key;
  }

  // Removal needs the same perUser value as the registration, since that picks the root.
  ASSERT_EQ(server::UnregisterServer(/*perUser=*/true), S_OK);
  for (const std::string& key : RegistryStore::Open().Keys()) {
    EXPECT_EQ(key.find(clsid), std::string::npos) << key;
    EXPECT_EQ(key.find("Quarvel"), std::string::npos) << key;
    EXPECT_EQ(key.find(GuidToString(server::TypeLibrary()->libid)), std::string::npos) << key;
  }
  SetRegistryPath("");
  std::filesystem::remove(store);
}
