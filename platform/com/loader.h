// The client side of in-process servers: loading a server library and
// asking it for a class factory, directly or through the registry store.
#pragma once

#include <string>

#include "platform/com/unknown.h"

namespace quarvel::com {

using DllGetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterFn = HRESULT (*)();

// A loaded server library; unloaded when the last holder goes away.
class InprocServer {
 public:
  // Loads the library at path; on failure error() says why.
  explicit InprocServer(const std::string& path);
  ~InprocServer();
  InprocServer(const InprocServer&) = delete;
  InprocServer& operator=(const InprocServer&) = delete;

  bool ok() const { return handle_ != nullptr && getClassObject_ != nullptr; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** ppv) const;
  HRESULT CanUnloadNow() const;
  HRESULT Register() const;
  HRESULT Unregister() const;

 private:
  std::string path_, error_;
  void* handle_ = nullptr;
  DllGetClassObjectFn getClassObject_ = nullptr;
  DllCanUnloadNowFn canUnloadNow_ = nullptr;
  DllRegisterFn register_ = nullptr;
  DllRegisterFn unregister_ = nullptr;
};

// Looks a programmatic identifier up in the registry store: its class id
// and the file of its in-process server. False when it is not registered.
bool ResolveProgID(const std::string& progId, CLSID* clsid, std::string* serverPath);

}  // namespace quarvel::com
