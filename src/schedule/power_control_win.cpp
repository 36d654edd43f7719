#include "schedule/power_control_win.h"

#include "common/unique_handle_win.h"

namespace qom {

// Nobody is told of a failure: a token that cannot be opened or a privilege
// the account lacks simply leaves the shutdown to be refused.
void EnableShutdownPrivilege() {
  KernelHandle token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.Put())) return;
  TOKEN_PRIVILEGES request{};
  request.PrivilegeCount = 1;
  request.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &request.Privileges[0].Luid)) {
    AdjustTokenPrivileges(token.Get(), FALSE, &request, 0, nullptr, nullptr);
  }
}

// Plain shutdown, no force: applications may still object. Reason 0xFFFF.
// It returns at once; Windows ends this program as part of the shutdown.
void PowerControlWin::ShutDownComputer() {
  EnableShutdownPrivilege();
  _exitWindows(EWX_SHUTDOWN, 0xFFFF);
}

}  // namespace qom
