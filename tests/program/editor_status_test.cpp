/*
 * Checks the editor's status texts, the test for a file in the sound library, and the search for
 * another enabled task that starts in the same minute as a saved one. The plain functions run
 * through tables of cases. The search goes through SameMinuteTest, whose Add fills the task table
 * and a parallel list of days, and whose Found searches both the compiled tasks and the rows and
 * expects one answer. The last test follows that answer into the message box, read back from the
 * shared journal.
 */
#include "program/editor_status.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/civil_date.h"
#include "common/gbk_literals.h"
#include "fakes/command_world.h"
#include "tasks/music_path.h"

namespace qom {
namespace {

using namespace fakes;

TEST(EditorStatus, TheMusicLabelShowsTheFileNameOrThatNoneIsChosen) {
  EXPECT_EQ(MusicLabelText(""), "未选择音乐");
  EXPECT_EQ(MusicLabelText("C:\\qom\\QOMdata\\sound\\20180509153000上课铃.mp3"), "20180509153000上课铃.mp3");
  EXPECT_EQ(MusicLabelText("ring.mp3"), "ring.mp3");
  // A path that ends in a backslash leaves no file name, so it reads like an empty one.
  EXPECT_EQ(MusicLabelText("C:\\folder\\"), "未选择音乐");
  // The second byte of 乗 (0x81 0x5C) is a backslash and does not split.
  EXPECT_EQ(MusicLabelText("C:\\a\\乗.mp3"), "乗.mp3");
}

TEST(EditorStatus, TheModeSaysNewUntilTheIdNamesATask) {
  CommandWorld world;
  world.AddRowWithId("3");
  EXPECT_EQ(EditorModeText(world.table, "3"), "修改任务：3");
  EXPECT_EQ(EditorModeText(world.table, "4"), "新建任务");
  EXPECT_EQ(EditorModeText(world.table, ""), "新建任务");
}

// The file's folder must be the library itself. "sounds" would pass a bare prefix comparison,
// "sub" lies one level too deep, and the library path with nothing after its backslash names no
// file.
TEST(EditorStatus, AFileRightInTheLibraryInAnyLetterCaseLiesInIt) {
  const struct {
    const char* path;
    bool inLibrary;
  } cases[] = {
      {"C:\\qom\\QOMdata\\sound\\a.mp3", true},
      {"c:\\QOM\\qomdata\\SOUND\\a.mp3", true},
      {"C:\\qom\\QOMdata\\sound\\sub\\a.mp3", false},
      {"C:\\qom\\QOMdata\\sounds\\a.mp3", false},
      {"D:\\qom\\QOMdata\\sound\\a.mp3", false},
      {"C:\\qom\\QOMdata\\sound\\", false},
      {"a.mp3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsInsideSoundLibrary(c.path, kLibrary), c.inLibrary) << c.path;
}

// One bit a weekday, Monday the lowest: 0x1F is 1 + 2 + 4 + 8 + 16, Monday to Friday.
constexpr uint8_t kMonday = 1, kTuesday = 2, kMonToFri = 0x1F;

// Days given by dates, kept as day numbers. The weekday mask can be set as well, so that a case
// can show that it no longer counts once there are dates: 7 June 2027 with a Tuesday mask still
// meets a Monday task.
TaskDays Chosen(std::vector<CivilDate> dates, uint8_t weekdays = kAllWeekdays) {
  TaskDays days{weekdays, false, std::nullopt};
  for (const CivilDate& d : dates) days.dates.push_back(DayNumber(d));
  return days;
}

// Seasons include both their end days and may run over the new year: 1 May to 30 September and 30
// September to 30 April share just 30 September, while a winter from 1 October shares nothing with
// that summer. A task without a season plays all year.
TEST(EditorStatus, TwoTasksShareADayWhenAWeekdayAndAPartOfTheSeasonsAreCommon) {
  const struct {
    const char* what;
    TaskDays a, b;
    bool share;
  } cases[] = {
      {"every day", kTaskDaysOfOldRows, kTaskDaysOfNewTask, true},
      {"no common weekday", {kMonday, false, std::nullopt}, {kTuesday, false, std::nullopt}, false},
      {"a common weekday", {kMonToFri, false, std::nullopt}, {kTuesday, true, std::nullopt}, true},
      {"no weekday at all", {0, false, std::nullopt}, kTaskDaysOfOldRows, false},
      {"summer and winter", {kMonToFri, false, Season{5, 1, 9, 30}}, {kMonToFri, false, Season{10, 1, 4, 30}}, false},
      {"seasons meeting on one day", {kMonToFri, false, Season{5, 1, 9, 30}}, {kMonToFri, false, Season{9, 30, 4, 30}},
       true},
      {"a season against all year", {kMonToFri, false, Season{2, 29, 2, 29}}, kTaskDaysOfOldRows, true},
      // 2027-06-07 is a Monday, 2027-06-08 a Tuesday.
      {"chosen dates in common", Chosen({{2027, 6, 7}, {2027, 6, 8}}), Chosen({{2027, 6, 8}}), true},
      {"chosen dates apart", Chosen({{2027, 6, 7}}), Chosen({{2027, 6, 8}}), false},
      {"a chosen Monday and a Monday task", Chosen({{2027, 6, 7}}, kTuesday), {kMonday, false, std::nullopt}, true},
      {"a chosen Tuesday and a Monday task", Chosen({{2027, 6, 8}}, kMonday), {kMonday, false, std::nullopt}, false},
      {"a chosen date outside the other's season", Chosen({{2027, 6, 7}}), {kMonToFri, false, Season{9, 1, 1, 31}},
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShareADay(c.a, c.b), c.share) << c.what;
    // Sharing a day is mutual, so the swapped pair must give the same answer; the table lists one
    // order only.
    EXPECT_EQ(ShareADay(c.b, c.a), c.share) << c.what << " (the other way)";
  }
}

class SameMinuteTest : public ::testing::Test {
 protected:
  // Keeps days in step with the table, since both are indexed by row. The changes count as scene
  // setting, so they leave no save in the journal.
  int32_t Add(const std::string& id, const std::string& start, bool enabled, TaskDays taskDays = kTaskDaysOfOldRows) {
    const int32_t row = world.AddRow({id, start, "23:59", "0", "", "100"});
    world.SetFlag(row, enabled ? 1 : 0);
    days.push_back(taskDays);
    return row;
  }
  // "other>heard", or "" for nothing found.
  std::string Found(int32_t row) {
    const std::optional<SameMinuteStart> same = FindSameMinuteStart(CompileTasks(*world.table.SharedRows(), days), row);
    // The rows themselves, with the same days, find the same.
    TaskRows rows = *world.table.SharedRows();
    // Rows past the end of days get the days of old rows, the same fallback that the compiled
    // search is held to.
    for (size_t r = 0; r < rows.size(); ++r) rows[r].days = r < days.size() ? days[r] : kTaskDaysOfOldRows;
    const std::optional<SameMinuteStart> fromRows = FindSameMinuteStart(rows, row);
    EXPECT_EQ(fromRows.has_value(), same.has_value()) << "row " << row;
    // The texts are compared only when both searches found something; a one-sided find has already
    // failed above, and reading an empty optional would be undefined.
    if (same && fromRows) {
      EXPECT_EQ(fromRows->otherId + ">" + fromRows->heardId, same->otherId + ">" + same->heardId) << "row " << row;
    }
    return same ? same->otherId + ">" + same->heardId : std::string();
  }

  CommandWorld world;
  TaskDaysList days;
};

// The last matching row is the one heard. If that is the saved task, the first earlier match is
// named as the other, hence "4>6" for task 6; if a later row is heard, that row is also the other,
// hence "6>6" for tasks 4 and 5.
TEST_F(SameMinuteTest, NamesAnotherEnabledTaskOfTheMinuteOnACommonDayAndTheLaterRowAsHeard) {
  Add("1", "8:00", false);                                   // not enabled
  Add("2", "8:01", true);                                    // another minute
  Add("3", "08:00", true, {kTuesday, false, std::nullopt});  // no common day with a Monday task
  const int32_t fourth = Add("4", "8:0", true);              // the same minute, written otherwise
  const int32_t fifth = Add("5", "8:00", true);
  const int32_t mondays = Add("6", "8:00", true, {kMonday, true, std::nullopt});
  const int32_t cleared = Add("7", "8:00", false);
  const struct {
    const char* what;
    int32_t saved;
    const char* found;
  } cases[] = {
      {"the last row is heard over the earlier ones", mondays, "4>6"},
      {"an earlier row saved: the later one is heard", fourth, "6>6"},
      {"a row in the middle: the last is heard", fifth, "6>6"},
      {"the saved task is not enabled and never rings", cleared, ""},
      {"a task that is not enabled is not heard either", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Found(c.saved), c.found) << c.what;
  // The Tuesday task shares a day with every other task but the Monday one.
  EXPECT_EQ(Found(2), "5>5");
}

TEST_F(SameMinuteTest, NothingForAloneATimeOfNoMinuteOrARowOutOfRange) {
  const int32_t alone = Add("1", "9:00", true);
  Add("2", "25:00", true);
  const int32_t noMinute = Add("3", "25:00", true);
  EXPECT_EQ(Found(alone), "");
  EXPECT_EQ(Found(noMinute), "") << "a time that names no minute never rings";
  // With three rows the valid indexes are 0 to 2, so -1 and 3 lie just outside and must find
  // nothing.
  EXPECT_EQ(Found(-1), "");
  EXPECT_EQ(Found(3), "");
}

TEST_F(SameMinuteTest, RowsBeyondTheDaysListPlayEveryDay) {
  Add("1", "7:00", true);
  // Added past the fixture's Add on purpose, so days holds one entry for two rows.
  const int32_t saved = world.AddRow({"2", "7:00", "7:30", "0", "", "100"});  // no days kept for it
  world.SetFlag(saved, 1);
  EXPECT_EQ(Found(saved), "1>2");
  EXPECT_EQ(Found(0), "2>2");
}

TEST_F(SameMinuteTest, TheReportIsOneInformationBoxNamingTheTaskHeard) {
  const int32_t first = Add("7", "12:30", true);
  const int32_t saved = Add("8", "12:30", true);
  const int32_t other = Add("9", "13:00", true);
  ReportSameMinuteStart(CompileTasks(*world.table.SharedRows(), days), other, world.prompts);
  // Must come before the next reports, because the journal only grows: no match means no box.
  EXPECT_TRUE(world.journal.Entries().empty());
  ReportSameMinuteStart(CompileTasks(*world.table.SharedRows(), days), saved, world.prompts);
  ReportSameMinuteStart(CompileTasks(*world.table.SharedRows(), days), first, world.prompts);
  EXPECT_EQ(world.journal.Entries(),
            (std::vector<std::string>{
                BoxCall("与任务ID：7 同时开始，届时只播放任务ID：8", "注意：", MessageBoxKind::Information),
                BoxCall("与任务ID：8 同时开始，届时只播放任务ID：8", "注意：", MessageBoxKind::Information)}));
}

}  // namespace
}  // namespace qom
