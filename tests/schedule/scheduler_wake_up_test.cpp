// When the scheduler plans its next wake-up: the next second while
// something counts, the arm's lead before a minute with a start to arm,
// otherwise the next minute's first second.
#include "schedule/scheduler_wake_up.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/fake_clock.h"

namespace qom {
namespace {

using fakes::At;

// Milliseconds are part of the text, so a wake-up planned at 08:05:00.002 would not match an
// expected 08:05:00.000. Comparing text also makes a failing check print both times legibly.
std::string Text(const LocalTime& t) {
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute,
                t.second, t.millisecond);
  return text;
}

struct WakeUpCase {
  const char* name;
  LocalTime now;
  WakeUpNeeds needs;
  LocalTime due;
};

// With a lead of 5 the arming second is 60 - 5 = 55: from 08:04:54.999 the due time is 08:04:55,
// but from 08:04:55.002 that moment has passed and 08:05:00 follows. Counting takes the nearer
// second, 08:04:31 from 08:04:30.002, though the lead is still ahead. Second 60 has to roll over
// to 08:05:00, not on to a second 61.
const WakeUpCase kWakeUpCases[] = {
    {"NothingDueSleepsToTheNextMinute", At(2024, 3, 5, 8, 4, 10, 2), {}, At(2024, 3, 5, 8, 5, 0)},
    {"AtAMinutesFirstSecondSleepsAWholeMinute", At(2024, 3, 5, 8, 4, 0, 2), {}, At(2024, 3, 5, 8, 5, 0)},
    {"TheLastSecondOfAMinute", At(2024, 3, 5, 8, 4, 59, 998), {}, At(2024, 3, 5, 8, 5, 0)},
    {"IntoALeapDay", At(2024, 2, 28, 23, 59, 30, 2), {}, At(2024, 2, 29, 0, 0, 0)},
    {"IntoANewYear", At(2024, 12, 31, 23, 59, 59, 500), {}, At(2025, 1, 1, 0, 0, 0)},
    {"CountingWakesEverySecond", At(2024, 3, 5, 8, 4, 10, 2), {.secondsCounted = true}, At(2024, 3, 5, 8, 4, 11)},
    {"CountingIntoTheNextMinute", At(2024, 3, 5, 8, 4, 59, 2), {.secondsCounted = true}, At(2024, 3, 5, 8, 5, 0)},
    {"CountingIntoTheNextDay", At(2024, 3, 5, 23, 59, 59, 2), {.secondsCounted = true}, At(2024, 3, 6, 0, 0, 0)},
    {"CountingInALeapSecond", At(2024, 3, 5, 8, 4, 60, 2), {.secondsCounted = true}, At(2024, 3, 5, 8, 5, 0)},
    {"AStartToArmWakesAtItsLead", At(2024, 3, 5, 8, 4, 0, 2), {.armLeadSeconds = 5, .nextMinuteArms = true},
     At(2024, 3, 5, 8, 4, 55)},
    {"JustBeforeTheLead", At(2024, 3, 5, 8, 4, 54, 999), {.armLeadSeconds = 5, .nextMinuteArms = true},
     At(2024, 3, 5, 8, 4, 55)},
    {"InTheLeadWakesAtTheMinute", At(2024, 3, 5, 8, 4, 55, 2), {.armLeadSeconds = 5, .nextMinuteArms = true},
     At(2024, 3, 5, 8, 5, 0)},
    {"LeadBeforeMidnight", At(2024, 3, 5, 23, 59, 10, 2), {.armLeadSeconds = 5, .nextMinuteArms = true},
     At(2024, 3, 5, 23, 59, 55)},
    {"NoStartToArm", At(2024, 3, 5, 8, 4, 0, 2), {.armLeadSeconds = 5, .nextMinuteArms = false},
     At(2024, 3, 5, 8, 5, 0)},
    {"NoLeadArmsNothingAhead", At(2024, 3, 5, 8, 4, 0, 2), {.armLeadSeconds = 0, .nextMinuteArms = true},
     At(2024, 3, 5, 8, 5, 0)},
    {"CountingBeforeTheLead", At(2024, 3, 5, 8, 4, 30, 2),
     {.secondsCounted = true, .armLeadSeconds = 5, .nextMinuteArms = true}, At(2024, 3, 5, 8, 4, 31)},
};

class NextWakeUpCases : public ::testing::TestWithParam<WakeUpCase> {};

TEST_P(NextWakeUpCases, IsTheFirstSecondAtWhichSomethingIsDue) {
  const WakeUpCase& c = GetParam();
  EXPECT_EQ(Text(NextWakeUp(c.now, c.needs)), Text(c.due));
}

// The row's name becomes the suffix of its test's name, so a new row needs a unique one without
// spaces; googletest rejects duplicates and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, NextWakeUpCases, ::testing::ValuesIn(kWakeUpCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The result is signed, second argument minus first: 23:59:59.998 to 00:00:00.002 is 2 + 2 = 4,
// and swapping the two gives -4.
TEST(MsBetween, CountsAcrossDaysMonthsAndYearsBothWays) {
  EXPECT_EQ(MsBetween(At(2024, 12, 31, 23, 59, 59, 998), At(2025, 1, 1, 0, 0, 0, 2)), 4);
  EXPECT_EQ(MsBetween(At(2025, 1, 1, 0, 0, 0, 2), At(2024, 12, 31, 23, 59, 59, 998)), -4);
  // 2024 is a leap year, so 29 February lies in between and the distance is two days, not one.
  EXPECT_EQ(MsBetween(At(2024, 2, 28, 12, 0, 0), At(2024, 3, 1, 12, 0, 0)), 2 * 86400000LL);
  EXPECT_EQ(MsBetween(At(2024, 3, 5, 8, 4, 0, 2), At(2024, 3, 5, 8, 4, 55)), 54998);
}

}  // namespace
}  // namespace qom
