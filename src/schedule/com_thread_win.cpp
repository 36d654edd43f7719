#include "schedule/com_thread_win.h"

#include <objbase.h>

namespace qom {
namespace {

thread_local bool comInitialized = false;

}  // namespace

void InitializeComForThisThread() noexcept {
  // S_FALSE (already initialised) also needs its CoUninitialize.
  comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
}

void UninitializeComForThisThread() noexcept {
  if (comInitialized) CoUninitialize();
  comInitialized = false;
}

}  // namespace qom
