// The exactly-once rule for minutes, on a simulated clock: wake-ups with
// jitter, late and doubled wake-ups, clock corrections, clock changes, sleep.
#include "schedule/minute_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace qom {
namespace {

constexpr int64_t kSecond = 1000;
constexpr int64_t kMinute = 60 * kSecond;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kDay = 24 * kHour;

bool IsLeap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }
int DaysInMonth(int64_t year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Wall-clock times in ms since 1970-01-01 00:00, counted day by day (slow but
// plainly right, and independent of the gate's own day counting).
int64_t WallMs(int year, int month, int day, int hour, int minute, int second = 0, int ms = 0) {
  int64_t days = 0;
  for (int y = 1970; y < year; ++y) days += IsLeap(y) ? 366 : 365;
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  days += day - 1;
  return days * kDay + hour * kHour + minute * kMinute + second * kSecond + ms;
}

LocalTime ToLocalTime(int64_t wallMs) {
  int64_t days = wallMs / kDay;
  int64_t rest = wallMs % kDay;
  LocalTime t;
  t.year = 1970;
  while (days >= (IsLeap(t.year) ? 366 : 365)) days -= IsLeap(t.year++) ? 366 : 365;
  t.month = 1;
  while (days >= DaysInMonth(t.year, t.month)) days -= DaysInMonth(t.year, t.month++);
  t.day = static_cast<int>(days) + 1;
  t.hour = static_cast<int>(rest / kHour);
  t.minute = static_cast<int>(rest % kHour / kMinute);
  t.second = static_cast<int>(rest % kMinute / kSecond);
  t.millisecond = static_cast<int>(rest % kSecond);
  return t;
}

// A machine whose clock can be changed: real (monotonic) time and the wall
// clock, which is real time plus an offset that a clock change moves.
class SimulatedMachine {
 public:
  explicit SimulatedMachine(int64_t wallMs) : _offset(wallMs) {}

  int64_t Wall() const { return _monotonic + _offset; }
  int64_t Monotonic() const { return _monotonic; }

  // Lets real time pass until the wall clock reads wallMs, then wakes up.
  void WakeAt(int64_t wallMs) {
    _monotonic += wallMs - Wall();
    WakeUp();
  }
  // Wakes 2 ms after every second boundary up to wallMs.
  void WakeEverySecondUntil(int64_t wallMs) {
    for (int64_t next = NextBoundary() + 2; next <= wallMs; next = NextBoundary() + 2) WakeAt(next);
  }
  void WakeUp() {
    // Days are cached: the week's simulation converts 600,000 readings.
    const int64_t day = Wall() / kDay;
    if (day != _cachedDay) {
      _cachedDay = day;
      _cachedDayStart = ToLocalTime(day * kDay);
    }
    LocalTime now = _cachedDayStart;
    const int64_t rest = Wall() % kDay;
    now.hour = static_cast<int>(rest / kHour);
    now.minute = static_cast<int>(rest % kHour / kMinute);
    now.second = static_cast<int>(rest % kMinute / kSecond);
    now.millisecond = static_cast<int>(rest % kSecond);

    const MinuteGateDecision decision = _gate.OnWakeUp(now, _monotonic);
    if (decision.handleNow) ++_handled[Wall() / kMinute];
    if (decision.handleNow && !decision.beginningSeen) _enteredLate.push_back(Wall() / kMinute * kMinute);
    if (decision.minutesPassedOver > 0) _passedOverReports.push_back(decision.minutesPassedOver);
  }
  void SetClockTo(int64_t wallMs) { _offset = wallMs - _monotonic; }
  // The scheduler plans its next wake-up ms after the last one.
  void PlanNextWakeUpIn(int64_t ms) { _gate.ExpectNextWakeUpIn(ms); }
  // Real time passes with no wake-up at all.
  void Sleep(int64_t ms) { _monotonic += ms; }
  // Suspended: the counter stands still while the wall clock runs on.
  void Suspend(int64_t ms) { _offset += ms; }
  int64_t NextBoundary() const { return (Wall() / kSecond + 1) * kSecond; }

  int TimesHandled(int64_t wallMs) const {
    const auto it = _handled.find(wallMs / kMinute);
    return it == _handled.end() ? 0 : it->second;
  }
  const std::map<int64_t, int>& Handled() const { return _handled; }
  const std::vector<int64_t>& PassedOverReports() const { return _passedOverReports; }
  // The starts of the minutes handled without their beginning seen, in order.
  const std::vector<int64_t>& EnteredLate() const { return _enteredLate; }

 private:
  MinuteGate _gate;
  int64_t _monotonic = 0;
  int64_t _offset;
  std::map<int64_t, int> _handled;  // wall minute -> times handled
  std::vector<int64_t> _passedOverReports;
  std::vector<int64_t> _enteredLate;
  int64_t _cachedDay = -1;
  LocalTime _cachedDayStart;
};

TEST(MinuteGate, FirstWakeUpHandlesItsMinuteWhereverInTheMinuteItFalls) {
  SimulatedMachine machine(WallMs(2024, 3, 5, 8, 5, 37, 400));
  machine.WakeUp();
  EXPECT_EQ(machine.TimesHandled(WallMs(2024, 3, 5, 8, 5)), 1);
  EXPECT_TRUE(machine.PassedOverReports().empty());
}

TEST(MinuteGate, TwoWakeUpsInOneSecondHandleTheMinuteOnce) {
  SimulatedMachine machine(WallMs(2024, 3, 5, 8, 4, 59, 500));
  machine.WakeAt(WallMs(2024, 3, 5, 8, 5, 0, 2));
  machine.WakeAt(WallMs(2024, 3, 5, 8, 5, 0, 9));
  machine.WakeAt(WallMs(2024, 3, 5, 8, 5, 1, 2));
  EXPECT_EQ(machine.TimesHandled(WallMs(2024, 3, 5, 8, 5)), 1);
}

TEST(MinuteGate, LateWakeUpStillHandlesItsMinuteWithoutPassingAnyOver) {
  SimulatedMachine machine(WallMs(2024, 3, 5, 8, 4, 59, 0));
  machine.WakeUp();
  machine.WakeAt(WallMs(2024, 3, 5, 8, 5, 5, 2));
  EXPECT_EQ(machine.TimesHandled(WallMs(2024, 3, 5, 8, 5)), 1);
  EXPECT_TRUE(machine.PassedOverReports().empty());
}

TEST(MinuteGate, BusyForMoreThanAMinutePassesOverTheMinuteWithoutWakeUp) {
  SimulatedMachine machine(WallMs(2024, 3, 5, 8, 4, 50, 0));
  machine.WakeUp();
  machine.WakeAt(WallMs(2024, 3, 5, 8, 6, 0, 500));
  EXPECT_EQ(machine.TimesHandled(WallMs(2024, 3, 5, 8, 5)), 0);
  EXPECT_EQ(machine.TimesHandled(WallMs(2024, 3, 5, 8, 6)), 1);
  EXPECT_EQ(machine.PassedOverReports(), std::vector<int64_t>{1});
}

TEST(MinuteGate, ClockSetForwardPassesOverMinutesAndDoesNotCatchThemUp) {
  SimulatedMachine machine(WallMs(2024, 3, 5, 9, 59, 0));
  machine.WakeEverySecondUntil(WallMs(2024, 3, 5, 10, 0, 30));
  machine.SetClockTo(WallMs(2024, 3, 5, 12, 0, 30));
  machine.WakeEverySecondUntil(WallMs(2024, 3, 5, 12, 2, 0, 500));

  EXPECT_EQ(machine.PassedOverReports(), std::vector<int64_t>{119});
  EXPECT_EQ(machine.TimesHandled(WallMs(2024, 3, 5, 10, 1)), 0);
  EXPECT_EQ(machine.TimesHandled(WallMs(2024, 3, 5, 11, 59)), 0);
  for (int minute = 0; minute <= 2; ++minute) {
    EXPECT_EQ(machine.TimesHandled(WallMs(2024, 3, 5, 12, minute)), 1) << minute;
  }
}

// Set back and forward again: the minutes jumped over that had been handled
// before the set-back were not passed over, only the one never handled.
TEST(MinuteGate, JumpBackThenForwardCountsOnlyMinutesNeverHandled) {
  SimulatedMachine machine(WallMs(2024, 3, 5, 10, 0, 0));
  machine.WakeEverySecondUntil(WallMs(2024, 3, 5, 10, 5, 30));
  machine.SetClockTo(WallMs(2024, 3, 5, 10, 0, 30));
  machine.WakeEverySecondUntil(WallMs(2024, 3, 5, 10, 2, 30));
  machine.SetClockTo(WallMs(2024, 3, 5, 10, 7, 30));
  machine.WakeEverySecondUntil(WallMs(2024, 3, 5, 10, 8, 0, 500));

  EXPECT_EQ(machine.PassedOverReports(), std::vector<int64_t>{1});
  EXPECT_EQ(machine.TimesHandled(WallMs(2024, 3, 5, 10, 6)), 0);
  for (int minute : {0, 1, 2, 3, 4, 5, 7, 8}) {
    EXPECT_EQ(machine.TimesHandled(WallMs(2024, 3, 5, 10, minute)), 1) << minute;
  }
}

// A clock set back by less than ten minutes is a correction: the minutes it
// goes back over are not handled again. Set back further, they come round
// as new ones. Each case sets the clock back at 10:20:10.
struct SetBackCase {
  int64_t setBackMs;
  int firstRepeatedMinute;  // 10:mm handled twice from here to 10:20; 21: none
};

class MinuteGateSetBack : public ::testing::TestWithParam<SetBackCase> {};

TEST_P(MinuteGateSetBack, RepeatsMinutesOnlyAfterTenMinutesOfElapsedTime) {
  const SetBackCase c = GetParam();
  SimulatedMachine machine(WallMs(2024, 3, 5, 9, 50, 0));
  machine.WakeEverySecondUntil(WallMs(2024, 3, 5, 10, 20, 10));
  machine.SetClockTo(WallMs(2024, 3, 5, 10, 20, 10) - c.setBackMs);
  machine.WakeEverySecondUntil(WallMs(2024, 3, 5, 10, 40, 0, 500));

  for (int minute = 0; minute <= 40; ++minute) {
    const int expected = minute >= c.firstRepeatedMinute && minute <= 20 ? 2 : 1;
    EXPECT_EQ(machine.TimesHandled(WallMs(2024, 3, 5, 10, minute)), expected) << "10:" << minute;
  }
  EXPECT_TRUE(machine.PassedOverReports().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, MinuteGateSetBack,
                         ::testing::Values(SetBackCase{30 * kSecond, 21},
                                           SetBackCase{9 * kMinute, 21},
                                           SetBackCase{11 * kMinute, 9},
                                           SetBackCase{2 * kHour, 0}));

// Whether the scheduler saw a handled minute begin: only when it was
// running across the boundary. The first minute after the start, one that
// a sleep, a stall or the clock jumped into, is entered late; a wake-up a
// few seconds late or a small clock correction is not.
struct EntryCase {
  const char* name;
  int64_t startWall;
  std::function<void(SimulatedMachine&)> run;
  std::vector<int64_t> enteredLate;
};

const int64_t k0804 = WallMs(2024, 3, 5, 8, 4);
const int64_t k0805 = WallMs(2024, 3, 5, 8, 5);

const EntryCase kEntryCases[] = {
    {"FirstWakeUpAfterTheStart", WallMs(2024, 3, 5, 8, 5, 37), [](SimulatedMachine& m) { m.WakeUp(); },
     {k0805}},
    {"RunningAcrossTheBoundary", WallMs(2024, 3, 5, 8, 4, 58),
     [](SimulatedMachine& m) { m.WakeEverySecondUntil(WallMs(2024, 3, 5, 8, 5, 2, 500)); }, {k0804}},
    {"WakeUpFiveSecondsLate", WallMs(2024, 3, 5, 8, 4, 59),
     [](SimulatedMachine& m) {
       m.WakeUp();
       m.WakeAt(WallMs(2024, 3, 5, 8, 5, 5));
     },
     {k0804}},
    {"ClockSetForwardFortySecondsOverTheBoundary", WallMs(2024, 3, 5, 8, 4, 50),
     [](SimulatedMachine& m) {
       m.WakeUp();
       m.SetClockTo(WallMs(2024, 3, 5, 8, 5, 30));
       m.WakeEverySecondUntil(WallMs(2024, 3, 5, 8, 5, 32));
     },
     {k0804, k0805}},
    {"ClockCorrectedForwardFiveSeconds", WallMs(2024, 3, 5, 8, 4, 57),
     [](SimulatedMachine& m) {
       m.WakeUp();
       m.SetClockTo(WallMs(2024, 3, 5, 8, 5, 2));
       m.WakeEverySecondUntil(WallMs(2024, 3, 5, 8, 5, 4));
     },
     {k0804}},
    {"AsleepOrStalledFortySecondsOverTheBoundary", WallMs(2024, 3, 5, 8, 4, 45),
     [](SimulatedMachine& m) {
       m.WakeEverySecondUntil(WallMs(2024, 3, 5, 8, 4, 50, 500));
       m.Sleep(40 * kSecond);
       m.WakeEverySecondUntil(WallMs(2024, 3, 5, 8, 5, 33));
     },
     {k0804, k0805}},
    {"SuspendedTwentyFiveSecondsOverTheBoundary", WallMs(2024, 3, 5, 8, 4, 45),
     [](SimulatedMachine& m) {
       m.WakeEverySecondUntil(WallMs(2024, 3, 5, 8, 4, 50, 500));
       m.Suspend(25 * kSecond);
       m.WakeEverySecondUntil(WallMs(2024, 3, 5, 8, 5, 20));
     },
     {k0804, k0805}},
    {"MinutesPassedOver", WallMs(2024, 3, 5, 8, 3, 50),
     [](SimulatedMachine& m) {
       m.WakeUp();
       m.WakeAt(WallMs(2024, 3, 5, 8, 5, 0, 500));
       m.WakeEverySecondUntil(WallMs(2024, 3, 5, 8, 6, 1));
     },
     {WallMs(2024, 3, 5, 8, 3), k0805}},
    {"PlannedSleepOfAMinuteOverTheBoundary", WallMs(2024, 3, 5, 8, 4, 0, 2),
     [](SimulatedMachine& m) {
       m.WakeUp();
       m.PlanNextWakeUpIn(59998);
       m.WakeAt(WallMs(2024, 3, 5, 8, 5, 0, 2));
     },
     {k0804}},
    {"PlannedSleepOfAMinuteEndingFortySecondsLate", WallMs(2024, 3, 5, 8, 4, 0, 2),
     [](SimulatedMachine& m) {
       m.WakeUp();
       m.PlanNextWakeUpIn(59998);
       m.WakeAt(WallMs(2024, 3, 5, 8, 5, 40));
     },
     {k0804, k0805}},
    {"SuspendedDuringAPlannedSleep", WallMs(2024, 3, 5, 8, 4, 30, 2),
     [](SimulatedMachine& m) {
       m.WakeUp();
       m.PlanNextWakeUpIn(29998);
       m.Suspend(20 * kSecond);
       m.WakeAt(WallMs(2024, 3, 5, 8, 5, 0, 2));
     },
     {k0804, k0805}},
    {"APlanHoldsForTheNextWakeUpOnly", WallMs(2024, 3, 5, 8, 4, 20),
     [](SimulatedMachine& m) {
       m.WakeUp();
       m.PlanNextWakeUpIn(40000);
       m.WakeAt(WallMs(2024, 3, 5, 8, 4, 25));  // woken early
       m.WakeAt(WallMs(2024, 3, 5, 8, 5, 10));
     },
     {k0804, k0805}},
    {"ClockSetBackTwoHours", WallMs(2024, 3, 5, 10, 4, 30),
     [](SimulatedMachine& m) {
       m.WakeUp();
       m.SetClockTo(WallMs(2024, 3, 5, 8, 4, 30, 500));
       m.WakeEverySecondUntil(WallMs(2024, 3, 5, 8, 5, 1));
     },
     {WallMs(2024, 3, 5, 10, 4), k0804}},
};

class MinuteGateEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(MinuteGateEntry, MinutesEnteredLateAreThoseWhoseBeginningNoWakeUpSaw) {
  const EntryCase& c = GetParam();
  SimulatedMachine machine(c.startWall);
  c.run(machine);
  EXPECT_EQ(machine.EnteredLate(), c.enteredLate);
  EXPECT_EQ(machine.TimesHandled(machine.Wall()), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, MinuteGateEntry, ::testing::ValuesIn(kEntryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Consecutive minutes across the ends of months and years, leap days
// included, are neighbours; a day later is 1439 minutes passed over.
struct CalendarCase {
  int64_t before;
  int64_t after;
  int64_t passedOver;
};

class MinuteGateCalendar : public ::testing::TestWithParam<CalendarCase> {};

TEST_P(MinuteGateCalendar, CountsMinutesAcrossDays) {
  const CalendarCase c = GetParam();
  SimulatedMachine machine(c.before);
  machine.WakeUp();
  machine.WakeAt(c.after);
  EXPECT_EQ(machine.TimesHandled(c.after), 1);
  const std::vector<int64_t> expected =
      c.passedOver == 0 ? std::vector<int64_t>{} : std::vector<int64_t>{c.passedOver};
  EXPECT_EQ(machine.PassedOverReports(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MinuteGateCalendar,
    ::testing::Values(
        CalendarCase{WallMs(2023, 12, 31, 23, 59, 59), WallMs(2024, 1, 1, 0, 0, 0, 2), 0},
        CalendarCase{WallMs(2024, 1, 31, 23, 59, 59), WallMs(2024, 2, 1, 0, 0, 0, 2), 0},
        CalendarCase{WallMs(2023, 2, 28, 23, 59, 59), WallMs(2023, 3, 1, 0, 0, 0, 2), 0},
        CalendarCase{WallMs(2024, 2, 28, 23, 59, 59), WallMs(2024, 2, 29, 0, 0, 0, 2), 0},
        CalendarCase{WallMs(2024, 2, 29, 23, 59, 59), WallMs(2024, 3, 1, 0, 0, 0, 2), 0},
        CalendarCase{WallMs(2100, 2, 28, 23, 59, 59), WallMs(2100, 3, 1, 0, 0, 0, 2), 0},
        CalendarCase{WallMs(2000, 2, 28, 23, 59, 59), WallMs(2000, 2, 29, 0, 0, 0, 2), 0},
        CalendarCase{WallMs(2024, 2, 28, 10, 0, 0), WallMs(2024, 2, 29, 10, 0, 0), 1439},
        CalendarCase{WallMs(2023, 12, 31, 10, 0, 0), WallMs(2024, 1, 1, 10, 0, 0), 1439}));

// A week of wake-ups as a busy machine delivers them: ±30 ms of jitter,
// now and then a wake-up up to 5 s late or a second one right after, and
// four clock events. Every minute is handled exactly once, except the
// minutes passed over (counted in one report per event) and the two hours
// that the big set-back brings round again.
TEST(MinuteGate, SimulatedWeek) {
  const int64_t start = WallMs(2024, 2, 26, 0, 0, 0);  // a week over the leap day
  const int64_t end = start + 7 * kDay;
  const int64_t correction = WallMs(2024, 2, 26, 10, 0, 10);   // set back 30 s
  const int64_t setBack = WallMs(2024, 2, 27, 14, 0, 30);      // set back 2 h
  const int64_t setForward = WallMs(2024, 2, 28, 10, 0, 30);   // set forward 2 h
  const int64_t sleep = WallMs(2024, 2, 29, 23, 0, 10);        // asleep 8 h
  bool correctionDone = false, setBackDone = false, setForwardDone = false, sleepDone = false;

  std::mt19937 random(20240226);
  std::uniform_int_distribution<int> jitter(-30, 30);
  std::uniform_int_distribution<int> lateBy(0, 5000);
  std::uniform_int_distribution<int> soonAfter(1, 20);
  std::uniform_int_distribution<int> percent(0, 199);

  SimulatedMachine machine(start);
  int64_t wakeUps = 0;
  while (machine.Wall() < end) {
    int64_t next = machine.NextBoundary() + 2 + jitter(random);
    if (percent(random) == 0) next += lateBy(random);
    machine.WakeAt(std::max(next, machine.Wall() + 1));
    ++wakeUps;
    if (percent(random) == 0) {
      machine.WakeAt(machine.Wall() + soonAfter(random));
      ++wakeUps;
    }

    const int64_t wall = machine.Wall();
    if (!correctionDone && wall >= correction) {
      machine.SetClockTo(wall - 30 * kSecond);
      correctionDone = true;
    } else if (!setBackDone && wall >= setBack) {
      machine.SetClockTo(wall - 2 * kHour);
      setBackDone = true;
    } else if (!setForwardDone && wall >= setForward) {
      machine.SetClockTo(wall + 2 * kHour);
      setForwardDone = true;
    } else if (!sleepDone && wall >= sleep) {
      machine.Sleep(8 * kHour);
      sleepDone = true;
    }
  }
  ASSERT_GT(wakeUps, 7 * 86400 - 8 * 3600 - 2 * 3600);

  auto expectedTimes = [&](int64_t minuteStart) {
    if (minuteStart >= setForward - 30 * kSecond + kMinute &&
        minuteStart < setForward - 30 * kSecond + 2 * kHour) {
      return 0;  // 10:01 to 11:59 on the 28th
    }
    if (minuteStart >= sleep - 10 * kSecond + kMinute &&
        minuteStart < sleep - 10 * kSecond + 8 * kHour) {
      return 0;  // 23:01 on the 29th to 06:59 on the 1st
    }
    if (minuteStart >= setBack - 30 * kSecond - 2 * kHour && minuteStart <= setBack - 30 * kSecond) {
      return 2;  // 12:00 to 14:00 on the 27th
    }
    return 1;
  };

  std::vector<std::string> wrong;
  const int64_t lastMinute = (machine.Wall() / kMinute) * kMinute;
  for (int64_t minute = start; minute <= lastMinute; minute += kMinute) {
    const int times = machine.TimesHandled(minute);
    if (times != expectedTimes(minute) && wrong.size() < 10) {
      const LocalTime t = ToLocalTime(minute);
      wrong.push_back(std::to_string(t.month) + "-" + std::to_string(t.day) + " " +
                      std::to_string(t.hour) + ":" + std::to_string(t.minute) + " handled " +
                      std::to_string(times) + " times");
    }
  }
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
  EXPECT_EQ(machine.Handled().rbegin()->first, machine.Wall() / kMinute);
  EXPECT_EQ(machine.PassedOverReports(), (std::vector<int64_t>{119, 479}));
  // Late and doubled wake-ups and the small correction enter no minute late;
  // the start and the three big jumps do.
  EXPECT_EQ(machine.EnteredLate(), (std::vector<int64_t>{start, setBack - 2 * kHour - 30 * kSecond,
                                                         setForward + 2 * kHour - 30 * kSecond,
                                                         sleep + 8 * kHour - 10 * kSecond}));
}

}  // namespace
}  // namespace qom
