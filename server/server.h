// Public header of the automation server: the converter object, its class
// factory, the server's identity and counters.
#pragma once

#include <atomic>
#include <memory>

#include "platform/com/refcounted.h"
#include "platform/com/typelib.h"
#include "server/iquarvelx.h"
#include "server/params.h"
#include "server/quarvel_x.h"

namespace quarvel::server {

inline constexpr const char* kProgID = "Quarvel.QuarvelX";

// The embedded type library, parsed once.
std::shared_ptr<const com::TypeLibDesc> TypeLibrary();
const com::InterfaceDesc& QuarvelXInterface();
const com::CLSID& ClsidQuarvelX();
const com::IID& IidIQuarvelX();

// Live objects and factory locks, for DllCanUnloadNow.
std::atomic<int>& LiveObjects();
std::atomic<int>& ServerLocks();

// The class factory (IClassFactory2); the caller owns the one reference.
com::IClassFactory2* CreateQuarvelXFactory();

// The registration and its removal, in the registry store: under the
// classes root for every user, or (perUser) under the current user's
// classes only.
com::HRESULT RegisterServer(const std::string& libraryPath, bool perUser = false);
com::HRESULT UnregisterServer(bool perUser = false);

}  // namespace quarvel::server
