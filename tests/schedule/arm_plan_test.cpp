// Which start the player is armed for ahead of a minute, and when a wake-up
// lies in the lead before a minute.
#include "schedule/arm_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "schedule/rows_to_snapshot.h"
#include "support/fake_clock.h"

namespace qom {
namespace {

using fakes::At;

// Builds a table row with the cells in list order: an empty first cell, id, start, end, loop
// count, path, volume. The end "9:00" and the volume "50" are fixed because an ArmedStart is
// compared here by id, loop count and path.
TaskRow Task(int32_t flag, std::string id, std::string start, std::string loops = "1",
             std::string path = "a.mp3") {
  TaskRow row;
  row.cells = {"", std::move(id), std::move(start), "9:00", std::move(loops), std::move(path), "50"};
  // Flag 0 stands for an unticked row and 1 for a ticked one, which is what decides below whether
  // a task can be armed.
  row.stateImage = StateImageForFlag(flag);
  return row;
}

// Task "7" is kept off the day of the minute by the day rule of these cases.
bool NotTaskSeven(const qom::Task& task, const LocalTime&) { return task.id != "7"; }

// An empty expected value means that the player is armed for nothing at that minute.
struct StartCase {
  const char* name;
  TaskRows tasks;
  std::optional<ArmedStart> expected;
};

// The cases are all asked about 8:05. Where two rows start then, the later row wins, since its
// music replaces the earlier one's: rows "1" and "2" at 8:05 give "2" with 3 loops of b.mp3. A row
// that is unticked, starts in another minute or is kept off by the day rule drops out first, so
// the earlier row is armed again. A loop count of "0" comes back as -1.
const StartCase kStartCases[] = {
    {"OneEnabledTask", {Task(1, "1", "8:05")}, ArmedStart{"1", 1, "a.mp3"}},
    {"NoTaskStartsThen", {Task(1, "1", "8:04"), Task(1, "2", "8:06")}, std::nullopt},
    {"EmptyTable", {}, std::nullopt},
    {"AnUntickedTaskIsNotArmed", {Task(0, "1", "8:05")}, std::nullopt},
    {"TheLaterRowIsTheOneHeard",
     {Task(1, "1", "8:05", "1", "a.mp3"), Task(1, "2", "8:05", "3", "b.mp3")},
     ArmedStart{"2", 3, "b.mp3"}},
    {"AnUntickedLaterRowLeavesTheEarlierOne",
     {Task(1, "1", "8:05", "1", "a.mp3"), Task(0, "2", "8:05", "3", "b.mp3")},
     ArmedStart{"1", 1, "a.mp3"}},
    {"ALaterRowOfAnotherMinuteLeavesTheEarlierOne",
     {Task(1, "1", "8:05"), Task(1, "2", "8:06")},
     ArmedStart{"1", 1, "a.mp3"}},
    {"ATaskThatDoesNotPlayThatDayIsNotArmed",
     {Task(1, "1", "8:05", "1", "a.mp3"), Task(1, "7", "8:05", "2", "b.mp3")},
     ArmedStart{"1", 1, "a.mp3"}},
    {"ZeroLoopsIsEndless", {Task(1, "1", "8:05", "0")}, ArmedStart{"1", -1, "a.mp3"}},
    {"TimeTextWithLeadingZeros", {Task(1, "1", "08:05")}, ArmedStart{"1", 1, "a.mp3"}},
};

class StartToArmTest : public ::testing::TestWithParam<StartCase> {};

// Each case goes through both forms of StartToArm, the plain rows and the snapshot built from
// them, and one expected value serves for both, so the two cannot drift apart unnoticed.
TEST_P(StartToArmTest, ArmsTheStartThatWillBeHeard) {
  const StartCase& c = GetParam();
  // No musicPathFor is given here, so the armed path is expected to be the stored text, "a.mp3" or
  // "b.mp3".
  EXPECT_EQ(StartToArm(c.tasks, At(2024, 3, 5, 8, 5), {.playsOn = NotTaskSeven}), c.expected);
  // The scheduler asks its indexed snapshot: the same answer.
  EXPECT_EQ(StartToArm(*MakeScheduleSnapshot(c.tasks), At(2024, 3, 5, 8, 5), {.playsOn = NotTaskSeven}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartToArmTest, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Task "7" is the one that NotTaskSeven refuses in the cases above. With empty inputs it counts
// like any other row and, being the later one, is armed with its 2 loops of b.mp3.
TEST(StartToArm, WithoutADayRuleEveryEnabledTaskPlays) {
  const TaskRows tasks = {Task(1, "1", "8:05"), Task(1, "7", "8:05", "2", "b.mp3")};
  EXPECT_EQ(StartToArm(tasks, At(2024, 3, 5, 8, 5), {}), (ArmedStart{"7", 2, "b.mp3"}));
}

TEST(StartToArm, TheDayRuleIsAskedAboutTheArmedMinute) {
  std::vector<std::string> asked;
  // The rule writes down the task and the minute it was asked about, then agrees, so its answer
  // does not influence which rows are asked about.
  const ArmPlanInputs inputs{.playsOn = [&](const qom::Task& task, const LocalTime& minute) {
    asked.push_back(task.id + "@" + std::to_string(minute.day) + " " +
                    std::to_string(minute.hour) + ":" + std::to_string(minute.minute));
    return true;
  }};
  // The returned start is ignored, as only the questions matter. Midnight on 1 January is chosen
  // because the minute before it has another hour, day, month and year, so a rule asked about the
  // present minute instead of the armed one would show up.
  StartToArm({Task(1, "1", "0:00"), Task(0, "2", "0:00"), Task(1, "3", "0:01")}, At(2025, 1, 1, 0, 0),
             inputs);
  // One question is expected: row "2" is unticked and row "3" starts at 0:01, so neither reaches
  // the rule. The numbers are not padded, hence "0:0".
  EXPECT_EQ(asked, (std::vector<std::string>{"1@1 0:0"}));
}

TEST(StartToArm, ThePathIsWhereTheStoredPathLeadsNow) {
  const ArmPlanInputs inputs{.musicPathFor = [](const std::string& stored) { return "E:\\" + stored; }};
  EXPECT_EQ(StartToArm({Task(1, "1", "8:05")}, At(2024, 3, 5, 8, 5), inputs),
            (ArmedStart{"1", 1, "E:\\a.mp3"}));
}

struct NextMinuteCase {
  LocalTime time;
  LocalTime expected;
};

TEST(NextMinuteStart, CarriesIntoHourDayMonthAndYear) {
  // Each row carries one step further than a plain minute: 8:59 to 9:00, 23:59 to the next day,
  // then past the end of a month and of the year. The two February rows differ by leap year: 28
  // February leads to the 29th in 2024 and to 1 March in 2023.
  const NextMinuteCase cases[] = {
      {At(2024, 3, 5, 8, 4, 55, 999), At(2024, 3, 5, 8, 5)},
      {At(2024, 3, 5, 8, 59, 57), At(2024, 3, 5, 9, 0)},
      {At(2024, 3, 5, 23, 59, 55), At(2024, 3, 6, 0, 0)},
      {At(2024, 2, 28, 23, 59, 58), At(2024, 2, 29, 0, 0)},
      {At(2023, 2, 28, 23, 59, 58), At(2023, 3, 1, 0, 0)},
      {At(2024, 12, 31, 23, 59, 59), At(2025, 1, 1, 0, 0)},
  };
  for (const NextMinuteCase& c : cases) {
    const LocalTime next = NextMinuteStart(c.time);
    EXPECT_TRUE(SameMinute(next, c.expected))
        << c.time.year << "-" << c.time.month << "-" << c.time.day << " " << c.time.hour << ":"
        << c.time.minute << " gave " << next.year << "-" << next.month << "-" << next.day << " "
        << next.hour << ":" << next.minute;
    // Seconds and milliseconds must be cleared, not carried along: 8:04:55.999 has to give
    // 8:05:00.000.
    EXPECT_EQ(next.second, 0);
    EXPECT_EQ(next.millisecond, 0);
  }
}

TEST(InLeadBefore, OnlyTheLastSecondsBeforeTheMinute) {
  const LocalTime minute = At(2024, 3, 5, 8, 5);
  struct Case {
    LocalTime time;
    bool inLead;
  };
  // The lead includes its first instant and excludes the minute itself: 8:04:54.999 is too early,
  // 8:04:55.000 is in, and 8:05:00 is out. The last two rows have fitting seconds but lie in the
  // wrong minute or on the wrong day, so a check of the seconds or the time of day alone would
  // fail.
  const Case cases[] = {
      {At(2024, 3, 5, 8, 4, 54, 999), false}, {At(2024, 3, 5, 8, 4, 55), true},
      {At(2024, 3, 5, 8, 4, 59, 999), true},  {At(2024, 3, 5, 8, 5, 0), false},
      {At(2024, 3, 5, 8, 3, 57), false},      {At(2024, 3, 4, 8, 4, 57), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InLeadBefore(c.time, minute, kArmLeadSeconds), c.inLead)
        << c.time.day << " " << c.time.hour << ":" << c.time.minute << ":" << c.time.second;
  }
}

}  // namespace
}  // namespace qom
