/*
 * Counts initialisations per thread: a call that finds the count at zero gives S_OK, a nested one
 * S_FALSE.
 */
#include "platform/com/apartment.h"

namespace quarvel::com {
namespace {
thread_local int t_initCount = 0;
}

HRESULT CoInitializeEx(void*, uint32_t) { return t_initCount++ == 0 ? S_OK : S_FALSE; }
HRESULT CoInitialize(void* r) { return CoInitializeEx(r, COINIT_APARTMENTTHREADED); }
void CoUninitialize() {
  if (t_initCount > 0) --t_initCount;
}
int CoInitCount() { return t_initCount; }

}  // namespace quarvel::com
