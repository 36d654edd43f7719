// COM for the length of one call on a thread that has none (a player's
// thread); a thread in another apartment already has it and keeps it.
#pragma once

#include <objbase.h>

namespace qom {

class ComForThisCall {
 public:
  ComForThisCall() : _initialized(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
  ~ComForThisCall() {
    if (_initialized) CoUninitialize();
  }
  ComForThisCall(const ComForThisCall&) = delete;
  ComForThisCall& operator=(const ComForThisCall&) = delete;

 private:
  bool _initialized;
};

}  // namespace qom
