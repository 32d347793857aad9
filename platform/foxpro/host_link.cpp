// Per-thread record of the host that attached to the library: its service
// call-back and its handle table. Each thread that loads the library keeps
// its own, so hosts on different threads never see each other's state.
#include "platform/foxpro/foxhost.h"

namespace quarvel::foxpro {
namespace {

struct HostState {
  HostCallback callback = nullptr;
  const HandleTable* handles = nullptr;
};

thread_local HostState tHost;

}  // namespace

const LibraryTable* AttachHost(const HostLink* host, const LibraryTable* table) {
  if (host == nullptr) {
    tHost = HostState{};
    return nullptr;
  }
  tHost.callback = host->callback;
  tHost.handles = host->handles;
  return table;
}

void* HandleToPointer(uint32_t handle) {
  const HandleTable* table = tHost.handles;
  if (table == nullptr || table->blocks == nullptr || handle == 0 || handle > table->count) {
    return nullptr;
  }
  return table->blocks[handle - 1];
}

int32_t CallHost(int32_t service, void* arguments) {
  if (tHost.callback == nullptr) {
    return -1;
  }
  return tHost.callback(service, arguments);
}

}  // namespace quarvel::foxpro
