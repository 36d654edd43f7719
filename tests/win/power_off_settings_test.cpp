// The timed power-off in the real window: the box and the time reach
// qomin.ini as soon as the user changes them, come back at the next start,
// and reach the scheduler, which never powers off in the minute of a start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/app_window_fixture.h"

namespace qom {
namespace {

constexpr int kSettingsTab = 2;

// The file as the program writes it into an empty folder.
std::string SettingsText(const char* powerOff, int hour, int minute) {
  return std::string("[选择框]\r\n选择框1定时关机=") + powerOff + "\r\n选择框开机启动=假\r\n选择框睡眠唤醒=假\r\n选择框仅工作日=假\r\n选择框广播时取消静音=真\r\n选择框自动校准时间=真\r\n选择框同时校准电脑时间=假\r\n[定时关机]\r\n时=" +
         std::to_string(hour) + "\r\n分=" + std::to_string(minute) + "\r\n";
}

class PowerOffSettingsTest : public test::AppWindowTest {
 protected:
  std::string SettingsFile() { return test::ReadFileBytes(paths.checkBoxFile); }
  // The user steps through a closed drop-down list with the arrow key.
  void PressDown(ControlId combo, int times) {
    HWND box = Control(combo);
    SetFocus(box);
    for (int i = 0; i < times; ++i) {
      SendMessageW(box, WM_KEYDOWN, VK_DOWN, 0);
      SendMessageW(box, WM_KEYUP, VK_DOWN, 0);
    }
    Pump();
  }
  bool ShutDownRequested() {
    return services.calls.IndexOf(fakes::ShutDownCall()) != -1;
  }
};

TEST_F(PowerOffSettingsTest, EveryChangeReachesTheFileAtOnce) {
  Open();
  ClickTab(kSettingsTab);
  ASSERT_FALSE(PathExists(paths.checkBoxFile));

  Click(ControlId::PowerOffCheckBox);
  EXPECT_EQ(SettingsFile(), SettingsText("真", 0, 0));
  PressDown(ControlId::PowerOffHourBox, 1);
  EXPECT_EQ(SettingsFile(), SettingsText("真", 1, 0));
  PressDown(ControlId::PowerOffHourBox, 16);
  PressDown(ControlId::PowerOffMinuteBox, 30);
  EXPECT_EQ(SelectedItem(ControlId::PowerOffHourBox), 17);
  EXPECT_EQ(SettingsFile(), SettingsText("真", 17, 30));
  Click(ControlId::PowerOffCheckBox);
  EXPECT_EQ(SettingsFile(), SettingsText("假", 17, 30));
}

TEST_F(PowerOffSettingsTest, TheTimeComesBackAndShutsDownAtItsMinute) {
  ASSERT_TRUE(EnsureDirectory(paths.dataFolder));
  ASSERT_TRUE(test::WriteFileBytes(paths.checkBoxFile, SettingsText("真", 17, 30)));
  StartClockAt(17, 29, 50);
  Open();
  EXPECT_EQ(SendMessageW(Control(ControlId::PowerOffCheckBox), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SelectedItem(ControlId::PowerOffHourBox), 17);
  EXPECT_EQ(SelectedItem(ControlId::PowerOffMinuteBox), 30);
  EXPECT_FALSE(PathExists(paths.taskFile)) << "start-up wrote the table";

  PassTo(17, 29, 59);
  EXPECT_FALSE(ShutDownRequested()) << "shut down before 17:30";
  PassTo(17, 30, 0);
  EXPECT_TRUE(ShutDownRequested()) << "no shutdown at 17:30";
}

// Booted at 17:30:50 with the power-off at 17:30: the PC stays on.
TEST_F(PowerOffSettingsTest, NoShutdownInTheMinuteOfTheStart) {
  ASSERT_TRUE(EnsureDirectory(paths.dataFolder));
  ASSERT_TRUE(test::WriteFileBytes(paths.checkBoxFile, SettingsText("真", 17, 30)));
  StartClockAt(17, 30, 50);
  Open();
  ASSERT_EQ(SelectedItem(ControlId::PowerOffMinuteBox), 30);

  // Into the next minute, which is surely handled then.
  PassTo(17, 31, 2);
  EXPECT_FALSE(ShutDownRequested());
}

}  // namespace
}  // namespace qom
