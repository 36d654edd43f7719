#include "common/com_thread_win.h"

#include <objbase.h>
#include <ole2.h>

namespace qom {
namespace {

thread_local bool comInitialized = false;

}  // namespace

// S_FALSE (already initialised) also needs its uninitialisation.
OleForThisThread::OleForThisThread() noexcept : _initialized(SUCCEEDED(OleInitialize(nullptr))) {}

OleForThisThread::~OleForThisThread() {
  if (_initialized) OleUninitialize();
}

void InitializeComForThisThread() noexcept {
  // S_FALSE (already initialised) also needs its CoUninitialize.
  comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
}

void UninitializeComForThisThread() noexcept {
  if (comInitialized) CoUninitialize();
  comInitialized = false;
}

}  // namespace qom
