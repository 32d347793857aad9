/*
 * Loads a server library, creates one object from it and calls the object's members by name, with
 * arguments and results as text. Both factory functions return a Client even on failure; object_
 * is then null and error_ holds the reason, so callers test ok() first. Call is the single way to
 * Invoke, and Text and ErrorMessage go through it. Members reads the type information once,
 * FindMember searches that list, and DescribeMember turns an entry into a line of help.
 */
#include "cli/client.h"

#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace quarvel::cli {

using namespace quarvel::com;

namespace {
// The class this client asks for.
const char* kProgID = "Quarvel.QuarvelX";
// FromLibrary dereferences the parsed form of this text, so it must stay a well-formed GUID.
const char* kClassId = "{7B80B66C-7A70-4A8E-A7C4-936A47B42AF0}";
}  // namespace

std::string DescribeHr(HRESULT hr) {
  char buf[16];
  // The cast keeps a negative HRESULT at eight hex digits, so the text takes 10 characters and a
  // terminator. A code without a name is shown as the number alone.
  std::snprintf(buf, sizeof buf, "0x%08X", static_cast<uint32_t>(hr));
  std::string name = HResultName(hr);
  return name.empty() ? std::string(buf) : name + " (" + buf + ")";
}

std::unique_ptr<Client> Client::FromLibrary(const std::string& path) {
  std::unique_ptr<Client> c(new Client());
  c->server_ = std::make_unique<InprocServer>(path);
  if (!c->server_->ok()) {
    c->error_ = "cannot load the server " + path + ": " + c->server_->error();
    return c;
  }
  c->Create(*GuidFromString(kClassId));
  return c;
}

std::unique_ptr<Client> Client::FromRegistry(const std::string& progId) {
  std::unique_ptr<Client> c(new Client());
  CLSID clsid;
  std::string path;
  // An empty progId stands for kProgID. Here the class id comes from the registry rather than from
  // kClassId.
  if (!ResolveProgID(progId.empty() ? kProgID : progId, &clsid, &path)) {
    c->error_ = "the class " + (progId.empty() ? std::string(kProgID) : progId) +
                " is not registered in " + RegistryPath();
    return c;
  }
  c->server_ = std::make_unique<InprocServer>(path);
  if (!c->server_->ok()) {
    c->error_ = "cannot load the registered server " + path + ": " + c->server_->error();
    return c;
  }
  c->Create(clsid);
  return c;
}

void Client::Create(const CLSID& clsid) {
  // Kept for ServerVersion, which builds its registry key from it.
  clsid_ = clsid;
  ComPtr<IClassFactory> factory;
  HRESULT hr = server_->GetClassObject(clsid, IID_IClassFactory, factory.put_void());
  if (FAILED(hr)) {
    error_ = "DllGetClassObject failed: " + DescribeHr(hr);
    return;
  }
  void* obj = nullptr;
  hr = factory->CreateInstance(nullptr, IID_IDispatch, &obj);
  if (FAILED(hr)) {
    error_ = "CreateInstance failed: " + DescribeHr(hr);
    return;
  }
  // object_ takes over the reference CreateInstance returned; the destructor releases it.
  object_ = static_cast<IDispatch*>(obj);
}

Client::~Client() {
  // The object's code lives in the library server_ holds, so it must be released while that
  // library is still loaded.
  if (object_) object_->Release();
  object_ = nullptr;
  server_.reset();
}

CallResult Client::Call(const std::string& member, WORD kind, const std::vector<std::string>& args) {
  CallResult r;
  if (!object_) {
    r.hr = E_POINTER;
    return r;
  }
  std::u16string wname = Utf8ToUtf16(member);
  const OLECHAR* names[1] = {wname.c_str()};
  DISPID id = DISPID_UNKNOWN;
  // An unknown name ends the call here, with an HRESULT but no description.
  r.hr = object_->GetIDsOfNames(GUID_NULL, names, 1, 0, &id);
  if (FAILED(r.hr)) return r;

  // Arguments travel last-first, as strings; the server coerces them.
  std::vector<VARIANT> argv(args.size());
  // For two arguments, args[0] goes to argv[1] and args[1] to argv[0].
  for (size_t i = 0; i < args.size(); ++i) argv[args.size() - 1 - i] = MakeBstr(args[i]);
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS dp;
  dp.rgvarg = argv.empty() ? nullptr : argv.data();
  dp.cArgs = static_cast<UINT>(argv.size());
  // Automation requires the new value of a property to be passed as the named argument
  // DISPID_PROPERTYPUT. Named arguments come first in rgvarg, so the value is the caller's last
  // argument.
  if (kind & DISPATCH_PROPERTYPUT) {
    dp.rgdispidNamedArgs = &putId;
    dp.cNamedArgs = 1;
  }
  VARIANT result;
  EXCEPINFO excep;
  UINT argErr = 0;
  r.hr = object_->Invoke(id, GUID_NULL, 0, kind, &dp, &result, &excep, &argErr);
  // Invoke leaves the arguments with the caller, so the strings made above are freed here.
  for (auto& a : argv) VariantClear(&a);
  if (r.hr == DISP_E_EXCEPTION) {
    r.description = BstrToUtf8(excep.bstrDescription);
    r.source = BstrToUtf8(excep.bstrSource);
    // The specific code replaces the general DISP_E_EXCEPTION; a zero scode leaves the general one
    // in place.
    if (excep.scode) r.hr = excep.scode;
    // The thread's error information was consumed into EXCEPINFO.
    IErrorInfo* info = nullptr;
    // GetErrorInfo clears the thread's slot and hands over its reference, so this error cannot
    // turn up after a later call.
    if (GetErrorInfo(0, &info) == S_OK && info) info->Release();
  }
  ClearExcepInfo(&excep);
  // VT_EMPTY means the member returned nothing and hasValue stays false. An empty string result
  // sets hasValue with an empty value.
  if (SUCCEEDED(r.hr) && result.vt != VT_EMPTY) {
    VARIANT text;
    if (SUCCEEDED(VariantChangeType(&text, &result, 0, VT_BSTR))) {
      r.value = BstrToUtf8(text.bstrVal);
      r.hasValue = true;
    }
    VariantClear(&text);
  }
  VariantClear(&result);
  return r;
}

std::string Client::Text(const std::string& member, const std::vector<std::string>& args) {
  CallResult r = Call(member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args);
  return r.value;
}

std::string Client::ErrorMessage() { return Text("ErrorMessage"); }

const std::vector<MemberDesc>& Client::Members() {
  if (membersRead_ || !object_) return members_;
  // Set before the attempt, so a failed read is not repeated and the list stays empty.
  membersRead_ = true;
  ITypeInfo* info = nullptr;
  if (FAILED(object_->GetTypeInfo(0, 0, &info)) || !info) return members_;
  UINT n = 0;
  if (SUCCEEDED(info->GetFuncCount(&n))) {
    for (UINT i = 0; i < n; ++i) {
      const MemberDesc* m = nullptr;
      // The entries are copied, so the list does not depend on info, which is released below.
      if (SUCCEEDED(info->GetFuncDesc(i, &m)) && m) members_.push_back(*m);
    }
  }
  info->Release();
  return members_;
}

const MemberDesc* Client::FindMember(const std::string& name, WORD kind) {
  const std::u16string wanted = Utf8ToUtf16(name);
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  for (const MemberDesc& m : Members()) {
    const std::u16string have = Utf8ToUtf16(m.name);
    // A property's get and put are separate entries of one name, and kind picks between them. Case
    // is folded for A to Z only.
    if (have.size() != wanted.size() || !(m.kind & kind)) continue;
    bool same = true;
    for (size_t i = 0; i < have.size() && same; ++i) same = lower(have[i]) == lower(wanted[i]);
    // The pointer leads into members_, which is filled only once, so it holds as long as the
    // Client does.
    if (same) return &m;
  }
  return nullptr;
}

std::string Client::ServerVersion() {
  if (!server_ || !server_->ok()) return {};
  const std::string previous = RegistryPath();
  const std::filesystem::path scratch = std::filesystem::temp_directory_path() /
                                        ("quarvel-version-" + std::to_string(::getpid()) + ".reg");
  // The registry path is shared by the whole process, so it must be set back before returning. The
  // process id in the scratch name keeps concurrent runs apart.
  SetRegistryPath(scratch.string());
  std::string version;
  if (SUCCEEDED(server_->Register())) {
    const std::string key = std::string(HKEY_CLASSES_ROOT) + "\\CLSID\\" + GuidToString(clsid_) + "\\Version";
    version = RegistryStore::Open().GetValue(key).value_or("");
  }
  std::error_code ec;
  // The error_code form does not throw when registration failed and left no file.
  std::filesystem::remove(scratch, ec);
  SetRegistryPath(previous);
  return version;
}

const std::string& Client::serverPath() const {
  // Gives the returned reference something lasting to refer to when there is no server.
  static const std::string none;
  return server_ ? server_->path() : none;
}

std::string DescribeMember(const MemberDesc& m, const std::vector<MemberDesc>& all) {
  std::string retType;
  if (const ParamDesc* r = m.Retval()) retType = VarTypeName(r->type);
  if (m.kind == INVOKE_FUNC) {
    std::string text = m.name + "(";
    bool first = true;
    for (const ParamDesc& p : m.params) {
      if (p.retval) continue;
      text += (first ? "" : ", ") + std::string(VarTypeName(p.type)) + " " + p.name;
      first = false;
    }
    text += ")";
    if (!retType.empty()) text += " -> " + retType;
    return text;
  }
  bool get = false, put = false;
  std::string type;
  for (const MemberDesc& o : all) {
    // The get and the put of one property share a dispatch id.
    if (o.id != m.id) continue;
    if (o.kind == INVOKE_PROPERTYGET) {
      get = true;
      if (const ParamDesc* r = o.Retval()) type = VarTypeName(r->type);
    } else if (o.kind == INVOKE_PROPERTYPUT) {
      put = true;
      // The get's return type wins; the put's last parameter, the new value, supplies the type
      // only when none is known yet.
      if (type.empty() && !o.params.empty()) type = VarTypeName(o.params.back().type);
    }
  }
  return m.name + ": " + type + (get && put ? ", read/write" : get ? ", read-only" : ", write-only");
}

}  // namespace quarvel::cli
