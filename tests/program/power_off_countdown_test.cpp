/*
 * Plays scripted steps of clock time, setting and button presses against one `PowerOffCountdown`
 * and checks the warning window's text after every step. Each case in the table gets its own fakes
 * and setting copy, and its steps share them, so a cancellation in one step affects the later
 * ones. After the last step the log lines, the number of shutdown calls and the minutes marked as
 * cancelled in the `PowerOffSettingCopy` are compared. The fake log and power control write to one
 * journal, which is where the shutdowns are counted. A separate test covers running without a
 * calendar.
 */
#include "program/power_off_countdown.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "schedule/minute_gate.h"
#include "support/call_journal.h"
#include "support/fake_clock.h"
#include "support/fake_log.h"
#include "support/fake_power_control.h"

namespace qom {
namespace {

using fakes::At;

// The window as the countdown leaves it: its text, or none shown.
class FakeWarningView : public PowerOffWarningView {
 public:
  void ShowWarning(const std::string& text) override { shown = text; }
  // An empty optional stands for a closed window, which keeps it distinct from a window showing an
  // empty text.
  void CloseWarning() override { shown.reset(); }
  std::optional<std::string> shown;
};

enum class Act { Tick, Cancel, PowerOffNow };

struct Step {
  LocalTime at;
  Act act = Act::Tick;
  // The box's tick, then hour and minute as text: 10:02 unless a step says otherwise. Only a
  // `Tick` step passes `plan` and `workdaysOnly` on; the other two acts ignore them.
  PowerOffPlan plan{true, "10", "2"};
  bool workdaysOnly = false;
  const char* shown = nullptr;  // the window's text afterwards; none: closed
};

struct CountdownCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<std::string> logLines;
  int shutDowns = 0;
  std::optional<LocalTime> cancelled;  // the power-off minute kept from powering off
};

// 2026-12-21 is a day off in the calendar of these cases; 2026-12-22 a
// 停铃日, a working day for the power-off.
const CalendarIndex& DayOffCalendar() {
  // Static, so the address handed to `Update` stays valid for as long as the tests run.
  static const CalendarIndex calendar(
      std::vector<CalendarEntry>{{{2026, 12, 21}, {2026, 12, 21}, DayKind::DayOff, kOwnWeekday, "假"},
                                 {{2026, 12, 22}, {2026, 12, 22}, DayKind::NoBells, kOwnWeekday, "考试"}});
  return calendar;
}

// The seconds shown are those left to the minute: at 10:01:03 a power-off at 10:02 has 57 left.
// The warning begins at 60, so 10:00:56, 64 seconds ahead, shows nothing. At 10:01:59.400 the
// remaining 0.6 seconds still read as 1, and at 10:02:00 the window is closed.
const CountdownCase kCases[] = {
    {"CountsDownInTheLastMinuteAndClosesAtTheMinute",
     {{At(2026, 12, 22, 10, 0, 56)},
      {At(2026, 12, 22, 10, 1, 0), Act::Tick, {true, "10", "2"}, false, "电脑将于 10:02 关机（还剩 60 秒）"},
      {At(2026, 12, 22, 10, 1, 3), Act::Tick, {true, "10", "2"}, false, "电脑将于 10:02 关机（还剩 57 秒）"},
      {At(2026, 12, 22, 10, 1, 59, 400), Act::Tick, {true, "10", "2"}, false, "电脑将于 10:02 关机（还剩 1 秒）"},
      {At(2026, 12, 22, 10, 2, 0)}},
     {},
     0,
     std::nullopt},
    {"CancelKeepsItClosedThroughTheMinuteAndTheNextDayWarnsAgain",
     {{At(2026, 12, 22, 10, 1, 30), Act::Tick, {true, "10", "2"}, false, "电脑将于 10:02 关机（还剩 30 秒）"},
      {At(2026, 12, 22, 10, 1, 31), Act::Cancel},
      {At(2026, 12, 22, 10, 1, 32)},
      {At(2026, 12, 22, 10, 2, 3)},
      {At(2026, 12, 23, 10, 1, 30), Act::Tick, {true, "10", "2"}, false, "电脑将于 10:02 关机（还剩 30 秒）"}},
     {"20261222 100131    本次定时关机已取消\r\n"},
     0,
     At(2026, 12, 22, 10, 2)},
    {"PowerOffNowAsksWindowsOnceAndCancelsTheMinutesOwn",
     {{At(2026, 12, 22, 10, 0, 57), Act::Tick, {true, "10", "1"}, false, "电脑将于 10:01 关机（还剩 3 秒）"},
      {At(2026, 12, 22, 10, 0, 58), Act::PowerOffNow, {true, "10", "1"}},
      {At(2026, 12, 22, 10, 0, 59), Act::Tick, {true, "10", "1"}}},
     {"20261222 100058    定时关机\r\n"},
     1,
     At(2026, 12, 22, 10, 1)},
    {"UntickingTheBoxCloses",
     {{At(2026, 12, 22, 10, 1, 10), Act::Tick, {true, "10", "2"}, false, "电脑将于 10:02 关机（还剩 50 秒）"},
      {At(2026, 12, 22, 10, 1, 11), Act::Tick, {false, "10", "2"}},
      {At(2026, 12, 22, 10, 1, 12), Act::Tick, {true, "10", "2"}, false, "电脑将于 10:02 关机（还剩 48 秒）"}},
     {},
     0,
     std::nullopt},
    {"AnotherTimeClosesAndTheNewOneCounts",
     {{At(2026, 12, 22, 10, 1, 10), Act::Tick, {true, "10", "2"}, false, "电脑将于 10:02 关机（还剩 50 秒）"},
      {At(2026, 12, 22, 10, 1, 11), Act::Tick, {true, "10", "30"}},
      {At(2026, 12, 22, 10, 1, 12), Act::Tick, {true, "10", "5"}},
      {At(2026, 12, 22, 10, 4, 1), Act::Tick, {true, "10", "5"}, false, "电脑将于 10:05 关机（还剩 59 秒）"}},
     {},
     0,
     std::nullopt},
    {"WorkdaysOnlyLeavesADayOffQuiet",
     {{At(2026, 12, 21, 10, 1, 30), Act::Tick, {true, "10", "2"}, true},
      {At(2026, 12, 21, 10, 1, 31), Act::Tick, {true, "10", "2"}, false, "电脑将于 10:02 关机（还剩 29 秒）"},
      {At(2026, 12, 22, 10, 1, 30), Act::Tick, {true, "10", "2"}, true, "电脑将于 10:02 关机（还剩 30 秒）"}},
     {},
     0,
     std::nullopt},
    // The power-off at midnight belongs to the next day: its day is asked.
    {"WorkdaysOnlyAsksThePowerOffsOwnDay",
     {{At(2026, 12, 20, 23, 59, 30), Act::Tick, {true, "0", "0"}, true},
      {At(2026, 12, 21, 23, 59, 30), Act::Tick, {true, "0", "0"}, true, "电脑将于 00:00 关机（还剩 30 秒）"}},
     {},
     0,
     std::nullopt},
};

class PowerOffCountdownTest : public ::testing::TestWithParam<CountdownCase> {};

TEST_P(PowerOffCountdownTest, ShowsCountsAndEndsAsTheSettingAndTheButtonsSay) {
  const CountdownCase& c = GetParam();
  fakes::CallJournal journal;
  fakes::FakeLog log(journal);
  fakes::FakePowerControl power(journal);
  fakes::FakeClock clock;
  PowerOffSettingCopy setting;
  FakeWarningView view;
  PowerOffCountdown countdown(view, setting, power, log, clock);

  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    // The clock moves before the act, because `CancelThisPowerOff` and `PowerOffNow` are given no
    // time of their own.
    clock.SetNow(step.at);
    switch (step.act) {
      case Act::Tick: countdown.Update(step.plan, step.workdaysOnly, &DayOffCalendar()); break;
      case Act::Cancel: countdown.CancelThisPowerOff(); break;
      case Act::PowerOffNow: countdown.PowerOffNow(); break;
    }
    // The null pointer is turned into an empty optional first, since building a `std::string` from
    // null is undefined.
    EXPECT_EQ(view.shown, step.shown ? std::optional<std::string>(step.shown) : std::nullopt) << "step " << i;
  }
  EXPECT_EQ(log.Lines(), c.logLines);
  EXPECT_EQ(journal.Count(fakes::ShutDownCall()), c.shutDowns);
  if (c.cancelled) {
    EXPECT_TRUE(setting.Cancelled(LocalMinuteNumber(*c.cancelled)));
    // The mark belongs to one minute of one day: the same time 24 * 60 = 1440 minutes later must
    // not count as cancelled.
    EXPECT_FALSE(setting.Cancelled(LocalMinuteNumber(*c.cancelled) + 24 * 60));
  } else {
    // Cases without a cancellation must leave 10:02, the default plan's minute, unmarked on the
    // day of every step.
    for (const Step& step : c.steps) {
      EXPECT_FALSE(setting.Cancelled(MinuteNumberOnDayOf(step.at, 10, 2)));
    }
  }
}

// The case name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PowerOffCountdownTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a calendar no day is a day off.
TEST(PowerOffCountdownCalendar, NoneLeavesEveryDayAWorkday) {
  fakes::CallJournal journal;
  fakes::FakeLog log(journal);
  fakes::FakePowerControl power(journal);
  fakes::FakeClock clock(At(2026, 12, 21, 10, 1, 30));
  PowerOffSettingCopy setting;
  FakeWarningView view;
  PowerOffCountdown countdown(view, setting, power, log, clock);
  // The table's calendar has this same date as a day off and stays quiet when `workdaysOnly` is
  // set. With a null calendar the warning appears, 30 seconds before 10:02.
  countdown.Update({true, "10", "2"}, true, nullptr);
  EXPECT_EQ(view.shown, std::optional<std::string>("电脑将于 10:02 关机（还剩 30 秒）"));
}

}  // namespace
}  // namespace qom
