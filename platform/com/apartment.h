// Per-thread initialisation and the apartment rule: an object belongs to
// the thread that created it, and calls from any other thread are refused
// with RPC_E_WRONG_THREAD, as the platform's proxies would refuse them.
#pragma once

#include <thread>

#include "platform/com/hresult.h"

namespace quarvel::com {

inline constexpr uint32_t COINIT_APARTMENTTHREADED = 0x2;

// S_OK on the first call of a thread, S_FALSE when it was already
// initialised; each successful call is balanced by CoUninitialize.
HRESULT CoInitializeEx(void* reserved, uint32_t flags);
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
// How many unbalanced initialisations the calling thread has.
int CoInitCount();

// Remembers the creating thread; Check() gives RPC_E_WRONG_THREAD elsewhere.
class ApartmentOwner {
 public:
  ApartmentOwner() : owner_(std::this_thread::get_id()) {}
  HRESULT Check() const {
    return std::this_thread::get_id() == owner_ ? S_OK : RPC_E_WRONG_THREAD;
  }

 private:
  std::thread::id owner_;
};

}  // namespace quarvel::com
