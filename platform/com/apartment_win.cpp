// Per-thread initialisation on Windows is the system's.
#include "platform/com/apartment.h"

#include <windows.h>
#include <objbase.h>

namespace quarvel::com {
namespace {
thread_local int t_initCount = 0;
}

HRESULT CoInitializeEx(void* reserved, uint32_t flags) {
  const HRESULT hr = ::CoInitializeEx(reserved, flags);
  // S_FALSE also counts, since the system wants a CoUninitialize for it too; a failed call must
  // not be balanced.
  if (hr >= 0) ++t_initCount;
  return hr;
}

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
  // With nothing counted on this thread, the system's count is left alone.
  if (t_initCount == 0) return;
  --t_initCount;
  ::CoUninitialize();
}

int CoInitCount() { return t_initCount; }

}  // namespace quarvel::com
