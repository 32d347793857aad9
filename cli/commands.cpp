#include "cli/commands.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <thread>

#include "cli/client.h"
#include "cli/json.h"

namespace quarvel::cli {

namespace fs = std::filesystem;
using com::DISPATCH_METHOD;
using com::DISPATCH_PROPERTYGET;
using com::DISPATCH_PROPERTYPUT;

namespace {

std::unique_ptr<Client> Connect(const Options& opt) {
  std::unique_ptr<Client> c = opt.useRegistry ? Client::FromRegistry("") : Client::FromLibrary(opt.serverPath);
  if (!c->ok()) std::cerr << "quarvel: " << c->error() << "\n";
  return c;
}

// Reports a failed call; true when the call went well.
bool Check(const std::string& member, const CallResult& r) {
  if (com::SUCCEEDED(r.hr)) return true;
  std::cerr << "quarvel: " << member << " failed: ";
  if (!r.description.empty()) std::cerr << r.description << " ";
  std::cerr << "[" << DescribeHr(r.hr) << "]\n";
  return false;
}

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

using FileTimes = std::map<std::string, fs::file_time_type>;

FileTimes Snapshot(const fs::path& dir) {
  FileTimes t;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code e2;
    if (it->is_regular_file(e2)) t[it->path().string()] = it->last_write_time(e2);
  }
  return t;
}

std::vector<std::string> Written(const FileTimes& before, const FileTimes& after, const std::string& stem) {
  std::vector<std::string> out;
  for (const auto& [name, time] : after) {
    auto b = before.find(name);
    if (b != before.end() && b->second == time) continue;
    if (fs::path(name).filename().string().rfind(stem, 0) != 0) continue;
    out.push_back(name);
  }
  return out;
}

int Convert(const std::vector<std::string>& a, const Options& opt) {
  if (a.empty() || a.size() > 3) {
    std::cerr << "quarvel: usage: convert SOURCE [DEST] [PARAMS]\n";
    return kExitUsage;
  }
  const std::string source = a[0];
  std::string dest = a.size() > 1 ? a[1] : fs::path(source).replace_extension(".jpg").string();
  const std::string params = a.size() > 2 ? a[2] : "";
  auto c = Connect(opt);
  if (!c->ok()) return kExitFailed;

  fs::path destPath(dest);
  fs::path dir = destPath.has_parent_path() ? destPath.parent_path() : fs::path(".");
  std::string name = destPath.filename().string();
  std::string stem = name.substr(0, std::min(name.find("%p"), name.rfind('.') == std::string::npos ? name.size() : name.rfind('.')));

  int pages = 0;
  if (opt.progressToTerminal) {
    CallResult pc = c->Call("PageCount", DISPATCH_METHOD, {source});
    if (com::SUCCEEDED(pc.hr)) pages = std::atoi(pc.value.c_str());
  }
  FileTimes before = Snapshot(dir);
  // Progress comes from watching the destination folder; only this host's
  // own thread ever calls the object.
  std::atomic<bool> done{false};
  std::thread progress;
  if (pages > 1) {
    progress = std::thread([&] {
      size_t last = 0;
      while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        size_t n = Written(before, Snapshot(dir), stem).size();
        if (n != last) {
          std::cerr << "\rpage " << n << "/" << pages << std::flush;
          last = n;
        }
      }
    });
  }
  CallResult r = c->Call("Convert", DISPATCH_METHOD, {source, dest, params});
  done = true;
  if (progress.joinable()) {
    progress.join();
    std::cerr << "\r";
  }
  if (!Check("Convert", r)) return kExitFailed;
  std::string message = c->ErrorMessage();
  std::vector<std::string> files = Written(before, Snapshot(dir), stem);
  for (const auto& f : files) std::cout << f << "\n";
  if (files.empty()) {
    std::cerr << "quarvel: " << (message.empty() ? "no page was written" : message) << "\n";
    return kExitFailed;
  }
  if (!message.empty()) std::cerr << "quarvel: " << message << "\n";
  return kExitOk;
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
    if (!Check("PageCount", r)) return kExitFailed;
    std::cout << r.value << "\n";
    std::string message = c->ErrorMessage();
    if (!message.empty()) {
      std::cerr << "quarvel: " << message << "\n";
      status = kExitFailed;
    }
  }
  return status;
}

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

int Fields(const std::vector<std::string>& a, const Options& opt) {
  bool json = false;
  std::vector<std::string> files;
  for (const auto& x : a) {
    if (x == "--json") json = true;
    else files.push_back(x);
  }
  if (files.size() != 1) {
    std::cerr << "quarvel: usage: fields FILE [--json]\n";
    return kExitUsage;
  }
  auto c = Connect(opt);
  if (!c->ok() || !Load(*c, files[0])) return kExitFailed;
  CallResult count = c->Call("FormFieldCount", DISPATCH_PROPERTYGET, {});
  if (!Check("FormFieldCount", count)) return kExitFailed;
  int n = std::atoi(count.value.c_str());
  JsonArrayWriter out(std::cout);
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
      std::cout << i << "\t" << title.value << "\t" << typeName << "\t" << value.value << "\n";
    }
  }
  if (json) out.Close();
  return kExitOk;
}

int Fill(const std::vector<std::string>& a, const Options& opt) {
  if (a.size() < 3) {
    std::cerr << "quarvel: usage: fill SOURCE DEST NAME=VALUE...\n";
    return kExitUsage;
  }
  for (size_t i = 2; i < a.size(); ++i)
    if (a[i].find('=') == std::string::npos || a[i][0] == '=') {
      std::cerr << "quarvel: expected NAME=VALUE, got \"" << a[i] << "\"\n";
      return kExitUsage;
    }
  auto c = Connect(opt);
  if (!c->ok() || !Load(*c, a[0])) return kExitFailed;
  std::vector<std::string> missing;
  for (size_t i = 2; i < a.size(); ++i) {
    size_t eq = a[i].find('=');
    std::string name = a[i].substr(0, eq), value = a[i].substr(eq + 1);
    CallResult r = c->Call("SetFormFieldValueByTitle", DISPATCH_METHOD, {name, value});
    if (!Check("SetFormFieldValueByTitle", r)) return kExitFailed;
    if (r.value != "1") missing.push_back(name);
  }
  CallResult s = c->Call("SaveToFile", DISPATCH_METHOD, {a[1]});
  if (!Check("SaveToFile", s)) return kExitFailed;
  std::string message = c->ErrorMessage();
  if (!message.empty()) {
    std::cerr << "quarvel: " << message << "\n";
    return kExitFailed;
  }
  for (const auto& m : missing) std::cerr << "quarvel: no field is titled \"" << m << "\"\n";
  return missing.empty() ? kExitOk : kExitFailed;
}

int Call(const std::vector<std::string>& a, const Options& opt) {
  std::vector<std::vector<std::string>> calls(1);
  for (const auto& x : a) {
    if (x == "--") calls.emplace_back();
    else calls.back().push_back(x);
  }
  for (const auto& call : calls)
    if (call.empty()) {
      std::cerr << "quarvel: usage: call MEMBER [ARG...] [-- MEMBER [ARG...]]...\n";
      return kExitUsage;
    }
  auto c = Connect(opt);
  if (!c->ok()) return kExitFailed;
  for (const auto& call : calls) {
    std::string member = call[0];
    std::vector<std::string> args(call.begin() + 1, call.end());
    com::WORD kind = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
    size_t eq = member.find('=');
    if (eq != std::string::npos) {
      args.insert(args.begin(), member.substr(eq + 1));
      member = member.substr(0, eq);
      kind = DISPATCH_PROPERTYPUT;
    }
    CallResult r = c->Call(member, kind, args);
    if (!Check(member, r)) return kExitFailed;
    std::cout << (r.hasValue ? r.value : "") << "\n";
  }
  return kExitOk;
}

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

int RunCommand(const std::string& command, const std::vector<std::string>& args, const Options& opt) {
  if (command == "convert") return Convert(args, opt);
  if (command == "pagecount") return PageCount(args, opt);
  if (command == "fields") return Fields(args, opt);
  if (command == "fill") return Fill(args, opt);
  if (command == "call") return Call(args, opt);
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

}  // namespace quarvel::cli
