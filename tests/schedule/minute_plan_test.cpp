// What a minute does with the tasks due in it: the ends, the starts, the
// start that is heard, and which start two plans hear alike.
#include "schedule/minute_plan.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fake_clock.h"

namespace qom {
namespace {

using fakes::At;

TaskRow Row(int32_t flag, std::string id, std::string start, std::string end, std::string loops = "1",
            std::string path = "a.mp3") {
  TaskRow row;
  row.cells = {"", std::move(id), std::move(start), std::move(end), std::move(loops), std::move(path), "30"};
  row.stateImage = StateImageForFlag(flag);
  return row;
}

constexpr PlannedStep kAct = PlannedStep::kAct;
constexpr PlannedStep kNotToday = PlannedStep::kNotToday;
constexpr PlannedStep kSkip = PlannedStep::kSkip;

// Task "7" does not play on the minute's day.
bool NotTaskSeven(const qom::Task& task, const LocalTime&) { return task.id != "7"; }

TEST(PlanMinute, ListsTheEndsAndStartsOfTheMinuteAndTheLaterStartIsHeard) {
  const auto snapshot = MakeScheduleSnapshot({
      Row(1, "1", "7:00", "8:05"),               // ends
      Row(0, "2", "8:05", "8:05"),               // not enabled: skipped at both
      Row(1, "3", "8:05", "9:00", "0", "c.mp3"),  // starts
      Row(1, "7", "8:05", "9:00"),               // not today
      Row(1, "5", "8:06", "8:04"),               // another minute
      Row(2, "6", "08:5", "", "4", "f.mp3"),      // a flag of 2 rings: the later start, heard
      Row(1, "7", "8:05", "9:00"),               // not today, after the heard one
  });
  const MinutePlan plan = PlanMinute(*snapshot, At(2024, 3, 5, 8, 5), NotTaskSeven);
  EXPECT_EQ(plan.ends, (std::vector<PlannedRow>{{0, kAct}, {1, kSkip}}));
  EXPECT_EQ(plan.starts, (std::vector<PlannedRow>{{1, kSkip}, {2, kAct}, {3, kNotToday}, {5, kAct}, {6, kNotToday}}));
  ASSERT_TRUE(plan.heard);
  EXPECT_EQ(plan.heard->task, 5u);
  EXPECT_EQ(plan.heard->taskId, "6");
  EXPECT_EQ(plan.heard->loops, 4);
  EXPECT_EQ(plan.heard->musicPath, "f.mp3");
  EXPECT_FLOAT_EQ(plan.heard->volume, 0.3f);
}

TEST(PlanMinute, WithoutADayRuleEveryTaskThatRingsPlays) {
  const auto snapshot = MakeScheduleSnapshot({Row(1, "1", "8:05", ""), Row(1, "7", "8:05", "", "2", "b.mp3")});
  const MinutePlan plan = PlanMinute(*snapshot, At(2024, 3, 5, 8, 5), {});
  EXPECT_EQ(plan.starts, (std::vector<PlannedRow>{{0, kAct}, {1, kAct}}));
  ASSERT_TRUE(plan.heard);
  EXPECT_EQ(plan.heard->taskId, "7");
}

TEST(PlanMinute, TheDayRuleIsAskedOnlyAboutTasksThatRingAndStartThen) {
  const auto snapshot =
      MakeScheduleSnapshot({Row(1, "1", "0:00", "0:00"), Row(0, "2", "0:00", ""), Row(1, "3", "0:01", "")});
  std::vector<std::string> asked;
  const MinutePlan plan = PlanMinute(*snapshot, At(2025, 1, 1, 0, 0), [&](const qom::Task& task, const LocalTime& m) {
    asked.push_back(task.id + "@" + std::to_string(m.day) + " " + std::to_string(m.hour) + ":" + std::to_string(m.minute));
    return false;
  });
  EXPECT_EQ(asked, (std::vector<std::string>{"1@1 0:0"}));
  EXPECT_FALSE(plan.heard);
}

// The day rule of one day: the task's weekdays against the calendar's facts.
TEST(PlanMinute, ADayRuleForADayReadsEachTasksDays) {
  TaskRows rows = {Row(1, "1", "8:05", ""), Row(1, "2", "8:05", "")};
  rows[1].days.weekdays = 0b1111110;  // not on Mondays
  const auto snapshot = MakeScheduleSnapshot(rows);
  const CivilDate monday{2024, 3, 4};
  const MinutePlan plan =
      PlanMinute(*snapshot, At(2024, 3, 4, 8, 5), DayRuleFor(monday, CalendarIndex().Lookup(monday)));
  EXPECT_EQ(plan.starts, (std::vector<PlannedRow>{{0, kAct}, {1, kNotToday}}));
  EXPECT_EQ(plan.heard->taskId, "1");
}

TEST(PlanMinute, AnIndexNamingARowBeyondTheTasksIsPassedOver) {
  ScheduleSnapshot snapshot;
  snapshot.tasks = CompileTasks({Row(1, "1", "8:05", "8:05")});
  snapshot.starts = MinuteIndex(CompileTasks({Row(1, "1", "8:05", ""), Row(1, "2", "8:05", "")}), &Task::startMinute);
  snapshot.ends = MinuteIndex(CompileTasks({Row(1, "1", "", ""), Row(1, "2", "", "8:05")}), &Task::endMinute);
  const MinutePlan plan = PlanMinute(snapshot, At(2024, 3, 5, 8, 5), {});
  EXPECT_EQ(plan.starts, (std::vector<PlannedRow>{{0, kAct}}));
  EXPECT_TRUE(plan.ends.empty());
  EXPECT_EQ(plan.heard->taskId, "1");
}

// The boundary keeps the arm when the plan hears the same music: another
// volume or another row number does not matter, another task, loop count
// or stored path does.
TEST(SameHeardMusic, ComparesTheMusicAnArmOpens) {
  const HeardStart armed{2, "1", 3, "a.mp3", 0.5f};
  const struct {
    const char* what;
    std::optional<HeardStart> now;
    bool same;
  } cases[] = {
      {"the same", armed, true},
      {"another volume", HeardStart{2, "1", 3, "a.mp3", 0.9f}, true},
      {"moved to another row", HeardStart{0, "1", 3, "a.mp3", 0.5f}, true},
      {"another task", HeardStart{2, "2", 3, "a.mp3", 0.5f}, false},
      {"other loops", HeardStart{2, "1", 1, "a.mp3", 0.5f}, false},
      {"another path", HeardStart{2, "1", 3, "b.mp3", 0.5f}, false},
      {"nothing heard now", std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameHeardMusic(c.now, armed), c.same) << c.what;
    EXPECT_EQ(SameHeardMusic(armed, c.now), c.same) << c.what;
  }
  EXPECT_TRUE(SameHeardMusic(std::nullopt, std::nullopt));
}

}  // namespace
}  // namespace qom
