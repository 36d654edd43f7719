#include "tasks/task_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/call_journal.h"

namespace qom {
namespace {

using fakes::Call;
using fakes::CallJournal;

// Builds rows with the given IDs through the table's own operations.
void AddTasks(TaskTable& table, std::initializer_list<const char*> ids) {
  for (const char* id : ids) {
    const int32_t row = table.InsertRow();
    table.SetCellText(row, Column::TaskId, id);
  }
}

TEST(TaskTable, EmptyTable) {
  TaskTable table;
  EXPECT_EQ(table.RowCount(), 0);
  EXPECT_EQ(table.NextTaskId(), 1);
  EXPECT_EQ(table.FindTaskRow("1"), -1);
  EXPECT_EQ(table.SelectedRow(), -1);
  EXPECT_EQ(table.CellText(-1, 1), "");
  EXPECT_EQ(table.CellText(0, 0), "");
}

TEST(TaskTable, NewRowsAreEmptyAndNotEnabled) {
  TaskTable table;
  EXPECT_EQ(table.InsertRow(), 0);
  EXPECT_EQ(table.InsertRow(), 1);
  for (int column = 0; column < kColumnCount; ++column) EXPECT_EQ(table.CellText(1, column), "");
  EXPECT_EQ(table.EnabledFlag(1), 0);
  EXPECT_EQ(table.Row(1).value, 0);
}

TEST(TaskTable, CellsOutsideTheTableAreEmptyAndLeftAlone) {
  TaskTable table;
  AddTasks(table, {"1"});
  table.SetCellText(5, 1, "x");
  table.SetCellText(0, 7, "x");
  table.SetCellText(0, -1, "x");
  EXPECT_EQ(table.CellText(0, 7), "");
  EXPECT_EQ(table.CellText(1, 1), "");
  EXPECT_EQ(table.RowCount(), 1);
  table.DeleteRow(3);
  table.DeleteRow(-1);
  EXPECT_EQ(table.RowCount(), 1);
}

TEST(TaskTable, NextIdFollowsTheLastRowNotTheLargest) {
  TaskTable table;
  AddTasks(table, {"1", "2", "3"});
  EXPECT_EQ(table.NextTaskId(), 4);
  table.DeleteRow(2);  // ID 3, the last row
  EXPECT_EQ(table.NextTaskId(), 3);

  TaskTable other;
  AddTasks(other, {"1", "2", "3"});
  other.DeleteRow(1);  // ID 2
  EXPECT_EQ(other.NextTaskId(), 4);

  TaskTable mixed;
  AddTasks(mixed, {"9", "7"});
  EXPECT_EQ(mixed.NextTaskId(), 8);

  TaskTable text;
  AddTasks(text, {"5", "abc"});
  EXPECT_EQ(text.NextTaskId(), 1);
}

TEST(TaskTable, FindMatchesTheIdTextByteForByte) {
  TaskTable table;
  AddTasks(table, {"07", "7", "7"});
  EXPECT_EQ(table.FindTaskRow("7"), 1);  // the first of the duplicates
  EXPECT_EQ(table.FindTaskRow("07"), 0);
  EXPECT_EQ(table.FindTaskRow("007"), -1);
  EXPECT_EQ(table.FindTaskRow(""), -1);
  EXPECT_EQ(table.FindTaskRow(" 7"), -1);
}

struct FlagCase {
  int32_t set;
  int32_t readBack;
  int32_t stateImage;
};

TEST(TaskTable, EnabledFlagIsTheStateImageMinusOneInFourBits) {
  const FlagCase cases[] = {
      {1, 1, 2},   {0, 0, 1},   {-1, -1, 0}, {-2, -1, 0}, {-100, -1, 0},
      {2, 2, 3},   {14, 14, 15}, {15, -1, 0}, {16, 0, 1},  {17, 1, 2},
      {INT32_MAX, -1, 0},  // INT32_MAX + 1 wraps in four bits to 0
  };
  for (const FlagCase& c : cases) {
    TaskTable table;
    AddTasks(table, {"1"});
    table.SetEnabledFlag(0, c.set);
    EXPECT_EQ(table.EnabledFlag(0), c.readBack) << "set " << c.set;
    EXPECT_EQ(table.Row(0).stateImage, c.stateImage) << "set " << c.set;
  }
}

TEST(TaskTable, DeletingMovesLaterRowsAndTheirFlagsUp) {
  TaskTable table;
  AddTasks(table, {"1", "2", "3", "4", "5"});
  table.SetEnabledFlag(3, 1);
  table.SetEnabledFlag(4, -1);
  table.DeleteRow(2);
  ASSERT_EQ(table.RowCount(), 4);
  EXPECT_EQ(table.CellText(2, Column::TaskId), "4");
  EXPECT_EQ(table.EnabledFlag(2), 1);
  EXPECT_EQ(table.CellText(3, Column::TaskId), "5");
  EXPECT_EQ(table.EnabledFlag(3), -1);
}

// Each row's days travel with it: an insert or delete leaves every other
// row its own days, and a row that does not exist changes nothing.
TEST(TaskTable, InsertAndDeleteKeepTheOtherRowsDays) {
  const TaskDays a{0x01, false, std::nullopt}, b{0x02, true, std::nullopt}, c{0x04, false, Season{5, 1, 9, 30}};
  TaskTable table;
  for (const TaskDays& days : {a, b}) table.SetDays(table.InsertRow(), days);
  table.SetDays(table.InsertRow(), c);
  EXPECT_EQ((std::vector<TaskDays>{table.Days(0), table.Days(1), table.Days(2)}), (std::vector<TaskDays>{a, b, c}));
  table.DeleteRow(0);
  ASSERT_EQ(table.RowCount(), 2);
  EXPECT_EQ((std::vector<TaskDays>{table.Days(0), table.Days(1)}), (std::vector<TaskDays>{b, c}));
  table.DeleteRow(2);
  table.DeleteRow(-1);
  ASSERT_EQ(table.RowCount(), 2);
  EXPECT_EQ((std::vector<TaskDays>{table.Days(0), table.Days(1)}), (std::vector<TaskDays>{b, c}));
  table.SetDays(table.InsertRow(), a);
  EXPECT_EQ((std::vector<TaskDays>{table.Days(0), table.Days(1), table.Days(2)}), (std::vector<TaskDays>{b, c, a}));
}

TEST(TaskTable, SelectionFollowsDeletion) {
  TaskTable table;
  AddTasks(table, {"1", "2", "3"});
  table.SetSelectedRow(2);
  table.DeleteRow(0);
  EXPECT_EQ(table.SelectedRow(), 1);
  table.DeleteRow(1);
  EXPECT_EQ(table.SelectedRow(), -1);
  table.SetSelectedRow(9);
  EXPECT_EQ(table.SelectedRow(), -1);
}

// The view follows the commits: each holds the changes made since the one
// before, in order; a change to nothing is none.
TEST(TaskTable, TellsItsCommitsEveryChangeForTheViewButNotAboutNoChange) {
  using Kind = TableChange::Kind;
  TaskTable table;
  std::vector<TableChanges> commits;
  table.SetCommitListener([&](const TableChanges& changes) { commits.push_back(changes); });
  table.InsertRow();
  table.SetCellText(0, 2, "8:0");
  table.SetEnabledFlag(0, 1);
  table.SetCellText(4, 2, "x");
  table.DeleteRow(4);
  table.DeleteRow(0);
  table.ReplaceAll(TaskRows(3));
  {
    const TaskTable::Batch batch(table);
    table.SetDays(1, kTaskDaysOfNewTask);
    table.SetZones(2, TaskZones{1});
    table.InsertRow();
  }
  table.SetStateImageFromView(0, 2);
  EXPECT_EQ(commits, (std::vector<TableChanges>{{{Kind::RowInserted, 0}},
                                                {{Kind::CellChanged, 0, 2}},
                                                {{Kind::FlagChanged, 0}},
                                                {{Kind::RowDeleted, 0}},
                                                {{Kind::RowsReplaced}},
                                                {{Kind::CellChanged, 1, kDaysColumnIndex},
                                                 {Kind::CellChanged, 2, kDaysColumnIndex},
                                                 {Kind::RowInserted, 3}},
                                                {}}));
  EXPECT_EQ(table.RowCount(), 4);
}

TEST(TaskTable, SnapshotsStayConsistentWhileTheTableChanges) {
  TaskTable table;
  std::atomic<bool> done{false};
  std::thread reader([&] {
    while (!done) {
      const TaskRows rows = *table.SharedRows();
      for (const TaskRow& row : rows) {
        // Every row is written whole: its two cells always agree.
        ASSERT_EQ(row.Cell(Column::TaskId), row.Cell(Column::StartTime));
      }
    }
  });
  for (int i = 0; i < 2000; ++i) {
    TaskRow row;
    row.Cell(Column::TaskId) = row.Cell(Column::StartTime) = std::to_string(i);
    TaskRows rows(static_cast<size_t>(i % 7), row);
    table.ReplaceAll(std::move(rows));
  }
  done = true;
  reader.join();
}

// Rows handed out without a copy are what the table held then, whatever
// changes after: each kind of change works on the table's own copy.
TEST(TaskTable, SharedRowsNeverChangeAfterTheyAreHandedOut) {
  TaskTable table;
  AddTasks(table, {"1", "2", "3"});
  struct Step {
    const char* name;
    std::function<void()> run;
  };
  const std::vector<Step> steps = {
      {"cell", [&] { table.SetCellText(0, Column::StartTime, "8:00"); }},
      {"flag", [&] { table.SetEnabledFlag(1, 1); }},
      {"tick in the view", [&] { table.SetStateImageFromView(2, 2); }},
      {"days", [&] { table.SetDays(0, kTaskDaysOfNewTask); }},
      {"insert", [&] { table.InsertRow(); }},
      {"delete", [&] { table.DeleteRow(0); }},
      {"replace", [&] { table.ReplaceAll(TaskRows(1)); }},
  };
  for (const Step& step : steps) {
    const std::shared_ptr<const TaskRows> before = table.SharedRows();
    const TaskRows copy = *before;
    step.run();
    const TaskRows after = *table.SharedRows();
    EXPECT_EQ(before->size(), copy.size()) << step.name;
    for (size_t r = 0; r < copy.size() && r < before->size(); ++r) {
      EXPECT_EQ((*before)[r].cells, copy[r].cells) << step.name << " row " << r;
      EXPECT_EQ((*before)[r].stateImage, copy[r].stateImage) << step.name << " row " << r;
      EXPECT_EQ((*before)[r].days, copy[r].days) << step.name << " row " << r;
    }
    const bool changed = after.size() != copy.size() || [&] {
      for (size_t r = 0; r < copy.size(); ++r) {
        if (after[r].cells != copy[r].cells || after[r].stateImage != copy[r].stateImage ||
            after[r].days != copy[r].days) {
          return true;
        }
      }
      return false;
    }();
    EXPECT_TRUE(changed) << step.name << ": the table itself changed";
  }
  // Two changes after one hand-out: the second needs no copy of its own,
  // and both are in the table.
  const std::shared_ptr<const TaskRows> shared = table.SharedRows();
  table.SetCellText(0, Column::TaskId, "7");
  table.SetCellText(0, Column::StartTime, "9:00");
  EXPECT_EQ(table.CellText(0, Column::TaskId), "7");
  EXPECT_EQ(table.CellText(0, Column::StartTime), "9:00");
  EXPECT_EQ((*shared)[0].Cell(Column::TaskId), "");
}

// Rows handed out and let go again are changed where they lie: no copy of
// a large table at a change while no other thread reads it, yet the rows
// come out as a new block, so a memory of the old one sees the change.
TEST(TaskTable, RowsNoOneHoldsChangeWithoutACopyAndAreHandedOutAnew) {
  TaskTable table;
  AddTasks(table, {"1", "2", "3"});
  std::weak_ptr<const TaskRows> letGo;
  const TaskRow* block = nullptr;
  {
    const std::shared_ptr<const TaskRows> rows = table.SharedRows();
    letGo = rows;
    block = rows->data();
  }
  table.SetCellText(1, Column::StartTime, "8:00");
  EXPECT_EQ(table.SharedRows()->data(), block) << "no copy";
  EXPECT_TRUE(letGo.expired()) << "handed out anew";

  const std::shared_ptr<const TaskRows> held = table.SharedRows();
  table.SetCellText(1, Column::StartTime, "9:00");
  EXPECT_NE(table.SharedRows()->data(), held->data()) << "held rows are copied";
  EXPECT_EQ((*held)[1].Cell(Column::StartTime), "8:00");
  EXPECT_EQ(table.CellText(1, Column::StartTime), "9:00");
}

// The scheduler's copy is rebuilt from this: every change of a cell, a flag
// or the rows is heard, the user's tick in the view included; a change to
// nothing (a row that does not exist) and the selection are not.
TEST(TaskTable, TellsItsChangeListenerAboutEveryChangeOfTheRows) {
  TaskTable table;
  int heard = 0;
  table.SetChangeListener([&] { ++heard; });
  struct Step {
    const char* name;
    std::function<void()> run;
    int changes;
  };
  const std::vector<Step> steps = {
      {"insert", [&] { table.InsertRow(); }, 1},
      {"cell", [&] { table.SetCellText(0, Column::StartTime, "8:00"); }, 1},
      {"flag", [&] { table.SetEnabledFlag(0, 1); }, 1},
      {"days", [&] { table.SetDays(0, kTaskDaysOfNewTask); }, 1},
      {"days of no row", [&] { table.SetDays(5, kTaskDaysOfNewTask); }, 0},
      {"tick in the view", [&] { table.SetStateImageFromView(0, 1); }, 1},
      {"select", [&] { table.SetSelectedRow(0); }, 0},
      {"cell of no row", [&] { table.SetCellText(5, Column::StartTime, "9:00"); }, 0},
      {"tick of no row", [&] { table.SetStateImageFromView(5, 2); }, 0},
      {"delete of no row", [&] { table.DeleteRow(5); }, 0},
      {"delete", [&] { table.DeleteRow(0); }, 1},
      {"replace", [&] { table.ReplaceAll(TaskRows(2)); }, 1},
  };
  for (const Step& step : steps) {
    heard = 0;
    step.run();
    EXPECT_EQ(heard, step.changes) << step.name;
  }
}

}  // namespace
}  // namespace qom
