// The real shutdown: the shutdown privilege of this process, then
// ExitWindowsEx. The exit function can be replaced so tests shut nothing down.
#pragma once

#include <windows.h>

#include "schedule/power_control.h"

namespace qom {

// Enables SeShutdownPrivilege in this process's token; failures are silent.
void EnableShutdownPrivilege();

using ExitWindowsFunction = BOOL(WINAPI*)(UINT flags, DWORD reason);

class PowerControlWin : public PowerControl {
 public:
  explicit PowerControlWin(ExitWindowsFunction exitWindows = &::ExitWindowsEx)
      : _exitWindows(exitWindows) {}
  void ShutDownComputer() override;

 private:
  ExitWindowsFunction _exitWindows;
};

}  // namespace qom
