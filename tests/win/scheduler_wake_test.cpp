// The real window's scheduler sleeps between what is due: each minute's
// first second, every second only while something counts (the next bell's
// last hour, the power-off warning); a change of the table, the clock or a
// resume wakes it to plan again. Time passes as the waiter would end its waits, so a start
// rings only if the planned wake-ups reach it.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "support/app_window_fixture.h"

namespace qom {
namespace {

std::string TimeText(const std::optional<LocalTime>& t) {
  if (!t) return "the next second";
  char text[40];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t->hour, t->minute, t->second);
  return text;
}

class SchedulerWakeTest : public test::AppWindowTest {
 protected:
  bool Started() { return services.calls.IndexOf(fakes::PlayCall(1, paths.soundLibrary + "\\bell.mp3")) != -1; }
};

// Once a minute until the next bell's line counts its last hour, then
// every second; the task rings in the first second of its minute.
TEST_F(SchedulerWakeTest, OnceAMinuteUntilTheNextBellsLastHourThenEverySecondToTheStart) {
  SeedTasks({test::Task("1", "10:02", "10:30", "1", LibraryFile("bell.mp3"), "100", 1)});
  StartClockAt(9, 0, 30);
  Open();
  PassSeconds(1);  // a wake-up the start-up asked for, if any
  const int opened = waiter->WakeUps();
  EXPECT_EQ(TimeText(waiter->Due()), "09:01:00");
  PassTo(9, 2, 0);
  EXPECT_EQ(waiter->WakeUps() - opened, 2) << "09:01:00 and 09:02:00";
  EXPECT_EQ(TimeText(waiter->Due()), "09:02:01") << "the line counts down the bell's last hour";
  PassTo(10, 1, 59);
  EXPECT_FALSE(Started());
  PassTo(10, 2, 0);
  EXPECT_TRUE(Started()) << "the task did not start in its first second";
  PassSeconds(1);
  EXPECT_EQ(TimeText(waiter->Due()), "10:03:00") << "tomorrow's bell is more than an hour away";
}

TEST_F(SchedulerWakeTest, ATickedTaskWakesTheSchedulerToCountDownToIt) {
  SeedTasks({test::Task("1", "10:01", "10:30", "1", LibraryFile("bell.mp3"), "100", 0)});
  Open();
  PassSeconds(1);
  EXPECT_EQ(TimeText(waiter->Due()), "10:01:00");
  const int before = waiter->EarlyWakes();
  ClickRowBox(0);
  Pump();
  EXPECT_GT(waiter->EarlyWakes(), before) << "the table change did not wake the scheduler";
  PassSeconds(1);
  EXPECT_EQ(TimeText(waiter->Due()), "10:00:03");
  PassTo(10, 1, 0);
  EXPECT_TRUE(Started());
}

TEST_F(SchedulerWakeTest, AClockChangeOrAResumeWakesTheScheduler) {
  Open();
  for (const auto& [message, wParam] : {std::pair<UINT, WPARAM>{WM_TIMECHANGE, 0},
                                        std::pair<UINT, WPARAM>{WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC},
                                        std::pair<UINT, WPARAM>{WM_POWERBROADCAST, PBT_APMRESUMESUSPEND}}) {
    const int before = waiter->EarlyWakes();
    SendMessageW(app->Window().Handle(), message, wParam, 0);
    EXPECT_EQ(waiter->EarlyWakes(), before + 1) << message << " " << wParam;
  }
  const int before = waiter->EarlyWakes();
  SendMessageW(app->Window().Handle(), WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
  EXPECT_EQ(waiter->EarlyWakes(), before) << "going to sleep is no reason to wake";
}

// The power-off warning counts the last minute: from its first second on,
// the scheduler wakes every second; before it, once a minute.
TEST_F(SchedulerWakeTest, WakesEverySecondWhileThePowerOffWarningCounts) {
  ASSERT_TRUE(EnsureDirectory(paths.dataFolder));
  ASSERT_TRUE(test::WriteFileBytes(paths.checkBoxFile, "[选择框]\r\n选择框1定时关机=真\r\n[定时关机]\r\n时=10\r\n分=2\r\n"));
  StartClockAt(10, 0, 30);
  Open();
  EXPECT_EQ(TimeText(waiter->Due()), "10:01:00");
  PassTo(10, 1, 0);
  EXPECT_EQ(TimeText(waiter->Due()), "10:01:01");
  const int counting = waiter->WakeUps();
  PassTo(10, 1, 30);
  EXPECT_EQ(waiter->WakeUps() - counting, 30);
  EXPECT_EQ(TimeText(waiter->Due()), "10:01:31");
}

}  // namespace
}  // namespace qom
