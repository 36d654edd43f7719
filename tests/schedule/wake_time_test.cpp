/*
 * Checks how the time to wake the PC is worked out and how it is then kept set on a timer.
 * FindNextBell picks the next bell from the tasks, PowerOffMinuteOfDay reads the power-off
 * setting, and WakeTimeFor turns the two into one optional time. BellWake takes such a time
 * through Update and passes on only what the timer needs to hear. A fake timer writes its calls to
 * a journal, so the tests compare the exact order of calls as well as the remembered time.
 */
#include "schedule/wake_time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "common/civil_date.h"
#include "support/call_journal.h"

namespace qom {
namespace {

using fakes::Call;

// An absent time becomes "none", so table rows can expect no wake in the same column as a time.
// Milliseconds are left out of the comparison.
std::string Text(const std::optional<LocalTime>& t) {
  if (!t) return "none";
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t->year, t->month, t->day, t->hour, t->minute,
                t->second);
  return text;
}

LocalTime At(int month, int day, int hour, int minute, int second) { return {2026, month, day, hour, minute, second, 0}; }

// The bell is held as a day number and a minute of that day, so 08:00 is 8 * 60 + 0 = 480. The
// year is fixed to 2026; the row that crosses into 2027 builds its NextBell directly.
std::optional<NextBell> Bell(int month, int day, int hour, int minute) {
  return NextBell{DayNumber({2026, month, day}), hour * 60 + minute, 0};
}

struct WakeCase {
  // Printed when a row fails; the tests themselves are only numbered, which leaves this free to be
  // a sentence with spaces.
  const char* what;
  LocalTime now;
  std::optional<NextBell> bell;
  std::optional<int> powerOff;
  const char* expected;
};

// The earlier of bell and power-off counts, less one minute: a 17:30 power-off beats tomorrow's
// 08:00 bell and gives 17:29. If that minute before is not later than now, the event's own time is
// used, so at 07:59:00 an 08:00 bell gives 08:00:00. At 08:00:00 itself nothing is left to wake
// for.
const WakeCase kCases[] = {
    {"a bell later today", At(12, 21, 7, 0, 10), Bell(12, 21, 8, 0), std::nullopt, "2026-12-21 07:59:00"},
    {"a bell tomorrow at midnight", At(12, 21, 22, 0, 0), Bell(12, 22, 0, 0), std::nullopt, "2026-12-21 23:59:00"},
    {"a bell over the new year", At(12, 31, 22, 0, 0), NextBell{DayNumber({2027, 1, 1}), 0, 0}, std::nullopt,
     "2026-12-31 23:59:00"},
    {"no bell, no power-off", At(12, 21, 7, 0, 10), std::nullopt, std::nullopt, "none"},
    {"a power-off before the bell", At(12, 21, 7, 0, 10), Bell(12, 22, 8, 0), 17 * 60 + 30, "2026-12-21 17:29:00"},
    {"a power-off after the bell", At(12, 21, 7, 0, 10), Bell(12, 21, 8, 0), 17 * 60 + 30, "2026-12-21 07:59:00"},
    {"a power-off that has passed today comes tomorrow", At(12, 21, 18, 0, 10), std::nullopt, 17 * 60 + 30,
     "2026-12-22 17:29:00"},
    {"a power-off in the current minute after its first second comes tomorrow", At(12, 21, 17, 30, 1), std::nullopt,
     17 * 60 + 30, "2026-12-22 17:29:00"},
    {"a bell less than a minute ahead is woken for at its own time", At(12, 21, 7, 59, 20), Bell(12, 21, 8, 0),
     std::nullopt, "2026-12-21 08:00:00"},
    {"exactly a minute ahead is less than a minute too late to wake before", At(12, 21, 7, 59, 0),
     Bell(12, 21, 8, 0), std::nullopt, "2026-12-21 08:00:00"},
    {"a bell that is now needs no wake", At(12, 21, 8, 0, 0), Bell(12, 21, 8, 0), std::nullopt, "none"},
};

class WakeTimeTableTest : public ::testing::TestWithParam<WakeCase> {};

// The wake time follows the day rule through the next bell: a task of one
// chosen date wakes the PC that day, not the next morning its weekdays say.
TEST(WakeTimeTest, AChosenDateTaskWakesThePcOnItsDate) {
  Task task;
  task.id = "1";
  task.startMinute = 8 * 60;
  task.rings = true;
  task.days.dates = {DayNumber({2026, 12, 24})};
  const LocalTime now = At(12, 21, 9, 0, 0);
  const std::optional<NextBell> bell = FindNextBell({task}, CalendarIndex(), now);
  EXPECT_EQ(Text(WakeTimeFor(now, bell, std::nullopt)), "2026-12-24 07:59:00");
  // Without a chosen date the task falls back to its weekdays. Now is 09:00 on the 21st, past the
  // 08:00 start, so the next bell is on the 22nd.
  task.days.dates.clear();
  EXPECT_EQ(Text(WakeTimeFor(now, FindNextBell({task}, CalendarIndex(), now), std::nullopt)), "2026-12-22 07:59:00");
}

TEST_P(WakeTimeTableTest, WakesAMinuteBeforeTheFirstEvent) {
  const WakeCase& c = GetParam();
  EXPECT_EQ(Text(WakeTimeFor(c.now, c.bell, c.powerOff)), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, WakeTimeTableTest, ::testing::ValuesIn(kCases));

// Hour and minute arrive as text and must lie within 0 to 23 and 0 to 59. Midnight is a valid 0,
// so off or out of range has to be nullopt instead.
TEST(PowerOffMinuteTest, ReadsTheSettingAsTheMinuteCheckDoes) {
  EXPECT_EQ(PowerOffMinuteOfDay(true, "17", "30"), 17 * 60 + 30);
  EXPECT_EQ(PowerOffMinuteOfDay(true, "0", "0"), 0);
  EXPECT_EQ(PowerOffMinuteOfDay(false, "17", "30"), std::nullopt);
  EXPECT_EQ(PowerOffMinuteOfDay(true, "24", "0"), std::nullopt);
  EXPECT_EQ(PowerOffMinuteOfDay(true, "23", "60"), std::nullopt);
}

class FakeWakeTimer : public WakeTimer {
 public:
  explicit FakeWakeTimer(fakes::CallJournal& journal) : _journal(journal) {}
  // The call is journalled before the answer is given, so refused attempts show up in the journal
  // too.
  bool Set(const LocalTime& at) override {
    _journal.Add(Call("Set", Text(at)));
    return accepts;
  }
  void Cancel() override { _journal.Add(Call("Cancel")); }
  bool accepts = true;

 private:
  fakes::CallJournal& _journal;
};

// The order of the members matters: the timer is built on the journal and the wake on the timer,
// so each must be declared after the one it uses.
class BellWakeTest : public ::testing::Test {
 protected:
  fakes::CallJournal calls;
  FakeWakeTimer timer{calls};
  BellWake wake{timer};
  const std::optional<LocalTime> eight = At(12, 21, 7, 59, 0);
  const std::optional<LocalTime> nine = At(12, 21, 8, 59, 0);
};

TEST_F(BellWakeTest, SetsOnceWhileTickedResetsOnChangeAndCancelsWhenCleared) {
  // Nothing is set yet, so this leaves no Cancel in the journal.
  wake.Update(false, eight);
  wake.Update(true, eight);
  wake.Update(true, eight);  // unchanged: no call
  wake.Update(true, nine);
  // The third argument forces a new Set although the time is unchanged, hence the 08:59 entry
  // appears twice.
  wake.Update(true, nine, true);  // after a resume
  wake.Update(false, nine);
  wake.Update(false, nine);  // cancelled already
  EXPECT_EQ(calls.Entries(), (std::vector<std::string>{"Set(2026-12-21 07:59:00)", "Set(2026-12-21 08:59:00)",
                                                       "Set(2026-12-21 08:59:00)", "Cancel()"}));
  EXPECT_FALSE(wake.SetTo().has_value());
}

TEST_F(BellWakeTest, NoBellAheadCancelsAndARefusedSetIsTriedAgain) {
  wake.Update(true, eight);
  wake.Update(true, std::nullopt);
  timer.accepts = false;
  // A refused Set is not remembered, so the same time is not taken for unchanged at the next
  // Update and is set again.
  wake.Update(true, nine);
  EXPECT_FALSE(wake.SetTo().has_value());
  timer.accepts = true;
  wake.Update(true, nine);
  EXPECT_EQ(Text(wake.SetTo()), "2026-12-21 08:59:00");
  EXPECT_EQ(calls.Entries(), (std::vector<std::string>{"Set(2026-12-21 07:59:00)", "Cancel()",
                                                       "Set(2026-12-21 08:59:00)", "Set(2026-12-21 08:59:00)"}));
}

}  // namespace
}  // namespace qom
