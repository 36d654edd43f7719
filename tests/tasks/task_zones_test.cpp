/*
 * Checks how the zones a task rings in are read from text, written back, and kept under each row's
 * index in the file that also holds the task days. Zone 0 is this PC and 1 to 64 are network
 * zones; an empty list means the same as 0 alone. The first tests cover the text and its meaning,
 * the next ones reading and updating a file's text, and the last runs a table through several
 * saves on an in-memory disk.
 */
#include "tasks/task_zones.h"

#include <gtest/gtest.h>

#include "common/gbk_literals.h"
#include "support/memory_file_system.h"
#include "tasks/table_save.h"
#include "tasks/task_days.h"
#include "tasks/task_table.h"
#include "tasks/zone_texts.h"

namespace qom {
namespace {

using namespace fakes;

TEST(TaskZonesText, TheWrittenOutSectionIsItsText) { EXPECT_EQ(kTaskZonesSection, "播放区域"); }

// A list reads back sorted and without duplicates, so "3,1, 1 ,64" gives 1, 3, 64. One bad item,
// an empty one included, rejects the whole text. Full-width blanks are skipped, but full-width
// digits are not numbers here.
TEST(TaskZonesText, ReadsListsOfZoneNumbers) {
  struct Case {
    std::string text;
    std::optional<TaskZones> zones;
  } cases[] = {
      {"0", TaskZones{0}},
      {"0,1,3", TaskZones{0, 1, 3}},
      {"3,1, 1 ,64", TaskZones{1, 3, 64}},
      {"　2　,\t5", TaskZones{2, 5}},  // full-width blank and tab
      {"7", TaskZones{7}},
      {"", std::nullopt},
      {",", std::nullopt},
      {"1,", std::nullopt},
      {",1", std::nullopt},
      {"1,,2", std::nullopt},
      {"65", std::nullopt},
      {"1000", std::nullopt},
      {"-1", std::nullopt},
      {"1;2", std::nullopt},
      {"1 2", std::nullopt},
      {"本机", std::nullopt},
      {"０", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTaskZones(c.text), c.zones) << c.text;
}

TEST(TaskZonesText, WhereAListRings) {
  struct Case {
    TaskZones zones;
    bool thisPc;
    std::vector<int> network;
    std::string text;
  } cases[] = {
      {{}, true, {}, "0"},
      {{0}, true, {}, "0"},
      {{0, 2}, true, {2}, "0,2"},
      {{1, 64}, false, {1, 64}, "1,64"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RingsOnThisPc(c.zones), c.thisPc) << c.text;
    EXPECT_EQ(NetworkZones(c.zones), c.network) << c.text;
    EXPECT_EQ(TaskZonesText(c.zones), c.text);
    // An empty list is written as "0", so it comes back as {0} and not as empty; other lists
    // survive the round trip unchanged.
    EXPECT_EQ(ParseTaskZones(TaskZonesText(c.zones)), c.zones.empty() ? TaskZones{0} : c.zones);
  }
  // SameZones compares where the lists ring, not their elements, which is why an empty list equals
  // {0}.
  EXPECT_TRUE(SameZones({}, {0}));
  EXPECT_FALSE(SameZones({}, {0, 1}));
}

// Rows without a key, or with a text that names no zones, ring on this PC.
TEST(TaskZonesFile, ReadsEachRowsKey) {
  // Row 1 has no key and row 3 an unreadable text, so both stay empty, and the plain 0 of row 4 is
  // also returned as an empty list. Key 9 lies beyond the five rows, and "00" is not taken for row
  // 0.
  const std::string file =
      "[播放日期]\r\n0=一二三四五\r\n[播放区域]\r\n0=0,1\r\n2=2\r\n3=坏\r\n4=0\r\n9=5\r\n00=4\r\n";
  const TaskZonesList zones = ReadTaskZones(file, 5);
  EXPECT_EQ(zones, (TaskZonesList{{0, 1}, {}, {2}, {}, {}}));
  EXPECT_EQ(ReadTaskZones("", 2), TaskZonesList(2));
}

// A key is rewritten only when its meaning differs from the list: "1, 0" already means {0,1} and
// keeps its blank and order. An unreadable text already counts as this PC only, so it stays for
// such a row. Reset turns a leftover key into 0 and does not delete it, so "1=3" becomes "1=0".
TEST(TaskZonesFile, UpdateWritesOnlyWhatChangedAndResetsRowsPastTheEnd) {
  struct Case {
    const char* what;
    std::string before;
    TaskZonesList list;
    PastEndZones pastEnd;
    std::string after;
  } cases[] = {
      {"this PC only adds nothing", "[播放日期]\r\n0=一\r\n", {{}, {0}}, PastEndZones::Reset, "[播放日期]\r\n0=一\r\n"},
      {"a zone adds the section", "", {{}, {0, 2}}, PastEndZones::Reset, "[播放区域]\r\n1=0,2\r\n"},
      {"a same meaning stays", "[播放区域]\r\n0=1, 0\r\n", {{0, 1}}, PastEndZones::Reset, "[播放区域]\r\n0=1, 0\r\n"},
      {"a bad text of a PC-only row stays", "[播放区域]\r\n0=坏\r\n", {{}}, PastEndZones::Reset,
       "[播放区域]\r\n0=坏\r\n"},
      {"past the end reset", "[播放区域]\r\n0=1\r\n1=3\r\n", {{1}}, PastEndZones::Reset,
       "[播放区域]\r\n0=1\r\n1=0\r\n"},
      {"past the end kept", "[播放区域]\r\n0=1\r\n1=3\r\n", {{1}}, PastEndZones::Keep,
       "[播放区域]\r\n0=1\r\n1=3\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(UpdateTaskZones(c.before, c.list, c.pastEnd), c.after) << c.what;
}

TaskRow Row(const std::string& id, TaskZones zones) {
  TaskRow row;
  row.Cell(Column::TaskId) = id;
  row.Cell(Column::StartTime) = "08:00:00";
  row.zones = std::move(zones);
  return row;
}

// The zones go with their rows: a deleted row's key goes to the row that
// moves up into its place, and a new row's key is written under its index;
// the task file and the flags never hold a zone.
TEST(TaskZonesFile, KeptInStepWithTheTableThroughItsSaves) {
  const DataPaths paths = DataPaths::For("C:\\铃");
  MemoryFileSystem disk{paths.dataFolder};
  TaskTable table;
  table.ReplaceAll({Row("1", {0, 1}), Row("2", {2}), Row("3", {})});
  ASSERT_TRUE(SaveTableFiles(disk, paths, (*table.SharedRows()), {}).empty());
  EXPECT_EQ(ReadTaskZones(disk.files[paths.taskDaysFile], 3), (TaskZonesList{{0, 1}, {2}, {}}));

  // Row "3" moves up to index 1, so key 1 must no longer read as {2}. Reading three rows although
  // two remain also checks that nothing is left at the old last index.
  table.DeleteRow(1);
  ASSERT_TRUE(SaveTableFiles(disk, paths, (*table.SharedRows()), {}).empty());
  EXPECT_EQ(ReadTaskZones(disk.files[paths.taskDaysFile], 3), (TaskZonesList{{0, 1}, {}, {}}));

  // The shared rows are copied, changed at the index InsertRow returned, and handed back through
  // ReplaceAll, so the next save sees the new zones.
  const int32_t added = table.InsertRow();
  TaskRows rows = (*table.SharedRows());
  rows[static_cast<size_t>(added)].zones = {3, 4};
  table.ReplaceAll(rows);
  ASSERT_TRUE(SaveTableFiles(disk, paths, (*table.SharedRows()), {}).empty());
  EXPECT_EQ(ReadTaskZones(disk.files[paths.taskDaysFile], 3), (TaskZonesList{{0, 1}, {}, {3, 4}}));

  // The same rows without zones write the same task file and flags.
  TaskRows plain = (*table.SharedRows());
  for (TaskRow& row : plain) row.zones.clear();
  // A second, empty disk makes the comparison fair: its files come only from the rows without
  // zones.
  MemoryFileSystem other{paths.dataFolder};
  ASSERT_TRUE(SaveTableFiles(other, paths, plain, {}).empty());
  EXPECT_EQ(other.files[paths.taskFile], disk.files[paths.taskFile]);
  EXPECT_EQ(other.files[paths.flagFile], disk.files[paths.flagFile]);
  // And the days of the file read as they were written.
  EXPECT_EQ(ReadTaskDays(disk.files[paths.taskDaysFile], 3), DaysOfRows((*table.SharedRows())));
}

}  // namespace
}  // namespace qom
