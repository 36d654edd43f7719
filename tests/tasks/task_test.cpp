// A row's texts compiled into the task everything that asks when it rings
// reads, and the two rules by which its flag counts as enabled.
#include "tasks/task.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/gbk_literals.h"

namespace qom {
namespace {

// Builds a row with its cells in table order: an empty first cell, id, start, end, loops, music
// path and volume. The flag goes in through StateImageForFlag, so each test takes the same way
// from flag to box image.
TaskRow Row(int32_t flag, std::string start, std::string end, std::string loops, std::string volume) {
  TaskRow row;
  row.cells = {"", "早操 1", std::move(start), std::move(end), std::move(loops), "D:\\铃声\\a.mp3", std::move(volume)};
  row.stateImage = StateImageForFlag(flag);
  row.days = TaskDays{0b0011111, true, Season{3, 1, 6, 30}};
  return row;
}

// Times compile to minutes since midnight, so "8:05" gives 8 * 60 + 5 = 485, and the volume is a
// percentage, so "40" gives 0.4. Texts that name no minute leave the time empty but do not stop
// the task from ringing, because only the flag decides that.
TEST(CompileTask, ReadsEachCellByTheRulesOfTheTable) {
  const struct {
    const char* what;
    TaskRow row;
    std::optional<int> start, end;
    int32_t loops;
    float volume;
    bool rings;
  } cases[] = {
      {"a plain task", Row(1, "8:05", "08:10", "3", "40"), 8 * 60 + 5, 8 * 60 + 10, 3, 0.4f, true},
      {"zero loops is endless", Row(1, "8:05", "8:10", "0", "100"), 8 * 60 + 5, 8 * 60 + 10, -1, 1.0f, true},
      {"loops read as a number", Row(1, "8:05", "8:10", " 2x", "7"), 8 * 60 + 5, 8 * 60 + 10, 2, 0.07f, true},
      {"times that name no minute", Row(1, "25:00", "8", "1", "50"), std::nullopt, std::nullopt, 1, 0.5f, true},
      {"a clear box", Row(0, "8:05", "", "1", "50"), 8 * 60 + 5, std::nullopt, 1, 0.5f, false},
      {"no box at all still rings", Row(-1, "8:05", "", "1", "50"), 8 * 60 + 5, std::nullopt, 1, 0.5f, true},
      {"a flag of 2 rings", Row(2, "8:05", "", "1", "50"), 8 * 60 + 5, std::nullopt, 1, 0.5f, true},
  };
  for (const auto& c : cases) {
    const Task task = CompileTask(c.row);
    EXPECT_EQ(task.id, "早操 1") << c.what;
    EXPECT_EQ(task.startMinute, c.start) << c.what;
    EXPECT_EQ(task.endMinute, c.end) << c.what;
    EXPECT_EQ(task.loops, c.loops) << c.what;
    EXPECT_FLOAT_EQ(task.volume, c.volume) << c.what;
    EXPECT_EQ(task.rings, c.rings) << c.what;
    // Called with the row alone, CompileTask has to take the days from the row itself.
    EXPECT_EQ(task.days, c.row.days) << c.what;
    EXPECT_EQ(task.musicPath, "D:\\铃声\\a.mp3") << c.what;
  }
}

// The minute check rings any flag but 0; the start-up count takes only 1.
TEST(EnabledFlag, TheMinuteCheckAndTheStartUpCountReadItEachByItsOwnRule) {
  const struct {
    int32_t flag;
    bool rings;
    bool counted;
  } cases[] = {{-1, true, false}, {0, false, false}, {1, true, true}, {2, true, false}, {14, true, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(FlagRings(c.flag), c.rings) << c.flag;
    EXPECT_EQ(FlagCountsAsEnabled(c.flag), c.counted) << c.flag;
  }
}

// The list holds one entry for two rows. Row 0 takes that entry over its own days, while row 1,
// past the list's end, gets kTaskDaysOfOldRows and not the days it carries. Only the call without
// a list uses the row's own days.
TEST(CompileTasks, TakesTheDaysFromTheListAndRowsBeyondItPlayEveryDay) {
  const TaskRows rows = {Row(1, "8:00", "", "1", "50"), Row(1, "9:00", "", "1", "50")};
  const TaskDays never{0, false, std::nullopt};
  const Tasks tasks = CompileTasks(rows, {never});
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].days, never);
  EXPECT_EQ(tasks[1].days, kTaskDaysOfOldRows);
  EXPECT_EQ(tasks[1].startMinute, 9 * 60);
  EXPECT_EQ(CompileTasks(rows)[0].days, rows[0].days);
}

}  // namespace
}  // namespace qom
