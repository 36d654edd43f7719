// The minute check with the days each task plays: which start plays and
// which is skipped for the day, and which end stops the player, against a
// small calendar. The minute is 08:05 on Tuesday 2024-03-05; the starts of
// the day before it have run.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "schedule/rows_to_snapshot.h"
#include "schedule/minute_check.h"
#include "schedule/starts_before.h"
#include "support/fake_clock.h"
#include "support/fake_log.h"
#include "support/fake_player.h"
#include "support/fake_power_control.h"
#include "support/fake_power_off_setting.h"
#include "support/fake_session_volume.h"

namespace qom {
namespace {

using namespace fakes;

// Handed in through the context and expected back in each volume call.
constexpr uint32_t kOwnPid = 7;
// Must agree with the time World's clock is set to, because the expected log lines are built from
// it.
constexpr char kStamp[] = "20240305 080500";
constexpr CivilDate kToday{2024, 3, 5};  // a Tuesday
// One bit for each weekday, counted from Monday as bit 0. Workday() below takes its weekday as a
// number in the same count, so 0 is Monday there.
constexpr uint8_t kMonday = 1u << 0, kTuesday = 1u << 1;

// Loop count "1", path "a.mp3" and volume "100" are fixed; StartCalls relies on them when it
// expects level 1.0 and one loop.
TaskRow Task(int32_t flag, std::string id, std::string start, std::string end, TaskDays days) {
  TaskRow row;
  row.cells = {"", std::move(id), std::move(start), std::move(end), "1", "a.mp3", "100"};
  row.stateImage = StateImageForFlag(flag);
  row.days = days;
  return row;
}

// By default a task ignores days off and has no season, so a case spells out only the condition it
// is about.
TaskDays Days(uint8_t weekdays, bool skipDaysOff = false, std::optional<Season> season = std::nullopt) {
  return TaskDays{weekdays, skipDaysOff, season};
}

// Both ends of the range belong to it: DayOff(kToday, kToday) covers that single day.
CalendarEntry DayOff(CivilDate first, CivilDate last) { return {first, last, DayKind::DayOff, kOwnWeekday, "假"}; }
// The weekday says whose timetable the day follows, which may differ from the date's own weekday.
CalendarEntry Workday(CivilDate date, int weekday) { return {date, date, DayKind::Workday, weekday, "调休"}; }

std::string Line(const char* text, const std::string& id) { return LogCall(std::string(kStamp) + text + id + "\r\n"); }
std::string Started(const std::string& id) { return Line("    任务开始播放，任务ID：", id); }
std::string Stopped(const std::string& id) { return Line("    任务停止播放，任务ID：", id); }
std::string NotToday(const std::string& id) { return Line("    今日不播放，自动跳过，任务ID：", id); }
std::string Disabled(const std::string& id) { return Line("    当前任务未启用，自动跳过，任务ID：", id); }

// A start sets the volume first, then plays, then logs, and the lists are compared in that order.
std::vector<std::string> StartCalls(const std::string& id) {
  return {VolumeCall(kOwnPid, 1.0f), PlayCall(1, "a.mp3"), Started(id)};
}
// A stop ends the music, logs it and puts the volume back to full.
std::vector<std::string> StopCalls(const std::string& id) {
  return {EndMusicCall(), Stopped(id), VolumeCall(kOwnPid, 1.0f)};
}
// Even a minute in which no task acts looks at the power-off box, so Join({}) stands for "nothing
// happened" and is not an empty list. The box is clear in these cases, so no hour or minute text
// is read after it.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> pieces) {
  std::vector<std::string> all{"Enabled()"};  // the power-off box, read first
  for (const auto& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

struct DayCase {
  const char* name;
  TaskRows tasks;
  std::vector<CalendarEntry> calendar;
  std::vector<std::string> expected;
};

// The seasons are inclusive month and day pairs and may run over the new year: 5 March lies
// outside 1 May to 30 September but inside 1 October to 30 April, so only task "2" of that case
// plays. An end is judged by the day its start fell on: for 22:00 to 8:05 that is Monday 4 March,
// while for 7:00 to 8:05 it is Tuesday the 5th.
const DayCase kCases[] = {
    {"PlaysOnItsWeekday", {Task(1, "1", "8:05", "9:00", Days(kTuesday))}, {}, Join({StartCalls("1")})},
    {"NotItsWeekdayIsSkippedForTheDay",
     {Task(1, "1", "8:05", "9:00", Days(kMonday))}, {}, Join({{NotToday("1")}})},
    {"RowWithoutDaysPlaysOnADayOff",
     {Task(1, "1", "8:05", "9:00", kTaskDaysOfOldRows)}, {DayOff(kToday, kToday)}, Join({StartCalls("1")})},
    {"DayOffWithTheBoxIsSkipped",
     {Task(1, "1", "8:05", "9:00", Days(kAllWeekdays, true))},
     {DayOff({2024, 3, 1}, {2024, 3, 10})},
     Join({{NotToday("1")}})},
    {"DayOffWithoutTheBoxPlays",
     {Task(1, "1", "8:05", "9:00", Days(kAllWeekdays, false))},
     {DayOff({2024, 3, 1}, {2024, 3, 10})},
     Join({StartCalls("1")})},
    {"OutOfSeasonIsSkipped",
     {Task(1, "1", "8:05", "9:00", Days(kAllWeekdays, false, Season{5, 1, 9, 30})),
      Task(1, "2", "8:05", "9:00", Days(kAllWeekdays, false, Season{10, 1, 4, 30}))},
     {},
     Join({{NotToday("1")}, StartCalls("2")})},
    // A swapped workday inside a holiday follows Monday's timetable.
    {"SwappedWorkdayFollowsAnotherWeekday",
     {Task(1, "1", "8:05", "9:00", Days(kTuesday, true)), Task(1, "2", "8:05", "9:00", Days(kMonday, true))},
     {DayOff({2024, 3, 1}, {2024, 3, 10}), Workday(kToday, 0)},
     Join({{NotToday("1")}, StartCalls("2")})},
    // 22:00 to 08:05 began yesterday, a Monday: the Monday task stops what
    // it started, the Tuesday one started nothing yesterday and stops nothing.
    {"OvernightTaskEndsTheNextDay",
     {Task(1, "1", "22:00", "8:05", Days(kMonday)), Task(1, "2", "22:00", "8:05", Days(kTuesday))},
     {},
     Join({StopCalls("1")})},
    {"OvernightTaskStartedOnADayOffWithTheBoxStopsNothing",
     {Task(1, "1", "22:00", "8:05", Days(kAllWeekdays, true))},
     {DayOff({2024, 3, 4}, {2024, 3, 4})},
     Join({})},
    // Not its day: its end must not cut off the broadcast of the other task.
    {"SkippedTasksEndDoesNotStopAnotherTask",
     {Task(1, "1", "7:00", "8:05", Days(kMonday)), Task(1, "2", "7:30", "9:00", Days(kAllWeekdays))},
     {},
     Join({})},
    {"TaskOfTheDayStopsAtItsEnd",
     {Task(1, "1", "7:00", "8:05", Days(kTuesday))}, {}, Join({StopCalls("1")})},
    {"DisabledTaskKeepsItsOwnLine",
     {Task(0, "1", "7:00", "8:05", Days(kMonday)), Task(0, "2", "8:05", "9:00", Days(kMonday))},
     {},
     Join({{Disabled("1")}, {Disabled("2")}})},
};

// The journal is declared before the fakes because members are initialised in order of declaration
// and each fake is given the journal when it is built. The memory is kept apart from the context,
// so what one run started is still known to the next run in the same world.
struct World {
  MinuteCheckContext Context() { return {powerOff, power, player, volume, log, clock, kOwnPid}; }

  MinuteMemory memory;
  CallJournal calls;
  FakePowerOffSetting powerOff{calls};
  FakePowerControl power{calls};
  FakePlayer player{calls};
  FakeSessionVolume volume{calls};
  FakeLog log{calls};
  FakeClock clock{At(2024, 3, 5, 8, 5, 0)};
};

class MinuteCheckDaysTest : public ::testing::TestWithParam<DayCase> {};

TEST_P(MinuteCheckDaysTest, StartsAndEndsFollowTheDays) {
  const DayCase& c = GetParam();
  World world;
  const CalendarIndex calendar(c.calendar);
  const MinuteDay day{kToday, calendar};
  // An end stops only what an earlier start of this run began, so those starts have to happen
  // first. The overnight case depends on the 22:00 start of the day before, and the 7:00 to 8:05
  // case on the one of the same morning.
  RunStartsBefore(world.Context(), world.memory, c.tasks, kToday, 8, 5, calendar);
  // Drops the calls of those earlier starts from the journal only; the memory and the player keep
  // what was started, which the check needs for its ends.
  world.calls.Clear();

  // Entered at its beginning, the minute handles the power-off and the ends as well as the starts;
  // a late entry would run the starts alone.
  RunMinuteCheck(world.Context(), world.memory, c.tasks, 8, 5, MinuteEntry::AtItsBeginning, &day);

  EXPECT_EQ(world.calls.Entries(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MinuteCheckDaysTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// "仅工作日": the power-off at 08:05 happens on a workday, not on a day off;
// without the box it happens on both.
TEST(MinuteCheckDaysPowerOff, WorkdaysOnlyKeepsTheComputerOnOnADayOff) {
  struct Case {
    bool workdaysOnly;
    bool dayOff;
    bool shutsDown;
  };
  // Of the four combinations only one keeps the computer on: the box is ticked and the day is a
  // day off.
  const Case cases[] = {{true, true, false}, {true, false, true}, {false, true, true}, {false, false, true}};
  for (const Case& c : cases) {
    World world;
    // The power-off time is the same 8:05 that is checked below; with another time no row could
    // shut down.
    world.powerOff.Set(true, "8", "5");
    world.powerOff.SetWorkdaysOnly(c.workdaysOnly);
    // Both branches are written out as vectors so that the conditional has a single type. An empty
    // calendar leaves 5 March an ordinary Tuesday, which counts as a workday.
    const CalendarIndex calendar(c.dayOff ? std::vector<CalendarEntry>{DayOff(kToday, kToday)}
                                          : std::vector<CalendarEntry>{});
    const MinuteDay day{kToday, calendar};

    // The table is empty, so the calls come from the power-off alone.
    RunMinuteCheck(world.Context(), world.memory, TaskRows{}, 8, 5, MinuteEntry::AtItsBeginning, &day);

    // The entries are kept in one local list so that both ends of the search belong to the same
    // vector.
    const std::vector<std::string> entries = world.calls.Entries();
    const bool shutDown = std::find(entries.begin(), entries.end(), ShutDownCall()) != entries.end();
    EXPECT_EQ(shutDown, c.shutsDown) << "workdays only " << c.workdaysOnly << ", day off " << c.dayOff;
  }
}

// A 停铃日 silences the bells, not the power-off: for "仅工作日" it is a
// working day, unless it is a day off as well.
TEST(MinuteCheckDaysPowerOff, ADayWithoutBellsIsAWorkingDayForThePowerOff) {
  // Starts as a day off for today and has only its kind changed, so it covers the same single date
  // as the real day off in the second case.
  CalendarEntry noBells = DayOff(kToday, kToday);
  noBells.kind = DayKind::NoBells;
  // The second case puts both entries on one date: the day off must still count, whatever else the
  // calendar says about that day.
  const struct {
    const char* what;
    std::vector<CalendarEntry> entries;
    bool shutsDown;
  } cases[] = {
      {"a 停铃日", {noBells}, true},
      {"a 停铃日 that is a day off too", {noBells, DayOff(kToday, kToday)}, false},
  };
  for (const auto& c : cases) {
    World world;
    world.powerOff.Set(true, "8", "5");
    // The box has to be ticked here. Without it the power-off happens on days off too, and the two
    // cases would give the same result.
    world.powerOff.SetWorkdaysOnly(true);
    const CalendarIndex calendar(c.entries);
    const MinuteDay day{kToday, calendar};

    RunMinuteCheck(world.Context(), world.memory, TaskRows{}, 8, 5, MinuteEntry::AtItsBeginning, &day);

    const std::vector<std::string> entries = world.calls.Entries();
    // Only the presence of the shutdown call is compared, not its place; the text names the
    // calendar that failed.
    EXPECT_EQ(std::find(entries.begin(), entries.end(), ShutDownCall()) != entries.end(), c.shutsDown) << c.what;
  }
}

}  // namespace
}  // namespace qom
