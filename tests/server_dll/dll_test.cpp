// The server as clients see it: the shared library's entry points, its
// registration, and the quarvel host calling it late-bound.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/com.h"

using namespace quarvel::com;
namespace fs = std::filesystem;

namespace {

// The result is dereferenced unchecked, so the literal has to be a well-formed GUID.
const CLSID kClsid = *GuidFromString("{7B80B66C-7A70-4A8E-A7C4-936A47B42AF0}");

// A folder of its own for one test, deleted by the destructor and so also when a failed ASSERT
// leaves the test early.
class TempDir {
 public:
  TempDir() {
    // Works only while a test is running, because current_test_info() is null outside one.
    path_ = fs::temp_directory_path() / ("quarvel-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST(ServerLibrary, HandsOutOnlyItsClassAndCountsObjects) {
  InprocServer server(QUARVEL_SERVER_LIBRARY);
  ASSERT_TRUE(server.ok()) << server.error();

  // A non-null start value shows that the failing call itself sets the pointer to null.
  void* p = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(server.GetClassObject(IID_IDispatch, IID_IClassFactory, &p), CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_EQ(p, nullptr);

  // S_OK means that nothing holds the library. From here on a living factory, a living object or a
  // lock is each enough to turn the answer into S_FALSE.
  EXPECT_EQ(server.CanUnloadNow(), S_OK);
  ComPtr<IClassFactory2> factory;
  ASSERT_EQ(server.GetClassObject(kClsid, IID_IClassFactory2, factory.put_void()), S_OK);
  EXPECT_EQ(server.CanUnloadNow(), S_FALSE);
  ComPtr<IDispatch> obj;
  ASSERT_EQ(factory->CreateInstanceLic(nullptr, nullptr, IID_IDispatch, nullptr, obj.put_void()), S_OK);
  void* none = nullptr;
  // The created object does not offer this interface. The failed attempt must not leave a count
  // behind, or the last check of this test would not get S_OK.
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &none), E_NOINTERFACE);
  factory.reset();
  EXPECT_EQ(server.CanUnloadNow(), S_FALSE);  // the object lives on
  ASSERT_EQ(server.GetClassObject(kClsid, IID_IClassFactory, factory.put_void()), S_OK);
  // The lock outlives the factory it was set through, which is released on the next line.
  factory->LockServer(1);
  factory.reset();
  obj.reset();
  EXPECT_EQ(server.CanUnloadNow(), S_FALSE);  // the lock still holds it
  ASSERT_EQ(server.GetClassObject(kClsid, IID_IClassFactory, factory.put_void()), S_OK);
  // A different factory takes the lock away, so the lock count belongs to the server and not to
  // one factory.
  factory->LockServer(0);
  factory.reset();
  EXPECT_EQ(server.CanUnloadNow(), S_OK);
}

TEST(ServerLibrary, RegistersOnceAndUnregistersCleanly) {
  TempDir dir;
  // Set before registering, so that the keys go into the test's folder.
  SetRegistryPath((dir.path() / "registry.reg").string());
  InprocServer server(QUARVEL_SERVER_LIBRARY);
  ASSERT_TRUE(server.ok());
  ASSERT_EQ(server.Register(), S_OK);
  std::vector<std::string> once = RegistryStore::Open().Keys();
  // The second registration must leave the same set of keys, with no duplicates or extras.
  ASSERT_EQ(server.Register(), S_OK);
  RegistryStore s = RegistryStore::Open();
  EXPECT_EQ(s.Keys(), once);

  const std::string cls = "HKEY_CLASSES_ROOT\\CLSID\\{7B80B66C-7A70-4A8E-A7C4-936A47B42AF0}";
  EXPECT_EQ(s.GetValue(cls), "QuarvelX Object");
  // The stored path is absolute and normalised, so it does not depend on the folder from which a
  // client starts.
  EXPECT_EQ(s.GetValue(cls + "\\InprocServer32"), fs::absolute(QUARVEL_SERVER_LIBRARY).lexically_normal().string());
  EXPECT_EQ(s.GetValue(cls + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_EQ(s.GetValue("HKEY_CLASSES_ROOT\\Quarvel.QuarvelX"), "QuarvelX Object");
  EXPECT_EQ(s.GetValue("HKEY_CLASSES_ROOT\\Quarvel.QuarvelX\\Clsid"), "{7B80B66C-7A70-4A8E-A7C4-936A47B42AF0}");
  EXPECT_EQ(s.GetValue(cls + "\\ProgID"), "Quarvel.QuarvelX");
  EXPECT_EQ(s.GetValue(cls + "\\Version"), "1.0");
  EXPECT_EQ(s.GetValue(cls + "\\TypeLib"), "{B17C8A74-A559-4748-9AA2-24511BF25A70}");
  EXPECT_TRUE(s.KeyExists("HKEY_CLASSES_ROOT\\TypeLib\\{B17C8A74-A559-4748-9AA2-24511BF25A70}\\1.0"));

  CLSID found;
  std::string path;
  // The lower-case name is found all the same: the lookup ignores case.
  ASSERT_TRUE(ResolveProgID("quarvel.quarvelx", &found, &path));
  EXPECT_EQ(found, kClsid);

  ASSERT_EQ(server.Unregister(), S_OK);
  // Opened again to read what Unregister left in the file.
  s = RegistryStore::Open();
  // Searching for the first group of each id finds leftovers under whichever root or parent key
  // they stand.
  for (const auto& k : s.Keys()) {
    EXPECT_EQ(k.find("7B80B66C"), std::string::npos) << k;
    EXPECT_EQ(k.find("Quarvel"), std::string::npos) << k;
    EXPECT_EQ(k.find("B17C8A74"), std::string::npos) << k;
  }
  SetRegistryPath("");
}

// One run of the host; status is -1 if it did not exit normally.
struct HostRun {
  int status;
  std::string out;
  std::string err;
};

// Runs the host through the shell in the folder cwd, with args passed on unquoted so that the
// cases bring their own quotes. Stderr is collected in a file there, deleted again before
// returning, which lets a test check that the folder is empty.
HostRun Quarvel(const std::string& args, const fs::path& cwd) {
  fs::path errFile = cwd / "stderr.txt";
  std::string cmd = "cd '" + cwd.string() + "' && '" + std::string(QUARVEL_CLI) + "' " + args + " 2>'" +
                    errFile.string() + "'";
  HostRun r;
  FILE* p = ::popen(cmd.c_str(), "r");
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  // The exit is awaited before the stderr file is read, so its text is complete.
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  FILE* e = std::fopen(errFile.string().c_str(), "r");
  while (e && (n = std::fread(buf.data(), 1, buf.size(), e)) > 0) r.err.append(buf.data(), n);
  if (e) std::fclose(e);
  fs::remove(errFile);
  return r;
}

TEST(QuarvelHost, CallsMembersLateBound) {
  TempDir dir;
  // Exit code 2 stands for a command line that was refused, 1 for a call that failed. A put prints
  // a blank line and a get its value, so LogFile=x followed by LogFile prints "\nx\n". An empty
  // errPart matches any stderr.
  struct Case {
    const char* args;
    int status;
    const char* out;
    const char* errPart;
  } cases[] = {
      {"call About", 0, "\n", ""},
      {"call ConvertString \"some text\" params", 0, "\n", ""},
      {"call LogFile=x -- LogFile", 0, "\nx\n", ""},
      {"call aBoUt -- LOGFILE -- logfile=y -- LogFile", 0, "\n\n\ny\n", ""},
      {"call NoSuchMember", 1, "", "DISP_E_UNKNOWNNAME"},
      {"call About extra", 1, "", "DISP_E_BADPARAMCOUNT"},
      {"call ConvertString onlyone", 1, "", "DISP_E_BADPARAMCOUNT"},
      {"call GetFormFieldType many", 1, "", "DISP_E_TYPEMISMATCH"},
      {"call ErrorMessage", 0, "\n", ""},
      {"", 2, "", "no command"},
      {"frobnicate", 2, "", "unknown command"},
      {"call", 2, "", "usage"},
      {"--bogus call About", 2, "", "unknown option"},
      {"convert", 2, "", "usage"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // Each case is a process of its own with a new object, so a LogFile set in one case is not
    // seen in the next.
    HostRun r = Quarvel(c.args, dir.path());
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_NE(r.err.find(c.errPart), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "x"));  // LogFile never writes
  EXPECT_FALSE(fs::exists(dir.path() / "y"));
}

TEST(QuarvelHost, AStringForAnIntegerIsCoerced) {
  TempDir dir;
  // "3" reaches GetFormFieldType as the integer 3: the call gets past the
  // type check and reaches the member body.
  HostRun r = Quarvel("call GetFormFieldType 3", dir.path());
  // The outcome of the call itself is left open, since no document is loaded; what counts is that
  // neither of the two argument errors appears.
  EXPECT_EQ(r.err.find("DISP_E_TYPEMISMATCH"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("DISP_E_BADPARAMCOUNT"), std::string::npos) << r.err;
}

TEST(QuarvelHost, ReportsFailedOperationsWithTheMessage) {
  TempDir dir;
  HostRun r = Quarvel("convert missing.pdf", dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Convert: cannot open \"missing.pdf\""), std::string::npos) << r.err;
  EXPECT_TRUE(fs::is_empty(dir.path()));  // nothing written

  r = Quarvel("call LoadFromFile missing.pdf -- ErrorMessage", dir.path());
  EXPECT_EQ(r.status, 1);  // the message fails the run; the chain goes on
  EXPECT_NE(r.out.find("LoadFromFile: cannot open \"missing.pdf\""), std::string::npos) << r.out;

  r = Quarvel("pagecount missing.pdf", dir.path());
  EXPECT_EQ(r.status, 1);
  // The count is printed even though the run fails, so a script has to look at the exit code and
  // not at the 0 alone.
  EXPECT_EQ(r.out, "0\n");

  // PageCount answers 0 without raising an error, for a folder too; the
  // message it sets fails the run.
  fs::create_directories(dir.path() / "folder.pdf");
  r = Quarvel("call PageCount folder.pdf -- PageCount missing.pdf", dir.path());
  EXPECT_EQ(r.status, 1);
  // The first failure does not stop the chain: both calls print their 0.
  EXPECT_EQ(r.out, "0\n0\n");
  fs::remove(dir.path() / "folder.pdf");
}

TEST(QuarvelHost, FindsTheServerThroughTheRegistry) {
  TempDir dir;
  // Ends with a space because the command is appended directly. The store is a file, which carries
  // the registration from one process to the next.
  std::string reg = "--registry '" + (dir.path() / "r.reg").string() + "' ";
  HostRun r = Quarvel(reg + "--registered call About", dir.path());
  // The store is still empty, so --registered finds no server and fails before any member is
  // called.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("not registered"), std::string::npos) << r.err;
  EXPECT_EQ(Quarvel(reg + "register", dir.path()).status, 0);
  r = Quarvel(reg + "--registered call LogFile=z -- LogFile", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "\nz\n");
  EXPECT_EQ(Quarvel(reg + "unregister", dir.path()).status, 0);
  // Fails again as it did at the start, which shows that unregister took the entry out.
  EXPECT_EQ(Quarvel(reg + "--registered call About", dir.path()).status, 1);
}

}  // namespace

namespace {

TEST(QuarvelHost, FillsAFormAndStampsTheMaker) {
  TempDir dir;
  const std::string sample = QUARVEL_SAMPLE_PDF;
  // Inner quotes protect the space in the value. Missing has no field, and --partial turns that
  // into a note instead of a failure.
  HostRun r = Quarvel("fill --partial '" + sample + "' filled.pdf 'Name=Ada Lovelace' Missing=1", dir.path());
  EXPECT_EQ(r.status, 0);  // saved with the one name that has a field
  EXPECT_NE(r.err.find("no field is titled \"Missing\""), std::string::npos) << r.err;
  ASSERT_TRUE(fs::exists(dir.path() / "filled.pdf"));
  r = Quarvel("fields filled.pdf --json", dir.path());
  EXPECT_EQ(r.status, 0);
  // Title, type and value are matched as one piece, so the value is known to belong to the field
  // Name.
  EXPECT_NE(r.out.find("\"title\": \"Name\", \"type\": \"text\", \"value\": \"Ada Lovelace\""), std::string::npos)
      << r.out;
  // The maker stamp went into the saved file's information.
  std::string bytes;
  {
    FILE* f = std::fopen((dir.path() / "filled.pdf").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    std::fclose(f);
  }
  // The stamp is looked for in the raw bytes, which works because these entries are stored as
  // plain text.
  EXPECT_NE(bytes.find("/Creator (Orvanta)"), std::string::npos);
  EXPECT_NE(bytes.find("/Producer (Orvanta)"), std::string::npos);
  EXPECT_EQ(Quarvel("pagecount filled.pdf", dir.path()).out, "2\n");

  // Saving into a missing folder: S_OK, no file, and the message says why.
  r = Quarvel("call LoadFromFile '" + sample + "' -- SaveToFile no/such/out.pdf -- ErrorMessage", dir.path());
  // SaveToFile returns S_OK here, so the exit code of 1 comes from the message it set.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("SaveToFile: cannot write \"no/such/out.pdf\""), std::string::npos) << r.out;
  // Saving does not create the missing folders of the path.
  EXPECT_FALSE(fs::exists(dir.path() / "no"));
}

}  // namespace

namespace {

// Returns an empty string for a file that cannot be opened; the test below asserts that its sample
// is not empty for this reason.
std::string ReadAll(const fs::path& path) {
  std::string bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

// The lines of text that start with prefix.
std::vector<std::string> LinesStarting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line may lack its line break and then runs to the end of the text.
    if (end == std::string::npos) end = text.size();
    // compare stops at the end of the text, so a rest shorter than prefix just does not match.
    if (text.compare(start, prefix.size(), prefix) == 0) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

TEST(QuarvelHost, VerboseNamesWhatWasRepairedOnStderr) {
  TempDir dir;
  std::string damaged = ReadAll(QUARVEL_SAMPLE_PDF);
  ASSERT_FALSE(damaged.empty());
  // The cross-reference position points at the header: the table is
  // unreadable and the objects are found by a scan.
  const size_t at = damaged.rfind("startxref");
  ASSERT_NE(at, std::string::npos);
  // Replaces everything from the keyword up to the end marker. Offset 1 lies inside the header,
  // where no table can start.
  damaged.replace(at, damaged.find("%%EOF", at) - at, "startxref\n1\n");
  {
    FILE* f = std::fopen((dir.path() / "damaged.pdf").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(damaged.data(), 1, damaged.size(), f);
    std::fclose(f);
  }

  HostRun r = Quarvel("--verbose call LoadFromFile damaged.pdf -- ErrorMessage", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // Two blank lines, for the load and for an empty ErrorMessage: a repair is a warning and not an
  // error.
  EXPECT_EQ(r.out, "\n\n");  // the calls' own output is unchanged
  const std::vector<std::string> warnings = LinesStarting(r.err, "warning: ");
  // Compares whole lines, so each detail of a warning has to match.
  const auto has = [&](const std::string& line) {
    return std::find(warnings.begin(), warnings.end(), line) != warnings.end();
  };
  // The offset in the warning is the 1 planted above; a dash stands for a detail that does not
  // apply.
  EXPECT_TRUE(has("warning: xref-section-unreadable object=- offset=1 limit=- count=1")) << r.err;
  EXPECT_TRUE(has("warning: xref-rebuilt object=- offset=- limit=- count=1")) << r.err;

  // Saving reads every object; warnings already printed are not repeated.
  r = Quarvel("--verbose call LoadFromFile damaged.pdf -- SaveToFile out.pdf", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // Exactly one line, although the save goes through the repaired document again.
  const std::vector<std::string> again = LinesStarting(r.err, "warning: xref-rebuilt");
  EXPECT_EQ(again.size(), 1u) << r.err;

  // Without the option, and for an intact file, nothing is printed.
  r = Quarvel("call LoadFromFile damaged.pdf", dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(LinesStarting(r.err, "warning: ").empty()) << r.err;
  r = Quarvel("--verbose call LoadFromFile '" + std::string(QUARVEL_SAMPLE_PDF) + "'", dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(LinesStarting(r.err, "warning: ").empty()) << r.err;
}

}  // namespace
