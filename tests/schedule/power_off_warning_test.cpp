/*
 * Checks when the warning before a timed power-off is shown and what it says.
 * DecidePowerOffWarning takes the time, the plan, the minute number of a cancelled power-off if
 * there is one, and optionally a rule that allows or refuses a day. Its result names the coming
 * power-off and the seconds left, from which PowerOffWarningText makes the sentence.
 */
#include "schedule/power_off_warning.h"

#include <gtest/gtest.h>

#include <string>

#include "common/gbk_literals.h"
#include "schedule/minute_gate.h"
#include "support/fake_clock.h"

namespace qom {
namespace {

using fakes::At;

struct WarningCase {
  const char* name;
  LocalTime now;
  PowerOffPlan plan;
  bool show;
  // This and target keep their defaults in cases that show nothing, where the test does not look
  // at them.
  int secondsLeft = 0;
  LocalTime target = {};  // the power-off minute, where shown
};

const WarningCase kCases[] = {
    {"SixtySecondsBefore", At(2026, 12, 21, 16, 59, 0), {true, "17", "0"}, true, 60, At(2026, 12, 21, 17, 0)},
    {"JustOverAMinuteBefore", At(2026, 12, 21, 16, 58, 59, 999), {true, "17", "0"}, false},
    {"PartOfASecondRoundsUp", At(2026, 12, 21, 16, 59, 0, 1), {true, "17", "0"}, true, 60, At(2026, 12, 21, 17, 0)},
    {"StartedInsideTheLastMinute", At(2026, 12, 21, 16, 59, 45), {true, "17", "0"}, true, 15, At(2026, 12, 21, 17, 0)},
    {"LastSecond", At(2026, 12, 21, 16, 59, 59, 500), {true, "17", "0"}, true, 1, At(2026, 12, 21, 17, 0)},
    {"TheMinuteHasBegun", At(2026, 12, 21, 17, 0, 0), {true, "17", "0"}, false},
    {"InsideThePowerOffMinute", At(2026, 12, 21, 17, 0, 30), {true, "17", "0"}, false},
    {"BoxClear", At(2026, 12, 21, 16, 59, 30), {false, "17", "0"}, false},
    {"MidnightIsTomorrows", At(2026, 12, 31, 23, 59, 10), {true, "0", "0"}, true, 50, At(2027, 1, 1, 0, 0)},
    {"EndOfFebruaryInALeapYear", At(2024, 2, 29, 23, 59, 30), {true, "0", "0"}, true, 30, At(2024, 3, 1, 0, 0)},
    {"TextsAsTheMinuteCheckReadsThem", At(2026, 12, 21, 7, 29, 40), {true, "07", "30"}, true, 20, At(2026, 12, 21, 7, 30)},
    {"HourOutOfRange", At(2026, 12, 21, 23, 59, 30), {true, "24", "0"}, false},
    {"MinuteOutOfRange", At(2026, 12, 21, 7, 59, 30), {true, "7", "60"}, false},
};

class PowerOffWarningTest : public ::testing::TestWithParam<WarningCase> {};

TEST_P(PowerOffWarningTest, ShowsInTheLastMinuteOnly) {
  const WarningCase& c = GetParam();
  const PowerOffWarning warning = DecidePowerOffWarning(c.now, c.plan, std::nullopt);
  EXPECT_EQ(warning.show, c.show);
  if (!c.show) return;
  EXPECT_EQ(warning.secondsLeft, c.secondsLeft);
  // This number includes the day, so it tells one day's power-off from the next at the same time
  // of day.
  EXPECT_EQ(warning.minuteNumber, LocalMinuteNumber(c.target));
  EXPECT_EQ(warning.hour, c.target.hour);
  EXPECT_EQ(warning.minute, c.target.minute);
}

INSTANTIATE_TEST_SUITE_P(Cases, PowerOffWarningTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A cancelled power-off shows no more; the next day's shows again. The
// day rule is asked about the power-off's own day (tomorrow's for one at
// midnight).
TEST(PowerOffWarningSkips, ACancelledOneAndADayWithoutPowerOff) {
  const PowerOffPlan plan{true, "0", "0"};
  const LocalTime evening = At(2026, 12, 21, 23, 59, 30);
  // Evening on the 21st warns of the power-off at 00:00 on the 22nd, so a cancellation has to
  // carry that later minute.
  const int64_t midnight = LocalMinuteNumber(At(2026, 12, 22, 0, 0));
  EXPECT_FALSE(DecidePowerOffWarning(evening, plan, midnight).show);
  EXPECT_TRUE(DecidePowerOffWarning(At(2026, 12, 22, 23, 59, 30), plan, midnight).show);
  // A cancellation 1440 minutes older belongs to the day before and must not silence this
  // evening's warning.
  EXPECT_TRUE(DecidePowerOffWarning(evening, plan, midnight - 24 * 60).show);

  CivilDate asked;
  const auto notOnTuesdays = [&asked](const CivilDate& day) {
    asked = day;
    // Weekdays count from Monday as 0, so 1 is Tuesday. 2026-12-22 is one and is refused; the next
    // evening's power-off falls on Wednesday and is allowed.
    return WeekdayOf(day) != 1;
  };
  EXPECT_FALSE(DecidePowerOffWarning(evening, plan, std::nullopt, notOnTuesdays).show);
  EXPECT_EQ(asked, (CivilDate{2026, 12, 22}));
  EXPECT_TRUE(DecidePowerOffWarning(At(2026, 12, 22, 23, 59, 30), plan, std::nullopt, notOnTuesdays).show);
}

TEST(PowerOffWarningText, NamesTheTimeAndTheSecondsLeft) {
  // The sentence depends on the three fields set below. Hour and minute are padded to two digits,
  // the seconds are not.
  PowerOffWarning warning;
  warning.hour = 7;
  warning.minute = 5;
  warning.secondsLeft = 9;
  EXPECT_EQ(PowerOffWarningText(warning), "电脑将于 07:05 关机（还剩 9 秒）");
  warning.hour = 17;
  warning.minute = 30;
  warning.secondsLeft = 60;
  EXPECT_EQ(PowerOffWarningText(warning), "电脑将于 17:30 关机（还剩 60 秒）");
}

}  // namespace
}  // namespace qom
