// The power-off warning in the real window: it shows in the last minute
// before the power-off, counts down, and its buttons power off at once or
// keep the PC on through the minute. The power control is the recording
// fake: nothing shuts down.
#include <gtest/gtest.h>

#include <string>

#include "support/app_window_fixture.h"

namespace qom {
namespace {

class PowerOffWarningTest : public test::AppWindowTest {
 protected:
  // A previous run left the power-off set to hour:minute.
  void SetPowerOff(int hour, int minute) {
    ASSERT_TRUE(EnsureDirectory(paths.dataFolder));
    ASSERT_TRUE(test::WriteFileBytes(paths.checkBoxFile, "[选择框]\r\n选择框1定时关机=真\r\n[定时关机]\r\n时=" +
                                                             std::to_string(hour) + "\r\n分=" + std::to_string(minute) +
                                                             "\r\n"));
  }
  // This thread's warning: other programs under test may show their own.
  static BOOL CALLBACK FindWarning(HWND window, LPARAM out) {
    if (test::ClassNameOf(window) != L"QomPowerOffWarning") return TRUE;
    *reinterpret_cast<HWND*>(out) = window;
    return FALSE;
  }
  HWND Warning() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindWarning, reinterpret_cast<LPARAM>(&found));
    return found;
  }
  HWND Button(const char* text) { return FindWindowExW(Warning(), nullptr, L"BUTTON", WidenGbk(text).c_str()); }
  std::string WarningText() {
    HWND label = FindWindowExW(Warning(), nullptr, L"STATIC", nullptr);
    return label ? GetWindowTextGbk(label) : "";
  }
  int ShutDowns() { return services.calls.Count(fakes::ShutDownCall()); }
};

// Two minutes ahead: nothing until a minute before, then the warning, with
// its title, owner and place on top; cancelled, the PC stays on through the
// minute and the log says so.
TEST_F(PowerOffWarningTest, ShowsAMinuteBeforeAndCancelKeepsThePcOn) {
  SetPowerOff(10, 2);
  StartClockAt(10, 0, 56);
  Open();
  EXPECT_EQ(Warning(), nullptr) << "shown two minutes before";

  PassTo(10, 1, 0);
  ASSERT_TRUE(test::PumpUntil([&] { return Warning() != nullptr; })) << "no warning at 10:01:00";
  HWND warning = Warning();
  EXPECT_EQ(GetWindowTextGbk(warning), "定时关机");
  EXPECT_TRUE(GetWindowLongPtrW(warning, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetWindow(warning, GW_OWNER), app->Window().Handle());
  EXPECT_EQ(WarningText(), "电脑将于 10:02 关机（还剩 60 秒）");
  PassTo(10, 1, 3);
  EXPECT_TRUE(test::PumpUntil([&] { return WarningText() == "电脑将于 10:02 关机（还剩 57 秒）"; })) << WarningText();

  ASSERT_NE(Button("立即关机"), nullptr);
  SendMessageW(Button("取消本次关机"), BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(Warning(), nullptr);
  EXPECT_NE(test::LogWithoutTimes(Log()).find("T    本次定时关机已取消\r\n"), std::string::npos) << Log();

  PassTo(10, 2, 3);
  EXPECT_EQ(Warning(), nullptr) << "shown again";
  EXPECT_EQ(ShutDowns(), 0);
  EXPECT_EQ(test::LogWithoutTimes(Log()).find("T    定时关机\r\n"), std::string::npos) << Log();
  EXPECT_TRUE(IsWindow(app->Window().Handle()));
}

// Started inside the last minute: the warning shows what is left. Powering
// off at once logs the line and asks Windows once: the minute itself does
// not ask again.
TEST_F(PowerOffWarningTest, PowerOffNowAsksOnceAndLogsTheLine) {
  SetPowerOff(10, 1);
  StartClockAt(10, 0, 57);
  Open();
  ASSERT_TRUE(test::PumpUntil([&] { return Warning() != nullptr; })) << "no warning";
  const std::string text = WarningText();
  EXPECT_EQ(text.rfind("电脑将于 10:01 关机（还剩 ", 0), 0u) << text;
  EXPECT_EQ(ShutDowns(), 0);

  SendMessageW(Button("立即关机"), BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(Warning(), nullptr);
  EXPECT_EQ(ShutDowns(), 1);
  EXPECT_NE(test::LogWithoutTimes(Log()).find("T    定时关机\r\n"), std::string::npos) << Log();

  PassTo(10, 1, 3);
  EXPECT_EQ(ShutDowns(), 1);
}

// Unticking the box during the countdown closes the warning; the
// scheduler then powers nothing off.
TEST_F(PowerOffWarningTest, ASettingChangedDuringTheCountdownClosesIt) {
  SetPowerOff(10, 1);
  StartClockAt(10, 0, 50);
  Open();
  ASSERT_TRUE(test::PumpUntil([&] { return Warning() != nullptr; })) << "no warning";
  ClickTab(kSettingsPage);
  Click(ControlId::PowerOffCheckBox);
  Pump();
  EXPECT_EQ(Warning(), nullptr);
  PassTo(10, 1, 3);
  EXPECT_EQ(ShutDowns(), 0);
  EXPECT_EQ(Warning(), nullptr);
}

}  // namespace
}  // namespace qom
