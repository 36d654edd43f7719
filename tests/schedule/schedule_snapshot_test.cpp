// The index of due minutes against the matcher the minute check always
// used: for every minute of the day it names exactly the rows whose time
// text matches, in table order.
#include "schedule/schedule_snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/gbk_literals.h"
#include "tasks/time_text.h"
#include "tasks/task_table.h"

namespace qom {
namespace {

TaskRow Timed(std::string start, std::string end) {
  TaskRow row;
  row.Cell(Column::StartTime) = std::move(start);
  row.Cell(Column::EndTime) = std::move(end);
  return row;
}

std::vector<uint32_t> Listed(std::span<const uint32_t> rows) { return {rows.begin(), rows.end()}; }

// The rows of column whose text matches hour:minute, by testing every row.
std::vector<uint32_t> FullScan(const TaskRows& rows, Column column, int hour, int minute) {
  std::vector<uint32_t> due;
  for (size_t r = 0; r < rows.size(); ++r) {
    if (TimeTextMatches(rows[r].Cell(column), hour, minute)) due.push_back(static_cast<uint32_t>(r));
  }
  return due;
}

// Every minute a clock shows, both columns, the index against the scan.
void ExpectIndexEqualsFullScan(const TaskRows& rows) {
  const auto snapshot = MakeScheduleSnapshot(rows);
  for (int hour = 0; hour < 24; ++hour) {
    for (int minute = 0; minute < 60; ++minute) {
      ASSERT_EQ(Listed(snapshot->starts.RowsAt(hour, minute)), FullScan(rows, Column::StartTime, hour, minute))
          << "starts at " << hour << ":" << minute;
      ASSERT_EQ(Listed(snapshot->ends.RowsAt(hour, minute)), FullScan(rows, Column::EndTime, hour, minute))
          << "ends at " << hour << ":" << minute;
    }
  }
}

// Texts a hand-edited task file or an old version may hold.
const std::vector<std::string> kOddTimeTexts = {
    "8:00",  "08:00:xx", " 8:0",     "8:00:00:00", "8",        "",          ":",       "8:",
    ":5",    "24:00",    "23:60",    "-1:30",      "-0:-0",    "+8:+05",    "8:5x",    "x:5",
    "0:0",   "00:00",    "23:59",    "\t7:\n59",   "8::5",     "2147483648:0", "8:99999999999",
    "０８:０５", "8：05",     "时:分",      "12:30 ",     "12 :30",   "0x8:0",     "1e1:0",   "007:007",
};

TEST(MinuteIndex, OddTimeTextsIndexExactlyAsTheyMatch) {
  TaskRows rows;
  // Each text as a start and, shifted by one, as an end, so both columns
  // see every text beside different neighbours.
  for (size_t i = 0; i < kOddTimeTexts.size(); ++i) {
    rows.push_back(Timed(kOddTimeTexts[i], kOddTimeTexts[(i + 1) % kOddTimeTexts.size()]));
  }
  ExpectIndexEqualsFullScan(rows);
  // Rows the index must hold, so the comparison is not one of two empties.
  const auto snapshot = MakeScheduleSnapshot(rows);
  auto startsAt = [&](int hour, int minute, uint32_t row) {
    const std::vector<uint32_t> due = Listed(snapshot->starts.RowsAt(hour, minute));
    return std::find(due.begin(), due.end(), row) != due.end();
  };
  for (uint32_t row : {0u, 1u, 2u, 3u}) EXPECT_TRUE(startsAt(8, 0, row)) << kOddTimeTexts[row];
  for (uint32_t row : {13u, 23u}) EXPECT_TRUE(startsAt(8, 5, row)) << kOddTimeTexts[row];
  EXPECT_TRUE(startsAt(7, 59, 19));
  EXPECT_TRUE(startsAt(7, 7, 30));
}

TEST(MinuteIndex, AMinuteNoClockShowsHasNoRows) {
  const auto snapshot = MakeScheduleSnapshot({Timed("24:00", "8:60"), Timed("-1:0", "8:-1")});
  for (const auto& [hour, minute] : std::vector<std::pair<int, int>>{{24, 0}, {8, 60}, {-1, 0}, {8, -1}}) {
    EXPECT_TRUE(snapshot->starts.RowsAt(hour, minute).empty()) << hour << ":" << minute;
    EXPECT_TRUE(snapshot->ends.RowsAt(hour, minute).empty()) << hour << ":" << minute;
  }
}

// A task played overnight ends in a minute before the one it starts in.
TEST(MinuteIndex, AnOvernightTaskEndsTheNextMorning) {
  const auto snapshot = MakeScheduleSnapshot({Timed("7:00", "7:10"), Timed("23:50", "0:10")});
  EXPECT_EQ(Listed(snapshot->starts.RowsAt(23, 50)), (std::vector<uint32_t>{1}));
  EXPECT_EQ(Listed(snapshot->ends.RowsAt(0, 10)), (std::vector<uint32_t>{1}));
  EXPECT_TRUE(snapshot->ends.RowsAt(23, 50).empty());
  EXPECT_TRUE(snapshot->starts.RowsAt(0, 10).empty());
}

// The later row's music is the one heard: many rows of one minute come in
// table order, whatever lies between them and however they are written.
TEST(MinuteIndex, ManyRowsInOneMinuteKeepTableOrder) {
  TaskRows rows;
  std::vector<uint32_t> atEight;
  for (uint32_t r = 0; r < 300; ++r) {
    const bool due = r % 3 != 1;
    const std::string sameMinute = r % 2 ? "08:00" : "8:0";
    rows.push_back(Timed(due ? sameMinute : "9:" + std::to_string(r % 60), "23:59"));
    if (due) atEight.push_back(r);
  }
  const auto snapshot = MakeScheduleSnapshot(rows);
  EXPECT_EQ(Listed(snapshot->starts.RowsAt(8, 0)), atEight);
  EXPECT_EQ(snapshot->ends.RowsAt(23, 59).size(), rows.size());
}

// Each change to the table, built anew, moves the task in the index.
TEST(MinuteIndex, ASnapshotRebuiltAfterEditsFollowsTheTable) {
  TaskTable table;
  for (const char* start : {"8:00", "8:00", "9:00"}) {
    const int32_t row = table.InsertRow();
    table.SetCellText(row, Column::StartTime, start);
  }
  const auto before = MakeScheduleSnapshot(*table.SharedRows());
  table.SetCellText(0, Column::StartTime, "10:15");  // edited
  table.DeleteRow(1);                                // the other 8:00 goes; 9:00 moves up
  const int32_t added = table.InsertRow();
  table.SetCellText(added, Column::StartTime, "8:00");
  const auto after = MakeScheduleSnapshot(*table.SharedRows());

  EXPECT_EQ(Listed(before->starts.RowsAt(8, 0)), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(Listed(after->starts.RowsAt(8, 0)), (std::vector<uint32_t>{2}));
  EXPECT_EQ(Listed(after->starts.RowsAt(9, 0)), (std::vector<uint32_t>{1}));
  EXPECT_EQ(Listed(after->starts.RowsAt(10, 15)), (std::vector<uint32_t>{0}));
  // The earlier snapshot is untouched by the edits: the scheduler may still hold it.
  EXPECT_EQ(Listed(before->starts.RowsAt(9, 0)), (std::vector<uint32_t>{2}));
  EXPECT_EQ(before->tasks.size(), 3u);
}

// A large table of texts written every way, the index against the scan.
TEST(MinuteIndex, ADueMinuteLookupEqualsAFullScanOverARandomTable) {
  std::mt19937 random(20240305);
  auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
  auto number = [&](int below) {
    const int value = pick(below);
    switch (pick(5)) {
      case 0: return (value < 10 ? "0" : "") + std::to_string(value);
      case 1: return " " + std::to_string(value);
      case 2: return std::to_string(value) + "x";
      case 3: return std::string(pick(2) ? "+" : "-") + std::to_string(value);
      default: return std::to_string(value);
    }
  };
  auto timeText = [&]() -> std::string {
    if (pick(20) == 0) return kOddTimeTexts[static_cast<size_t>(pick(static_cast<int>(kOddTimeTexts.size())))];
    std::string text = number(26) + ":" + number(62);
    if (pick(10) == 0) text += ":" + number(60);
    return text;
  };
  TaskRows rows;
  for (int i = 0; i < 5000; ++i) rows.push_back(Timed(timeText(), timeText()));
  ExpectIndexEqualsFullScan(rows);
}

TEST(ScheduleSnapshotSlot, HandsOutTheLatestSnapshotAndNeverNone) {
  ScheduleSnapshotSlot slot;
  ASSERT_NE(slot.Current(), nullptr);
  EXPECT_TRUE(slot.Current()->tasks.empty());
  const auto first = MakeScheduleSnapshot({Timed("8:00", "")});
  slot.Publish(first);
  const auto held = slot.Current();
  slot.Publish(MakeScheduleSnapshot({Timed("9:00", ""), Timed("9:00", "")}));
  slot.Publish(nullptr);  // ignored
  EXPECT_EQ(held, first);  // still whole in the hand of its reader
  EXPECT_EQ(slot.Current()->starts.RowsAt(9, 0).size(), 2u);
}

// The table's changes are built on the slot's thread; a reader always gets
// the snapshot of the newest rows or of a later Publish, whatever the
// thread has done so far, and a build never takes the place of a newer one.
TEST(ScheduleSnapshotSlot, ReadersGetTheNewestRowsBuiltOnTheSlotsThread) {
  ScheduleSnapshotSlot slot;
  std::mutex mutex;
  std::vector<std::thread::id> builtOn;
  slot.SetBuiltListener([&] {
    std::lock_guard lock(mutex);
    builtOn.push_back(std::this_thread::get_id());
  });
  const struct {
    const char* what;
    std::function<void()> change;
    int rowsAtNine;
  } cases[] = {
      {"rows", [&] { slot.BuildFrom(std::make_shared<const TaskRows>(TaskRows{Timed("9:00", "")})); }, 1},
      {"rows, then newer rows",
       [&] {
         slot.BuildFrom(std::make_shared<const TaskRows>(TaskRows{Timed("9:00", "")}));
         slot.BuildFrom(std::make_shared<const TaskRows>(TaskRows{Timed("9:00", ""), Timed("9:00", ""), Timed("9:00", "")}));
       },
       3},
      {"rows, then a snapshot published",
       [&] {
         slot.BuildFrom(std::make_shared<const TaskRows>(TaskRows{Timed("9:00", "")}));
         slot.Publish(MakeScheduleSnapshot({Timed("9:00", ""), Timed("9:00", "")}));
       },
       2},
      {"a snapshot published, then rows",
       [&] {
         slot.Publish(MakeScheduleSnapshot({Timed("9:00", ""), Timed("9:00", "")}));
         slot.BuildFrom(std::make_shared<const TaskRows>(TaskRows{Timed("8:00", "")}));
       },
       0},
  };
  for (const auto& c : cases) {
    c.change();
    EXPECT_EQ(slot.Current()->starts.RowsAt(9, 0).size(), static_cast<size_t>(c.rowsAtNine)) << c.what;
    EXPECT_FALSE(slot.Building()) << c.what;
  }
  slot.Stop();
  std::lock_guard lock(mutex);
  ASSERT_FALSE(builtOn.empty());
  for (const std::thread::id& id : builtOn) EXPECT_NE(id, std::this_thread::get_id()) << "built on the slot's thread";
}

TEST(ScheduleSnapshotSlot, AfterItsStopRowsAreBuiltOnTheCallersThread) {
  ScheduleSnapshotSlot slot;
  slot.Stop();
  slot.BuildFrom(std::make_shared<const TaskRows>(TaskRows{Timed("7:00", ""), Timed("7:00", "")}));
  EXPECT_FALSE(slot.Building());
  EXPECT_EQ(slot.Current()->starts.RowsAt(7, 0).size(), 2u);
}

}  // namespace
}  // namespace qom
