/*
 * Runs each command against one server object and turns the outcome into an exit code. RunCommand
 * picks the function by name; arguments are checked before Connect, so a usage error loads no
 * server. A call can fail in two ways: by its HRESULT, which Check reports, or by succeeding and
 * leaving a text in ErrorMessage, which has to be read before the next call. Results go to stdout
 * and complaints to stderr, so output can be piped. Register works on the library itself and
 * creates no object.
 */
#include "cli/commands.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <optional>
#include <set>

#include "cli/client.h"
#include "cli/json.h"
#include "cli/text.h"

namespace quarvel::cli {

namespace fs = std::filesystem;
using com::DISPATCH_METHOD;
using com::DISPATCH_PROPERTYGET;
using com::DISPATCH_PROPERTYPUT;

namespace {

// The result is never null. A failed connection has been reported here, so callers only test ok()
// and leave.
std::unique_ptr<Client> Connect(const Options& opt) {
  std::unique_ptr<Client> c = opt.useRegistry ? Client::FromRegistry("") : Client::FromLibrary(opt.serverPath);
  if (!c->ok()) std::cerr << "quarvel: " << c->error() << "\n";
  return c;
}

// Reports a failed call; true when the call went well.
bool Check(const std::string& member, const CallResult& r) {
  // Every non-negative HRESULT counts as success, S_FALSE included.
  if (com::SUCCEEDED(r.hr)) return true;
  std::cerr << "quarvel: " << member << " failed: ";
  if (!r.description.empty()) std::cerr << r.description << " ";
  std::cerr << "[" << DescribeHr(r.hr) << "]\n";
  return false;
}

// The numbers are what GetFormFieldType returns. Text that is no number reaches this as 0 and
// becomes "unknown".
const char* FieldTypeName(int type) {
  switch (type) {
    case 1: return "text";
    case 2: return "pushbutton";
    case 3: return "checkbox";
    case 4: return "radiobutton";
    case 5: return "choice";
    case 6: return "signature";
    case 7: return "parent";
    default: return "unknown";
  }
}

// The page a PARAMS text asks for, read as the server reads its words:
// decimal, or hexadecimal after "$", "x" or "0x", with an optional sign;
// anything else is 0, which means every page.
long ParamPage(const std::string& params) {
  size_t b = params.find_first_not_of(' ');
  if (b == std::string::npos) return 0;
  // Only the first word counts. When no space follows, find returns npos, and the oversized length
  // makes substr run to the end.
  std::string w = params.substr(b, params.find(' ', b) - b);
  size_t i = 0;
  bool negative = false;
  if (w[0] == '+' || w[0] == '-') {
    negative = w[0] == '-';
    ++i;
  }
  int base = 10;
  // "$1F", "x1F" and "0x1F" all give 31. The first two skip one character of prefix, the last
  // skips two.
  if (i < w.size() && (w[i] == '$' || w[i] == 'x' || w[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < w.size() && w[i] == '0' && (w[i + 1] == 'x' || w[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A sign or a prefix without digits, such as "-" or "$", is no number.
  if (i >= w.size()) return 0;
  // The range is that of a signed 32-bit integer: "-2147483648" is accepted, while "2147483648"
  // gives 0.
  const long long limit = negative ? 2147483648LL : 2147483647LL;
  long long v = 0;
  for (; i < w.size(); ++i) {
    const char c = w[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return 0;
    v = v * base + d;
    // Testing after each digit keeps v at or below the limit before the next multiplication, so
    // the 64-bit value cannot overflow however long the word is.
    if (v > limit) return 0;
  }
  return static_cast<long>(negative ? -v : v);
}

// The second word of PARAMS (the quality), or "".
std::string ParamQuality(const std::string& params) {
  size_t b = params.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  // For "0 90", b moves from 0 to the space at 1 and then to 2, giving "90". With a single word
  // the inner find returns npos, the outer search finds nothing, and the result is empty.
  b = params.find_first_not_of(' ', params.find(' ', b));
  if (b == std::string::npos) return {};
  return params.substr(b, params.find(' ', b) - b);
}

// When a file was last written; nullopt when it does not exist.
std::optional<fs::file_time_type> WriteTime(const std::string& name) {
  std::error_code ec;
  fs::file_time_type t = fs::last_write_time(name, ec);
  // Any error counts as no file, not just a missing one.
  if (ec) return std::nullopt;
  return t;
}

// How a written file is listed: a bare name is shown in the current folder.
std::string Shown(const std::string& name) {
  // "out.jpg" is shown as "./out.jpg"; "dir/out.jpg" and "/tmp/out.jpg" stay as they are.
  return fs::path(name).has_parent_path() ? name : (fs::path(".") / name).string();
}

// Shows "page n of N, x.y pages/s" in place on stderr.
class Progress {
 public:
  // The clock starts here, so the object should be made right before the first page.
  explicit Progress(int pages) : pages_(pages), start_(std::chrono::steady_clock::now()) {}
  void Page(int n) {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    char rate[32];
    // The rate is the average since the start: page 20 after 4 seconds shows 5.0. The test avoids
    // dividing by zero.
    std::snprintf(rate, sizeof rate, "%.1f", seconds > 0 ? n / seconds : 0.0);
    std::string line = "page " + std::to_string(n) + " of " + std::to_string(pages_) + ", " + rate + " pages/s";
    // Trailing blanks cover what a longer line before left.
    const size_t width = line.size();
    // The width is taken before padding, so blanks do not pile up from line to line. A line of 24
    // characters after one of 26 gets two blanks.
    if (line.size() < last_) line.append(last_ - line.size(), ' ');
    last_ = width;
    std::cerr << "\r" << line << std::flush;
  }
  // Ends the line that is being rewritten; anything printed before this would land on the same
  // line.
  void Finish() { std::cerr << "\n" << std::flush; }

 private:
  int pages_;
  std::chrono::steady_clock::time_point start_;
  size_t last_ = 0;
};

// Number of pages above which a terminal sees the conversion's progress.
constexpr int kProgressAbovePages = 5;

// Finds out what was written by comparing file times from before and after, since the Convert call
// is not asked for a list. The pages are counted, the times noted, the conversion made in one call
// or page by page, and the new or changed files listed. The exit code is 0 only when at least one
// file was written and no expected page is known to be missing.
int Convert(const std::vector<std::string>& all, const Options& opt) {
  bool quiet = false;
  std::vector<std::string> a;
  // The option may stand anywhere among the arguments; the rest keep their order.
  for (const auto& x : all) {
    if (x == "--quiet" || x == "-q") quiet = true;
    else a.push_back(x);
  }
  if (a.empty() || a.size() > 3) {
    std::cerr << "quarvel: usage: convert [--quiet] SOURCE [DEST] [PARAMS]\n";
    return kExitUsage;
  }
  // An omitted DEST is fine, an empty one is not.
  if (a[0].empty() || (a.size() > 1 && a[1].empty())) {
    std::cerr << "quarvel: convert: " << (a[0].empty() ? "SOURCE" : "DEST") << " is empty\n";
    return kExitUsage;
  }
  const std::string source = a[0];
  // "in.pdf" gives "in.jpg"; a name without extension gets ".jpg" added.
  const std::string dest = a.size() > 1 ? a[1] : fs::path(source).replace_extension(".jpg").string();
  const std::string params = a.size() > 2 ? a[2] : "";
  auto c = Connect(opt);
  if (!c->ok()) return kExitFailed;

  // Zero, a negative number and an unreadable word all mean the whole document.
  const bool onePage = ParamPage(params) > 0;
  int pages = 1;
  if (!onePage) {
    CallResult pc = c->Call("PageCount", DISPATCH_METHOD, {source});
    // A failed count is not reported and does not stop the conversion: pages becomes 0, and the
    // files are then looked for by name.
    pages = com::SUCCEEDED(pc.hr) ? std::atoi(pc.value.c_str()) : 0;
  }
  // The files this conversion writes, in page order, with their times
  // before it: a file counts as written when it is new or changed.
  auto nameOf = [&](int page) { return onePage ? dest : PageFileName(dest, page); };
  std::vector<std::optional<fs::file_time_type>> before;
  // Must run before the first Convert call, or new files could not be told from old ones. Entry i
  // - 1 belongs to page i.
  for (int i = 1; i <= pages; ++i) before.push_back(WriteTime(nameOf(i)));
  auto written = [&](int page) {
    std::optional<fs::file_time_type> now = WriteTime(nameOf(page));
    if (!now) return false;
    const size_t at = static_cast<size_t>(page - 1);
    // Without a noted time, because the page lies past the list or its file did not exist, being
    // there now is enough. Otherwise the time must differ.
    return at >= before.size() || !before[at] || *before[at] != *now;
  };

  std::vector<std::string> files, messages;
  bool complete = true;
  // A single page, a short document, --quiet or output that is no terminal takes the single call
  // below.
  if (!onePage && pages > kProgressAbovePages && opt.progressToTerminal && !quiet) {
    // Page by page, to show how far it got; each page goes to the file the
    // whole-document conversion gives it.
    const std::string quality = ParamQuality(params);
    Progress progress(pages);
    for (int i = 1; i <= pages; ++i) {
      // Page 3 with quality 90 is asked for as "3 90", and as "3" when no quality was given. Since
      // a single page goes to the exact name passed, nameOf supplies the numbered name.
      CallResult r = c->Call("Convert", DISPATCH_METHOD,
                             {source, nameOf(i), std::to_string(i) + (quality.empty() ? "" : " " + quality)});
      if (com::FAILED(r.hr)) {
        progress.Finish();
        // The pages finished before the error are still listed. This branch never runs under
        // --quiet, so no test is needed.
        for (const auto& f : files) std::cout << Shown(f) << "\n";
        Check("Convert", r);
        return kExitFailed;
      }
      std::string message = c->ErrorMessage();
      // Messages are held back until the end, because printing one now would break into the
      // progress line.
      if (!message.empty()) messages.push_back(message);
      progress.Page(i);
      if (!written(i)) {
        // The first page that leaves no file ends the loop; later pages are not tried, and the
        // exit code becomes 1.
        complete = false;
        break;
      }
      files.push_back(nameOf(i));
    }
    progress.Finish();
  } else {
    // The numbered names are now formed by the server, and PageFileName must form the same ones
    // for the files to be found.
    CallResult r = c->Call("Convert", DISPATCH_METHOD, {source, dest, params});
    if (!Check("Convert", r)) return kExitFailed;
    std::string message = c->ErrorMessage();
    if (!message.empty()) messages.push_back(message);
    // When the page count was not to be had, the files are found by name.
    const int last = pages > 0 ? pages : std::numeric_limits<int>::max();
    for (int i = 1; i <= last; ++i) {
      if (!written(i)) {
        // A gap is a failure only when the count is known; otherwise it just marks the end of the
        // document.
        complete = pages > 0 ? false : complete;
        break;
      }
      files.push_back(nameOf(i));
    }
  }
  if (!quiet)
    for (const auto& f : files) std::cout << Shown(f) << "\n";
  for (const auto& m : messages) std::cerr << "quarvel: " << m << "\n";
  // Needed besides complete, which stays true when the count is unknown and nothing was found. The
  // extra message keeps this failure from being silent.
  if (files.empty()) {
    if (messages.empty()) std::cerr << "quarvel: no page was written\n";
    return kExitFailed;
  }
  return complete ? kExitOk : kExitFailed;
}

int PageCount(const std::vector<std::string>& a, const Options& opt) {
  if (a.empty()) {
    std::cerr << "quarvel: usage: pagecount FILE...\n";
    return kExitUsage;
  }
  auto c = Connect(opt);
  if (!c->ok()) return kExitFailed;
  int status = kExitOk;
  for (const auto& file : a) {
    CallResult r = c->Call("PageCount", DISPATCH_METHOD, {file});
    // A raised error ends the command, while a message in ErrorMessage only sets the exit code and
    // lets the next file be counted.
    if (!Check("PageCount", r)) return kExitFailed;
    // Printed before the message is looked at, so a file that could not be counted still has its
    // line and the lines match the arguments.
    std::cout << r.value << "\n";
    std::string message = c->ErrorMessage();
    if (!message.empty()) {
      std::cerr << "quarvel: " << message << "\n";
      status = kExitFailed;
    }
  }
  return status;
}

// True only when the call succeeded and also left ErrorMessage empty; either kind of failure has
// been printed by then.
bool Load(Client& c, const std::string& file) {
  CallResult r = c.Call("LoadFromFile", DISPATCH_METHOD, {file});
  if (!Check("LoadFromFile", r)) return false;
  std::string message = c.ErrorMessage();
  if (!message.empty()) {
    std::cerr << "quarvel: " << message << "\n";
    return false;
  }
  return true;
}

// Longest value, in characters, the text output of fields shows whole.
constexpr size_t kShownValueChars = 200;

// Prints one row per field, as tab-separated text or as JSON objects. In text, a value is
// shortened before it is escaped, so the limit counts characters of the value and not of its
// escapes. JSON carries values whole.
int Fields(const std::vector<std::string>& a, const Options& opt) {
  bool json = false;
  std::vector<std::string> files;
  for (const auto& x : a) {
    if (x == "--json") json = true;
    else files.push_back(x);
  }
  if (files.size() != 1 || files[0].empty()) {
    std::cerr << "quarvel: usage: fields FILE [--json]\n";
    return kExitUsage;
  }
  auto c = Connect(opt);
  if (!c->ok() || !Load(*c, files[0])) return kExitFailed;
  CallResult count = c->Call("FormFieldCount", DISPATCH_PROPERTYGET, {});
  if (!Check("FormFieldCount", count)) return kExitFailed;
  int n = std::atoi(count.value.c_str());
  // Having no fields is not a failure: the note goes to stderr, and the command still finishes its
  // output and returns 0.
  if (n <= 0) std::cerr << "quarvel: " << files[0] << " has no form fields\n";
  JsonArrayWriter out(std::cout);
  // The server numbers fields from 1, and the index travels as text like every argument.
  for (int i = 1; i <= n; ++i) {
    std::string idx = std::to_string(i);
    CallResult title = c->Call("GetFormFieldTitle", DISPATCH_METHOD, {idx});
    CallResult type = c->Call("GetFormFieldType", DISPATCH_METHOD, {idx});
    CallResult value = c->Call("GetFormFieldValue", DISPATCH_METHOD, {idx});
    if (!Check("GetFormFieldTitle", title) || !Check("GetFormFieldType", type) ||
        !Check("GetFormFieldValue", value))
      return kExitFailed;
    const char* typeName = FieldTypeName(std::atoi(type.value.c_str()));
    if (json) {
      out.Object({{"index", JsonNumber(i)}, {"title", JsonString(title.value)},
                  {"type", JsonString(typeName)}, {"value", JsonString(value.value)}});
    } else {
      // One line per field, whatever the title and value hold.
      std::cout << i << "\t" << EscapeLine(Shorten(title.value, kShownValueChars)) << "\t" << typeName << "\t"
                << EscapeLine(Shorten(value.value, kShownValueChars)) << "\n";
    }
  }
  if (json) out.Close();
  return kExitOk;
}

// Saving is the last step, so every earlier return leaves DEST untouched. The order is to check
// the arguments, load SOURCE, match all names, set the values and save.
int Fill(const std::vector<std::string>& all, const Options& opt) {
  bool partial = false;
  std::vector<std::string> a;
  for (const auto& x : all) {
    if (x == "--partial") partial = true;
    else a.push_back(x);
  }
  if (a.size() < 3 || a[0].empty() || a[1].empty()) {
    std::cerr << "quarvel: usage: fill [--partial] SOURCE DEST NAME=VALUE...\n";
    return kExitUsage;
  }
  // Refuses "NAME" and "=VALUE" before a server is loaded. An empty argument has no "=" and stops
  // at the first test, before its first character is read.
  for (size_t i = 2; i < a.size(); ++i)
    if (a[i].find('=') == std::string::npos || a[i][0] == '=') {
      std::cerr << "quarvel: expected NAME=VALUE, got \"" << a[i] << "\"\n";
      return kExitUsage;
    }
  auto c = Connect(opt);
  if (!c->ok() || !Load(*c, a[0])) return kExitFailed;

  // Every name is checked against the fields' titles before anything is
  // set, so that a miss leaves nothing half filled.
  CallResult count = c->Call("FormFieldCount", DISPATCH_PROPERTYGET, {});
  if (!Check("FormFieldCount", count)) return kExitFailed;
  std::set<std::string> titles;
  for (int i = 1, n = std::atoi(count.value.c_str()); i <= n; ++i) {
    CallResult t = c->Call("GetFormFieldTitle", DISPATCH_METHOD, {std::to_string(i)});
    if (!Check("GetFormFieldTitle", t)) return kExitFailed;
    // Fields that share a title leave one entry, which is enough to tell whether a name exists.
    titles.insert(t.value);
  }
  std::vector<std::pair<std::string, std::string>> found;
  std::vector<std::string> missing;
  for (size_t i = 2; i < a.size(); ++i) {
    // The first "=" splits, so "Total=a=b" sets Total to "a=b", and "Total=" passes an empty
    // value. A title that itself contains "=" cannot be named this way.
    size_t eq = a[i].find('=');
    std::string name = a[i].substr(0, eq), value = a[i].substr(eq + 1);
    // The whole title must match, case included. The vector keeps the order given, so a name given
    // twice is set twice in that order.
    if (titles.count(name)) found.emplace_back(name, value);
    else missing.push_back(name);
  }
  auto reportMissing = [&] {
    for (const auto& m : missing) std::cerr << "quarvel: no field is titled \"" << m << "\"\n";
  };
  if (!missing.empty() && !partial) {
    reportMissing();
    std::cerr << "quarvel: nothing written (--partial fills the fields found)\n";
    return kExitFailed;
  }
  for (const auto& [name, value] : found) {
    CallResult r = c->Call("SetFormFieldValueByTitle", DISPATCH_METHOD, {name, value});
    if (!Check("SetFormFieldValueByTitle", r)) return kExitFailed;
    // The call can succeed and still set nothing; only "1" means the value was taken. Without
    // --partial that ends the command before the save, with it the other fields go on.
    if (r.value != "1") {
      // A field of that title that takes no value (a button, say).
      std::string message = c->ErrorMessage();
      std::cerr << "quarvel: " << (message.empty() ? "\"" + name + "\" takes no value" : message) << "\n";
      if (!partial) {
        std::cerr << "quarvel: nothing written\n";
        return kExitFailed;
      }
    }
  }
  CallResult s = c->Call("SaveToFile", DISPATCH_METHOD, {a[1]});
  if (!Check("SaveToFile", s)) return kExitFailed;
  std::string message = c->ErrorMessage();
  if (!message.empty()) {
    std::cerr << "quarvel: " << message << "\n";
    return kExitFailed;
  }
  // Names can be missing here only under --partial, so they are listed but the exit code stays 0.
  reportMissing();
  return kExitOk;
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Members whose result is a success flag: 0 means the call did nothing.
bool ResultIsFlag(const std::string& member) { return SameName(member, "SetFormFieldValueByTitle"); }

// Gives "1 argument", but "0 arguments" and "2 arguments".
std::string Arguments(int n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); }

// Splits the arguments at "--" into calls and makes them on one object, so state set by one call
// is there for the next. "LoadFromFile a.pdf -- FormFieldCount" becomes two calls. All of them are
// checked before connecting, so a usage error runs no part of the chain.
int Call(const std::vector<std::string>& a, const Options& opt) {
  // Starts with one empty call so that back() is valid at once. A leading, trailing or doubled
  // "--" leaves an empty call, which the check below refuses.
  std::vector<std::vector<std::string>> calls(1);
  for (const auto& x : a) {
    if (x == "--") calls.emplace_back();
    else calls.back().push_back(x);
  }
  for (const auto& call : calls)
    if (call.empty() || call[0].empty() || call[0][0] == '=') {
      std::cerr << "quarvel: usage: call MEMBER [ARG...] [-- MEMBER [ARG...]]...";
      if (!call.empty()) std::cerr << " (a member's name is empty)";
      std::cerr << "\n";
      return kExitUsage;
    }
  auto c = Connect(opt);
  if (!c->ok()) return kExitFailed;
  int status = kExitOk;
  for (const auto& call : calls) {
    std::string member = call[0];
    std::vector<std::string> args(call.begin() + 1, call.end());
    // The command line does not say whether a name is a method or a property, so both flags are
    // passed, and the server picks what fits.
    com::WORD kind = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    size_t eq = member.find('=');
    if (eq != std::string::npos) {
      // "LogFile=out.txt" has its "=" at 7, giving the value "out.txt" and the member "LogFile".
      // The value must be taken before member is cut. Only the first word is split, so "=" in
      // later arguments is plain data.
      args.insert(args.begin(), member.substr(eq + 1));
      member = member.substr(0, eq);
      kind = DISPATCH_PROPERTYPUT;
    }
    CallResult r = c->Call(member, kind, args);
    // Replaces the bare error code with the expected and given counts. When the type information
    // does not know the member, Check below reports the error as usual.
    if (r.hr == com::DISP_E_BADPARAMCOUNT) {
      // The type information tells how many the member takes.
      if (const com::MemberDesc* m = c->FindMember(member, kind)) {
        std::cerr << "quarvel: " << (kind == DISPATCH_PROPERTYPUT ? "setting " : "") << m->name << " takes "
                  << Arguments(m->InCount()) << ", got " << args.size() << " [" << DescribeHr(r.hr) << "]\n";
        return kExitFailed;
      }
    }
    // A raised error ends the chain.
    if (!Check(member, r)) return kExitFailed;
    // A call without a result prints an empty line, so line n of the output belongs to call n.
    std::cout << (r.hasValue ? r.value : "") << "\n";
    // Reading ErrorMessage is how a chain shows a failure; it is no failure.
    if (SameName(member, "ErrorMessage")) continue;
    std::string message = c->ErrorMessage();
    // Gives a refused value a message when the server left none, so the exit code still becomes 1.
    if (message.empty() && ResultIsFlag(member) && r.value == "0") message = member + " returned 0";
    if (!message.empty()) {
      std::cerr << "quarvel: " << message << "\n";
      status = kExitFailed;
    }
  }
  return status;
}

// Works on the file in opt.serverPath, even when opt.useRegistry is set. The server does the
// writing or removing itself, in the store RegistryPath names.
int Register(bool add, const Options& opt) {
  com::InprocServer server(opt.serverPath);
  if (!server.ok()) {
    std::cerr << "quarvel: cannot load the server " << opt.serverPath << ": " << server.error() << "\n";
    return kExitFailed;
  }
  com::HRESULT hr = add ? server.Register() : server.Unregister();
  if (com::FAILED(hr)) {
    std::cerr << "quarvel: " << (add ? "DllRegisterServer" : "DllUnregisterServer") << " failed ["
              << DescribeHr(hr) << "]\n";
    return kExitFailed;
  }
  std::cout << (add ? "registered " : "unregistered ") << opt.serverPath << " in " << com::RegistryPath() << "\n";
  return kExitOk;
}

}  // namespace

// Names must match exactly, in lower case. Each command checks its own arguments, except register
// and unregister, which share one function and are checked here.
int RunCommand(const std::string& command, const std::vector<std::string>& args, const Options& opt) {
  if (command == "convert") return Convert(args, opt);
  if (command == "pagecount") return PageCount(args, opt);
  if (command == "fields") return Fields(args, opt);
  if (command == "fill") return Fill(args, opt);
  if (command == "call") return Call(args, opt);
  if (command == "help") return Help(args, opt);
  if (command == "register" || command == "unregister") {
    if (!args.empty()) {
      std::cerr << "quarvel: " << command << " takes no arguments\n";
      return kExitUsage;
    }
    return Register(command == "register", opt);
  }
  std::cerr << "quarvel: unknown command \"" << command << "\" (see quarvel --help)\n";
  return kExitUsage;
}

namespace {

// One entry serves both the overview and "help COMMAND". A new command needs an entry here and a
// branch in RunCommand.
struct CommandHelp {
  const char* name;
  const char* synopsis;
  const char* summary;  // the line of the overview
  const char* text;     // what "help COMMAND" adds
};

// The overview keeps this order, and each name must equal the word RunCommand tests. The texts
// repeat the values of kProgressAbovePages and kShownValueChars, so a change there needs one here
// too.
const CommandHelp kCommands[] = {
    {"convert", "convert [--quiet] SOURCE [DEST] [PARAMS]", "render pages to JPEG files and list them",
     "Renders pages of SOURCE to JPEG files and lists the files written, in\n"
     "page order. DEST defaults to SOURCE with .jpg. PARAMS is \"PAGE QUALITY\":\n"
     "page 0 or none converts every page, quality is 1 to 100 (default 75).\n"
     "Every page goes to DEST with its number before the extension\n"
     "(out.jpg: out1.jpg, out2.jpg, ...), or in place of each %p in DEST;\n"
     "a single page goes to DEST itself.\n"
     "On a terminal, a document of more than 5 pages shows its progress on\n"
     "stderr (\"page n of N, x.y pages/s\").\n"
     "\n"
     "  --quiet, -q   print nothing but errors\n"
     "\n"
     "exit codes: 0 every page written, 1 a page was not written (the reason\n"
     "is printed), 2 usage error (an empty SOURCE or DEST included)\n"},
    {"pagecount", "pagecount FILE...", "one page count per line",
     "Prints the page count of each FILE on a line of its own; 0 when a file\n"
     "cannot be counted, with the reason on stderr.\n"
     "\n"
     "exit codes: 0 every file counted, 1 a file could not be counted,\n"
     "2 usage error\n"},
    {"fields", "fields FILE [--json]", "index, title, type and value of every form field",
     "Lists the form fields of FILE, one line each: index, title, type and\n"
     "value, separated by tabs. Line breaks, tabs and other control bytes in\n"
     "titles and values are escaped (\\n, \\r, \\t, \\xNN, and \\\\ for a\n"
     "backslash); text over 200 characters is cut, marked \"...[+N chars]\".\n"
     "A file without fields says so on stderr.\n"
     "\n"
     "  --json   a JSON array of objects with index, title, type and value,\n"
     "           values whole\n"
     "\n"
     "exit codes: 0 listed (no fields included), 1 the file cannot be read,\n"
     "2 usage error\n"},
    {"fill", "fill [--partial] SOURCE DEST NAME=VALUE...", "set fields by title and save",
     "Sets the fields titled NAME to VALUE, redraws their widgets in the\n"
     "form's own fonts and saves the document as DEST. Every NAME is checked\n"
     "first: when one matches no field, nothing is written.\n"
     "\n"
     "  --partial   fill the fields that match, save, and list the names\n"
     "              that matched no field on stderr; exit 0 when saved\n"
     "\n"
     "exit codes: 0 saved, 1 a name matched no field (without --partial) or\n"
     "loading or saving failed, 2 usage error\n"},
    {"call", "call MEMBER [ARG...] [-- MEMBER [ARG...]]...", "call members of one object in order",
     "Calls members of one object in order and prints one line per call, the\n"
     "call's result or an empty line. NAME=VALUE sets a property. Arguments\n"
     "are passed as text; the server converts them to the types it takes.\n"
     "After each call the object's ErrorMessage is read: when it is set, it\n"
     "is printed on stderr and the chain goes on. A raised error (an unknown\n"
     "member, a wrong argument count or type, a failure inside the call)\n"
     "is printed and ends the chain.\n"
     "\n"
     "exit codes: 0 every call went well, 1 a call failed or set\n"
     "ErrorMessage, 2 usage error (an empty member name included)\n"},
    {"register", "register", "write the server's registration",
     "Calls the server's DllRegisterServer: the registry store then leads\n"
     "the programmatic identifier to the server file (see --registered).\n"
     "\n"
     "exit codes: 0 registered, 1 failed, 2 usage error\n"},
    {"unregister", "unregister", "remove the server's registration",
     "Calls the server's DllUnregisterServer.\n"
     "\n"
     "exit codes: 0 unregistered, 1 failed, 2 usage error\n"},
    {"help", "help [COMMAND]", "this overview, or one command's help",
     "Prints the overview, or the help of COMMAND; \"help call\" also lists\n"
     "the object's members with their arguments, read from the server's type\n"
     "information.\n"},
};

}  // namespace

void PrintUsage(std::ostream& out) {
  out << "usage: quarvel [OPTION...] COMMAND [ARG...]\n\ncommands:\n";
  for (const auto& c : kCommands) {
    std::string synopsis = c.synopsis;
    out << "  " << synopsis;
    // Summaries line up 44 characters after the indent. "pagecount FILE..." has 17 characters and
    // gets 27 blanks; the synopsis of call has exactly 44, so its summary moves to the next line.
    if (synopsis.size() < 44) out << std::string(44 - synopsis.size(), ' ');
    else out << "\n  " << std::string(44, ' ');
    out << c.summary << "\n";
  }
  out << "\n"
         "options:\n"
         "  --server LIB     load the server from LIB (default: QuarvelM.32.so beside quarvel)\n"
         "  --registered     find the server through the registry store\n"
         "  --registry FILE  use FILE as the registry store\n"
         "  --verbose        after each operation, print what was repaired or skipped\n"
         "                   in the documents read, on stderr, one line each:\n"
         "                   kind, object, offset, limit and count\n"
         "  --version        print the versions of quarvel and of the server\n"
         "  --help           show this text (quarvel help COMMAND: one command's help)\n"
         "\n"
         "exit codes: 0 ok, 1 the operation failed, 2 usage error\n";
}

int Help(const std::vector<std::string>& args, const Options& opt) {
  if (args.empty()) {
    PrintUsage(std::cout);
    return kExitOk;
  }
  if (args.size() > 1) {
    std::cerr << "quarvel: usage: help [COMMAND]\n";
    return kExitUsage;
  }
  const CommandHelp* found = nullptr;
  for (const auto& c : kCommands)
    if (args[0] == c.name) found = &c;
  if (!found) {
    std::cerr << "quarvel: unknown command \"" << args[0] << "\" (see quarvel --help)\n";
    return kExitUsage;
  }
  // Printed before connecting, so the text of "help call" appears even when the server cannot be
  // loaded; only the member list is then lost, with exit code 1. Help for the other commands needs
  // no server.
  std::cout << "usage: quarvel " << found->synopsis << "\n\n" << found->text;
  if (args[0] != "call") return kExitOk;

  auto c = Connect(opt);
  if (!c->ok()) return kExitFailed;
  const std::vector<com::MemberDesc>& members = c->Members();
  std::cout << "\nmembers:\n";
  for (const auto& m : members) {
    // A property is shown once, by its get when it has one.
    if (m.kind == com::INVOKE_PROPERTYPUT) {
      bool hasGet = false;
      // The get and put of a property share an id. A put is skipped when its get is in the list,
      // and a write-only property is shown by its put.
      for (const auto& o : members) hasGet = hasGet || (o.id == m.id && o.kind == com::INVOKE_PROPERTYGET);
      if (hasGet) continue;
    }
    std::string line = DescribeMember(m, members);
    std::cout << "  " << line;
    if (!m.help.empty()) {
      // Member help uses the same scheme as the overview, with 52 characters after the indent.
      if (line.size() < 52) std::cout << std::string(52 - line.size(), ' ');
      else std::cout << "\n  " << std::string(52, ' ');
      std::cout << m.help;
    }
    std::cout << "\n";
  }
  return kExitOk;
}

int Version(const Options& opt) {
  // Printed first, so the program's own version is shown even when the server does not load.
  std::cout << "quarvel " << kHostVersion << "\n";
  auto c = Connect(opt);
  if (!c->ok()) return kExitFailed;
  const std::string version = c->ServerVersion();
  // An unknown server version is shown as such and is no failure; the path still tells which
  // library was loaded.
  std::cout << "server " << (version.empty() ? "(version unknown)" : version) << " " << c->serverPath() << "\n";
  return kExitOk;
}

}  // namespace quarvel::cli
