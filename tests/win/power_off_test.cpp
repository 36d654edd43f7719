// The real power control on Windows: the shutdown privilege is enabled in
// this process's token and the exit function gets a plain shutdown with
// reason 0xFFFF. The exit function is a recorder; nothing is shut down.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "schedule/minute_check.h"
#include "schedule/power_control_win.h"
#include "schedule/power_off_setting.h"

namespace qom {
namespace {

struct ExitCall {
  UINT flags;
  DWORD reason;
};
// Global because the exit function is a plain function pointer and cannot carry state; SetUp
// empties it for each test.
std::vector<ExitCall> exitCalls;

BOOL WINAPI RecordExit(UINT flags, DWORD reason) {
  exitCalls.push_back({flags, reason});
  return TRUE;
}

// Windows assigns this value anew at each boot, so it is looked up by name and not written as a
// constant.
LUID ShutdownLuid() {
  LUID luid{};
  EXPECT_TRUE(LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &luid));
  return luid;
}

// The attributes of SeShutdownPrivilege in this process's token; false when
// the token does not hold it at all.
bool ShutdownPrivilegeAttributes(DWORD& attributes) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD size = 0;
  // Called without a buffer, this fails by design and only reports the size needed; a size still 0
  // afterwards counts as a failed read.
  GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
  std::vector<BYTE> buffer(size);
  const bool read = size != 0 && GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size);
  CloseHandle(token);
  if (!read) return false;
  const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
  const LUID wanted = ShutdownLuid();
  for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
    const LUID& luid = privileges->Privileges[i].Luid;
    // LUID has no comparison operator, so both halves are compared.
    if (luid.LowPart == wanted.LowPart && luid.HighPart == wanted.HighPart) {
      attributes = privileges->Privileges[i].Attributes;
      return true;
    }
  }
  return false;
}

void DisableShutdownPrivilege() {
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token));
  TOKEN_PRIVILEGES request{};
  request.PrivilegeCount = 1;
  request.Privileges[0].Luid = ShutdownLuid();
  // Attributes of 0 switch the privilege off but leave it in the token, so it can be enabled
  // again.
  request.Privileges[0].Attributes = 0;
  // This call also returns TRUE when the token does not hold the privilege, which is why SetUp
  // reads the attributes back.
  EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &request, 0, nullptr, nullptr));
  CloseHandle(token);
}

class WindowsPowerControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    exitCalls.clear();
    // An enabled privilege stays on for the whole process, so without this a test could pass on
    // what an earlier one left behind.
    DisableShutdownPrivilege();
    DWORD attributes = 0;
    ASSERT_TRUE(ShutdownPrivilegeAttributes(attributes)) << "the token lacks SeShutdownPrivilege";
    ASSERT_EQ(attributes & SE_PRIVILEGE_ENABLED, 0u) << "could not start with it disabled";
  }
};

TEST_F(WindowsPowerControlTest, EnablesThePrivilegeThenAsksForAPlainShutdown) {
  PowerControlWin power(&RecordExit);
  power.ShutDownComputer();

  DWORD attributes = 0;
  ASSERT_TRUE(ShutdownPrivilegeAttributes(attributes));
  EXPECT_NE(attributes & SE_PRIVILEGE_ENABLED, 0u);
  ASSERT_EQ(exitCalls.size(), 1u);
  EXPECT_EQ(exitCalls[0].flags, static_cast<UINT>(EWX_SHUTDOWN));  // no force flag
  EXPECT_EQ(exitCalls[0].reason, 0xFFFFu);
}

TEST_F(WindowsPowerControlTest, TimedPowerOffShutsDownOnlyAtItsMinute) {
  PowerControlWin power(&RecordExit);
  PowerOffSettingCopy setting;
  setting.Set(true, "7", "30");

  // 7:29 has the right hour and 6:30 the right minute; each alone must not be enough.
  CheckTimedPowerOff(setting, power, 7, 29);
  CheckTimedPowerOff(setting, power, 6, 30);
  EXPECT_TRUE(exitCalls.empty());
  DWORD attributes = 0;
  ASSERT_TRUE(ShutdownPrivilegeAttributes(attributes));
  // The privilege must stay off until a shutdown is really due, so checks at other minutes leave
  // the token unchanged.
  EXPECT_EQ(attributes & SE_PRIVILEGE_ENABLED, 0u) << "enabled without a shutdown";

  CheckTimedPowerOff(setting, power, 7, 30);
  ASSERT_EQ(exitCalls.size(), 1u);
  EXPECT_EQ(exitCalls[0].flags, static_cast<UINT>(EWX_SHUTDOWN));
}

}  // namespace
}  // namespace qom
