// The quarvel host run as a user runs it: arguments in, exit code, stdout
// and stderr out, against the built server.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/pdf_builder.h"

namespace fs = std::filesystem;
using quarvel::pdf::test::TTestPdf;

namespace {

// What one run of the host left behind. A status of -1 means that it did not exit normally, for
// example because a signal ended it.
struct HostRun {
  int status;
  std::string out;
  std::string err;
};

// The arguments go to the shell as they are, so a case can use quotes to pass an empty or spaced
// argument. The run starts in cwd, which lets the cases use relative file names.
HostRun Quarvel(const std::string& args, const fs::path& cwd) {
  // The pipe from popen carries stdout alone, so stderr takes a detour through a file. It is
  // removed before returning and does not show up among a test's outputs.
  const fs::path errFile = cwd / ".stderr";
  const std::string cmd = "cd '" + cwd.string() + "' && '" + std::string(QUARVEL_CLI) + "' " + args + " 2>'" +
                          errFile.string() + "'";
  HostRun r;
  FILE* p = ::popen(cmd.c_str(), "r");
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  // Waits for the process to end, so the stderr file is complete when it is read below.
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  FILE* e = std::fopen(errFile.c_str(), "r");
  while (e && (n = std::fread(buf.data(), 1, buf.size(), e)) > 0) r.err.append(buf.data(), n);
  if (e) std::fclose(e);
  fs::remove(errFile);
  return r;
}

// Runs quarvel with a pseudo-terminal as its stdin, stdout and stderr; all
// it wrote comes back in one text.
HostRun QuarvelOnTerminal(const std::vector<std::string>& args, const fs::path& cwd) {
  HostRun r{-1, "", ""};
  int master = -1;
  // The child sees a real terminal, which is what turns the progress display on. No shell is
  // involved here, so an argument such as "0 90" needs no quotes.
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return r;
  if (pid == 0) {
    // The child leaves with _exit so that it does not run the test program's own cleanup; 127
    // tells the caller that the host could not be started.
    if (::chdir(cwd.c_str()) != 0) ::_exit(127);
    // The pointers refer to the strings in args, which stay alive until execv replaces the
    // process. The list must end with a null pointer.
    std::vector<char*> argv{const_cast<char*>(QUARVEL_CLI)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(QUARVEL_CLI, argv.data());
    ::_exit(127);
  }
  std::array<char, 4096> buf;
  ssize_t n;
  // Reading fails with EIO once the child has closed its side.
  while ((n = ::read(master, buf.data(), buf.size())) > 0) r.out.append(buf.data(), static_cast<size_t>(n));
  ::close(master);
  // The child is collected after its output has been read to the end; waiting first could hang
  // once the terminal's buffer was full.
  int st = 0;
  ::waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// A missing file and an empty one both give an empty string, so callers that compare contents must
// check for that separately.
std::string ReadFile(const fs::path& p) {
  std::string bytes;
  FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return bytes;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0) bytes.append(buf.data(), n);
  std::fclose(f);
  return bytes;
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  FILE* f = std::fopen(p.c_str(), "wb");
  // ASSERT leaves this function but not the test that called it, and it needs the function to
  // return void.
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A document of pages that each show their number in Helvetica.
std::string TextPdf(int pages) {
  TTestPdf pdf;
  std::string kids;
  // Page i is object 10+2i and its content is object 11+2i: page 1 takes 12 and 13, page 11 takes
  // 32 and 33. They stay clear of the fixed objects 1 to 3.
  for (int i = 1; i <= pages; ++i) {
    kids += std::to_string(10 + 2 * i) + " 0 R ";
    const std::string content = "BT /F1 24 Tf 72 700 Td (Page " + std::to_string(i) + ") Tj ET";
    pdf.Objects[10 + 2 * i] = "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                              std::to_string(11 + 2 * i) + " 0 R >>";
    // Length counts the content alone, without the line breaks that set it off from the stream
    // keywords.
    pdf.Objects[11 + 2 * i] =
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream";
  }
  pdf.Objects[1] = "<< /Type /Catalog /Pages 2 0 R >>";
  pdf.Objects[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
                   " /MediaBox [0 0 200 100] >>";
  pdf.Objects[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  return pdf.Build();
}

// Longer than the 200 characters that the fields listing shows of a value, so it gets cut there.
const std::string kLongValue(250, 'a');

// Three text fields: a plain value, one with line breaks, a tab, a
// backslash and a control byte, and one of 250 characters.
std::string FormPdf() {
  TTestPdf pdf;
  pdf.Objects[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>";
  pdf.Objects[2] = "<< /Type /Pages /Kids [5 0 R] /Count 1 >>";
  pdf.Objects[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
  // The fields are listed here for the form and again in the page's Annots, because each object is
  // both a field and its widget on the page.
  pdf.Objects[4] = "<< /Fields [10 0 R 11 0 R 12 0 R] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 3 0 R >> >> >>";
  pdf.Objects[5] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Annots [10 0 R 11 0 R 12 0 R] >>";
  const char* widget = "/Type /Annot /Subtype /Widget /FT /Tx /F 4 /P 5 0 R /DA (/Helv 0 Tf 0 g) ";
  pdf.Objects[10] = std::string("<< ") + widget + "/T (name) /V (Ada) /Rect [10 150 290 180] >>";
  pdf.Objects[11] = std::string("<< ") + widget + "/T (notes) /V (one\\ntwo\\ttab \\\\ back\\001end) " +
                    "/Rect [10 100 290 130] >>";
  pdf.Objects[12] = std::string("<< ") + widget + "/T (long) /V (" + kLongValue + ") /Rect [10 50 290 80] >>";
  return pdf.Build();
}

class QuarvelCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run side by side out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("quarvel-cli-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // Eleven pages give two-digit numbers, so page order and name order differ, and are enough for
    // the progress display; the two pages of small.pdf are not.
    WriteFile(dir_ / "text.pdf", TextPdf(11));
    WriteFile(dir_ / "small.pdf", TextPdf(2));
    WriteFile(dir_ / "form.pdf", FormPdf());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The files of the test's folder other than the inputs.
  std::vector<std::string> Outputs() const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      const std::string name = fs::relative(e.path(), dir_).string();
      if (name != "text.pdf" && name != "small.pdf" && name != "form.pdf") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

struct Case {
  const char* args;
  int status;
  const char* out;  // the whole of stdout, or null to skip
  const char* err;  // a part of stderr ("" when it must be empty)
};

// Stdout is compared whole, stderr by a part of it, since messages may end with a reason from the
// system.
void Check(const Case& c, const HostRun& r) {
  EXPECT_EQ(r.status, c.status) << r.err;
  if (c.out) {
    EXPECT_EQ(r.out, c.out);
  }
  // An empty text would be found in any output, so "" needs its own comparison to mean that stderr
  // is empty.
  if (*c.err == '\0') {
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

TEST_F(QuarvelCli, CallReportsFailuresAndGoesOnAfterResults) {
  // Each call prints one line, left blank when there is no result. In the second case the three
  // blank lines come from the load, About, and an ErrorMessage that About had already cleared; the
  // load's failure still reaches stderr and the exit code.
  const Case cases[] = {
      // A set ErrorMessage is printed and fails the run, but the chain goes on.
      {"call LoadFromFile missing.pdf -- ErrorMessage", 1, nullptr, "quarvel: LoadFromFile: cannot open \"missing.pdf\""},
      {"call LoadFromFile missing.pdf -- About -- ErrorMessage", 1, "\n\n\n", "LoadFromFile: cannot open"},
      {"call PageCount missing.pdf -- PageCount text.pdf", 1, "0\n11\n", "PageCount: cannot open \"missing.pdf\""},
      {"call LoadFromFile form.pdf -- SetFormFieldValueByTitle nosuch v -- FormFieldCount", 1, "\n0\n3\n",
       "quarvel: SetFormFieldValueByTitle: no field takes a value under the title \"nosuch\""},
      {"call LoadFromFile form.pdf -- FormFieldCount -- GetFormFieldTitle 2", 0, "\n3\nnotes\n", ""},
      // A raised error ends the chain.
      {"call NoSuchMember -- About", 1, "", "DISP_E_UNKNOWNNAME"},
      {"call About -- GetFormFieldType many -- About", 1, "\n", "DISP_E_TYPEMISMATCH"},
      // Wrong argument counts name the member and what it takes.
      {"call About -- SetFormFieldValue 1 -- About", 1, "\n", "quarvel: SetFormFieldValue takes 2 arguments, got 1"},
      {"call about extra", 1, "", "quarvel: About takes 0 arguments, got 1"},
      {"call Convert a b", 1, "", "quarvel: Convert takes 3 arguments, got 2"},
      {"call LogFile=a b", 1, "", "quarvel: setting LogFile takes 1 argument, got 2"},
      // Empty member names are usage errors, before anything is called.
      {"call ''", 2, "", "usage"},
      {"call About -- ''", 2, "", "member's name is empty"},
      {"call =x", 2, "", "usage"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    HostRun r = Quarvel(c.args, dir_);
    Check(c, r);
    // This case skips the full comparison because a reason may follow the file name; only the
    // start of the output is checked.
    if (std::string(c.args) == "call LoadFromFile missing.pdf -- ErrorMessage") {
      // The message line and then the message itself.
      EXPECT_EQ(r.out.rfind("\nLoadFromFile: cannot open \"missing.pdf\"", 0), 0u) << r.out;
    }
  }
}

TEST_F(QuarvelCli, ConvertListsPagesInOrderAndRefusesAnEmptyDest) {
  // A single page keeps the given name, while a whole document gets the page number before the
  // extension: q.jpg becomes q1.jpg and q2.jpg. With %p in the name, each %p is replaced by the
  // number instead.
  const Case cases[] = {
      {"convert text.pdf ''", 2, "", "DEST is empty"},
      {"convert '' out.jpg", 2, "", "SOURCE is empty"},
      {"convert missing.pdf m.jpg", 1, "", "Convert: cannot open \"missing.pdf\""},
      {"convert small.pdf one.jpg 2", 0, "./one.jpg\n", ""},
      {"convert --quiet small.pdf q.jpg", 0, "", ""},
      {"convert small.pdf 'pct/p%p-%p.jpg'", 0, "pct/p1-1.jpg\npct/p2-2.jpg\n", ""},
  };
  // The folder has to exist beforehand, because the conversion does not create missing ones.
  fs::create_directories(dir_ / "pct");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Check(c, Quarvel(c.args, dir_));
  }
  // The exact list also proves that the refused and failed cases left no file behind, m.jpg
  // included.
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"one.jpg", "pct", "pct/p1-1.jpg", "pct/p2-2.jpg", "q1.jpg",
                                                 "q2.jpg"}));

  // Eleven pages: page order, not name order; no progress off a terminal.
  // Into a missing folder: nothing is written, and that is a failure.
  HostRun r = Quarvel("convert text.pdf 'out/p.jpg' '0 90'", dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("\"out/p1.jpg\""), std::string::npos) << r.err;
  fs::create_directories(dir_ / "out");
  r = Quarvel("convert text.pdf 'out/p.jpg' '0 90'", dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  std::string expected;
  // Built by counting, because sorted names would put p10.jpg right after p1.jpg.
  for (int i = 1; i <= 11; ++i) expected += "out/p" + std::to_string(i) + ".jpg\n";
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "");
}

TEST_F(QuarvelCli, ConvertShowsProgressOnATerminal) {
  fs::create_directories(dir_ / "plain");
  fs::create_directories(dir_ / "tty");
  // The reference run goes through a pipe, without progress, and its files are compared with the
  // terminal run's below.
  ASSERT_EQ(Quarvel("convert text.pdf plain/p.jpg '0 90'", dir_).status, 0);
  HostRun r = QuarvelOnTerminal({"convert", "text.pdf", "tty/p.jpg", "0 90"}, dir_);
  EXPECT_EQ(r.status, 0) << r.out;
  // The carriage return takes the cursor back, so each progress text overwrites the one before it.
  EXPECT_NE(r.out.find("\rpage 1 of 11, "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\rpage 11 of 11, "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" pages/s"), std::string::npos) << r.out;
  // The progress line ends before the list of files (the terminal turns
  // "\n" into "\r\n").
  EXPECT_NE(r.out.find(" pages/s\r\ntty/p1.jpg\r\n"), std::string::npos) << r.out;
  // Page by page, the files are the ones the whole conversion writes.
  for (int i = 1; i <= 11; ++i) {
    const std::string name = "p" + std::to_string(i) + ".jpg";
    SCOPED_TRACE(name);
    const std::string plain = ReadFile(dir_ / "plain" / name);
    // Without this check, two missing files would both read as empty and pass as equal.
    EXPECT_FALSE(plain.empty());
    EXPECT_EQ(ReadFile(dir_ / "tty" / name), plain);
  }

  // Quiet, and short documents, show no progress on a terminal either.
  r = QuarvelOnTerminal({"convert", "--quiet", "text.pdf", "tty/q.jpg"}, dir_);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  r = QuarvelOnTerminal({"convert", "small.pdf", "tty/s.jpg"}, dir_);
  EXPECT_EQ(r.status, 0);
  // The exact text shows that two pages bring no progress line, just the list of files.
  EXPECT_EQ(r.out, "tty/s1.jpg\r\ntty/s2.jpg\r\n");
}

TEST_F(QuarvelCli, FieldsKeepOneLinePerField) {
  WriteFile(dir_ / "noform.pdf", TextPdf(1));
  // The first 200 of the 250 characters, an ellipsis in UTF-8, and the number left out: 250 - 200
  // = 50.
  const std::string cut = std::string(200, 'a') + "\xE2\x80\xA6[+50 chars]";
  // Tabs separate the columns and line breaks the fields, so both are escaped inside a value. A
  // backslash is doubled to keep it distinct from those escapes.
  const std::string text = "1\tname\ttext\tAda\n2\tnotes\ttext\tone\\ntwo\\ttab \\\\ back\\x01end\n3\tlong\ttext\t" + cut +
                           "\n";
  // A document without a form is no failure: the exit code is 0, the note goes to stderr, and the
  // JSON output is still a valid empty list. The table points into text, which must outlive it.
  const Case cases[] = {
      {"fields form.pdf", 0, text.c_str(), ""},
      {"fields noform.pdf", 0, "", "quarvel: noform.pdf has no form fields"},
      {"fields noform.pdf --json", 0, "[]\n", "has no form fields"},
      {"fields missing.pdf", 1, "", "LoadFromFile: cannot open"},
      {"fields", 2, "", "usage"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Check(c, Quarvel(c.args, dir_));
  }
  // JSON keeps the whole value, escaped as JSON.
  HostRun r = Quarvel("fields form.pdf --json", dir_);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\"value\": \"one\\ntwo\\ttab \\\\ back\\u0001end\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"value\": \"" + kLongValue + "\""), std::string::npos) << r.out;
}

TEST_F(QuarvelCli, FillWritesAllOrNothingUnlessPartial) {
  // One unknown title is enough to stop the save, even though name=Grace would have worked. With
  // --partial the known fields are saved, the unknown title is reported, and the exit code stays
  // 0.
  const Case cases[] = {
      {"fill form.pdf none.pdf name=Grace Missing=1 Other=2", 1, "", "no field is titled \"Other\""},
      {"fill form.pdf part.pdf --partial name=Grace Missing=1", 0, "", "quarvel: no field is titled \"Missing\""},
      {"fill form.pdf all.pdf name=Grace 'notes=a b'", 0, "", ""},
      {"fill form.pdf x.pdf name", 2, "", "expected NAME=VALUE"},
      {"fill form.pdf x.pdf", 2, "", "usage"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Check(c, Quarvel(c.args, dir_));
  }
  // Neither the refused fill nor the usage errors may leave an output file.
  EXPECT_FALSE(fs::exists(dir_ / "none.pdf"));
  EXPECT_FALSE(fs::exists(dir_ / "x.pdf"));
  HostRun r = Quarvel("fields part.pdf", dir_);
  // The field that was not named in the partial fill, notes, keeps its old value.
  EXPECT_EQ(r.out.rfind("1\tname\ttext\tGrace\n2\tnotes\ttext\tone\\n", 0), 0u) << r.out;
  r = Quarvel("fields all.pdf", dir_);
  EXPECT_EQ(r.out.rfind("1\tname\ttext\tGrace\n2\tnotes\ttext\ta b\n", 0), 0u) << r.out;
}

TEST_F(QuarvelCli, VersionAndHelpReadTheServer) {
  // --version registers nothing in the store the user names.
  HostRun r = Quarvel("--registry r.reg --version", dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("quarvel ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\nserver 1.0 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("QuarvelM.32.so\n"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(dir_ / "r.reg"));
  // A server library that cannot be found fails the run with 1; 2 is kept for wrong usage.
  EXPECT_EQ(Quarvel("--server nowhere.so --version", dir_).status, 1);

  r = Quarvel("--help", dir_);
  EXPECT_EQ(r.status, 0);
  // The leading line break with two spaces and the space behind the name make this match an entry
  // of the command list, not the same word within a sentence.
  for (const char* command : {"convert", "pagecount", "fields", "fill", "call", "register", "unregister", "help"})
    EXPECT_NE(r.out.find("\n  " + std::string(command) + " "), std::string::npos) << command;

  r = Quarvel("help call", dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* line : {"usage: quarvel call MEMBER", "  SetFormFieldValue(long Index, BSTR Value) ",
                           "  PageCount(BSTR FileName) -> long ", "  LogFile: BSTR, read/write ",
                           "  ErrorMessage: BSTR, read-only ", "  About() "})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;

  // For the two help texts stdout is not compared, so their wording can change; the wrong uses
  // must print nothing there.
  const Case cases[] = {
      {"help fill", 0, nullptr, ""},
      {"help", 0, nullptr, ""},
      {"help frobnicate", 2, "", "unknown command"},
      {"help fill call", 2, "", "usage"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Check(c, Quarvel(c.args, dir_));
  }
  EXPECT_NE(Quarvel("help fill", dir_).out.find("--partial"), std::string::npos);
}

}  // namespace
