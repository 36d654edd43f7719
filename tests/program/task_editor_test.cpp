/*
 * Drives the task editor against a fake world of view, table, log, prompts and journal, and checks
 * what each command leaves behind. Data goes round in a circle: LoadTaskIntoEditor copies the
 * selected row into the view, SaveTask turns the view back into a row, and PrefillNewTask resets
 * the view for a task not yet stored. The ID text in the view decides which row a save writes.
 * Tests set the tab, the selection and the prompt answer before the command that reads them, and
 * the journal shows the order of tab switch, log line and save.
 */
#include "program/task_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "fakes/command_world.h"

namespace qom {
namespace {

using namespace fakes;

constexpr char kStamp[] = "20180509 153000";  // the world's clock

std::string NewTaskLine(const std::string& id) {
  return kStamp + std::string("    任务新建,任务编号：") + id + "\r\n";
}
std::string ChangedTaskLine(const std::string& id) {
  return kStamp + std::string("    任务修改,任务编号：") + id + "\r\n";
}

// The suggested ID is the last row's number plus one: rows 9 and 7 give 8, although 9 exists. A
// last ID that is no number gives 1, just as an empty table does.
TEST(PrefillNewTask, OnTheAddTabShowsTheNextIdAndClearsMusicAndVolume) {
  const struct {
    const char* what;
    std::vector<std::string> ids;
    const char* shown;
  } cases[] = {
      {"empty table", {}, "1"},
      {"the last row counts, not the largest ID", {"9", "7"}, "8"},
      {"a last ID that is no number", {"3", "abc"}, "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CommandWorld world;
    for (const std::string& id : c.ids) world.AddRowWithId(id);
    // PrefillNewTask acts on this tab alone, so it has to be set first. The values that follow are
    // leftovers of an earlier edit, which show what gets reset and what survives.
    world.view.tab = kAddPage;
    world.view.musicPath = "C:\\qom\\QOMdata\\sound\\old.mp3";
    world.view.slider = 30;
    world.view.SelectTimes(6, 15, 7, 45);
    world.view.loopCount = "4";

    world.editor.PrefillNewTask();

    EXPECT_EQ(world.view.taskId, c.shown);
    EXPECT_EQ(world.view.musicPath, "");
    EXPECT_EQ(world.view.musicName, "未选择音乐");
    EXPECT_EQ(world.view.mode, "新建任务");
    EXPECT_EQ(world.view.slider, 100);
    EXPECT_EQ(world.view.volumeLabel, "100%");
    EXPECT_EQ(world.view.timeIndex, (std::array<int32_t, 4>{6, 15, 7, 45})) << "times are kept";
    EXPECT_EQ(world.view.loopCount, "4") << "the loop count is kept";
  }
}

TEST(PrefillNewTask, OnAnotherTabChangesNothing) {
  for (const int tab : {kHomePage, kSettingsPage}) {
    CommandWorld world;
    world.view.tab = tab;
    world.view.taskId = "5";
    world.view.musicPath = "x.mp3";
    world.view.slider = 30;
    world.editor.PrefillNewTask();
    EXPECT_EQ(world.view.taskId, "5");
    EXPECT_EQ(world.view.musicPath, "x.mp3");
    EXPECT_EQ(world.view.slider, 30);
    EXPECT_EQ(world.view.volumeLabel, "");
  }
}

TEST(SaveTask, OnAnEmptyTableCreatesTaskOneLogsItAndSaves) {
  CommandWorld world;
  const std::string music = world.AddLibraryFile("20180509153000ring.mp3");
  world.view.tab = kAddPage;
  world.editor.PrefillNewTask();
  world.view.SelectTimes(8, 0, 8, 30);
  world.view.musicPath = music;

  EXPECT_EQ(world.editor.SaveTask(), 0);

  ASSERT_EQ(world.table.RowCount(), 1);
  const TaskRow row = world.table.Row(0);
  // The first cell stays empty; then come ID, start, end, loop count, music path and volume. Hours
  // and minutes are written without leading zeros, so eight o'clock is "8:0".
  EXPECT_EQ(row.cells, (std::array<std::string, kColumnCount>{"", "1", "8:0", "8:30", "0", music, "100"}));
  EXPECT_EQ(row.EnabledFlag(), 0) << "a new task is not enabled";
  EXPECT_EQ(world.log.Lines(), std::vector<std::string>{NewTaskLine("1")});
  EXPECT_EQ(world.view.tab, kHomePage);
  EXPECT_EQ(world.prompts.beeps, 0);
  EXPECT_TRUE(world.prompts.boxes.empty());
  // The journal pins the order: the tab switches first, then the line is logged, and the table is
  // saved last.
  EXPECT_EQ(world.journal.Entries(),
            (std::vector<std::string>{TabCall(kHomePage), LogCall(NewTaskLine("1")), SaveCall()}));
}

// The editor's ID is searched for in the table byte by byte. A hit overwrites that row; a miss
// appends one whose ID comes from the last row, whatever the editor shows. So with a row "07", the
// text "7" misses and appends 7 + 1 = 8, while "07" hits and is stored back as "7".
TEST(SaveTask, TheIdTextOnlyDecidesBetweenNewAndChanged) {
  const struct {
    const char* what;
    std::vector<std::string> ids;
    const char* editorId;
    int expectedRow;  // the row written
    int expectedRows;
    const char* storedId;
    std::string logLine;
  } cases[] = {
      {"next ID from the last row", {"9", "7"}, "8", 2, 3, "8", NewTaskLine("8")},
      {"an earlier row with that ID is overwritten", {"8", "7"}, "8", 0, 2, "8", ChangedTaskLine("8")},
      {"empty editor ID: the ID is taken before the row exists", {"7"}, "", 1, 2, "8", NewTaskLine("8")},
      {"an unknown ID in the editor is not used", {"7"}, "55", 1, 2, "8", NewTaskLine("8")},
      {"lookup is byte for byte", {"07"}, "7", 1, 2, "8", NewTaskLine("8")},
      {"a found ID is rewritten as a number", {"07"}, "07", 0, 1, "7", ChangedTaskLine("7")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CommandWorld world;
    for (const std::string& id : c.ids) world.AddRowWithId(id);
    world.view.taskId = c.editorId;
    world.view.SelectTimes(9, 5, 10, 0);

    world.editor.SaveTask();

    EXPECT_EQ(world.table.RowCount(), c.expectedRows);
    EXPECT_EQ(world.table.CellText(c.expectedRow, Column::TaskId), c.storedId);
    EXPECT_EQ(world.table.CellText(c.expectedRow, Column::StartTime), "9:5");
    EXPECT_EQ(world.log.Lines(), std::vector<std::string>{c.logLine});
    EXPECT_EQ(world.saves, 1);
  }
}

// A missing music file is a warning, not a refusal: the row is stored with an empty path, and the
// log line and the save still follow.
TEST(SaveTask, WithoutMusicBeepsAndWarnsButStillStoresLogsAndSaves) {
  CommandWorld world;
  world.view.tab = kAddPage;
  world.editor.PrefillNewTask();
  world.view.SelectTimes(7, 0, 7, 10);

  world.editor.SaveTask();

  ASSERT_EQ(world.prompts.boxes.size(), 1u);
  EXPECT_EQ(world.prompts.boxes[0].text, "音乐文件不存在！");
  EXPECT_EQ(world.prompts.boxes[0].title, "错误：");
  EXPECT_EQ(world.prompts.boxes[0].kind, MessageBoxKind::Notice);
  EXPECT_EQ(world.journal.Entries(),
            (std::vector<std::string>{BeepCall(), BoxCall("音乐文件不存在！", "错误：", MessageBoxKind::Notice),
                                      TabCall(kHomePage), LogCall(NewTaskLine("1")), SaveCall()}));
  ASSERT_EQ(world.table.RowCount(), 1);
  EXPECT_EQ(world.table.Row(0).cells,
            (std::array<std::string, kColumnCount>{"", "1", "7:0", "7:10", "0", "", "100"}));
  EXPECT_EQ(world.table.EnabledFlag(0), 0);
  EXPECT_EQ(world.log.Lines(), std::vector<std::string>{NewTaskLine("1")});
}

TEST(SaveTask, AChangedTaskWhoseNewMusicIsMissingKeepsItsOldPath) {
  CommandWorld world;
  const std::string old = world.AddLibraryFile("old.mp3");
  // AddRow takes the six texts from the ID on; the empty first cell is not among them.
  world.AddRow({"1", "8:0", "8:30", "0", old, "100"});
  world.view.taskId = "1";
  world.view.SelectTimes(8, 0, 8, 30);
  // Never added to the library, so it counts as missing. The path already in the row is then left
  // alone instead of being cleared, unlike a new row, whose path stays empty.
  world.view.musicPath = "C:\\qom\\QOMdata\\sound\\gone.mp3";

  world.editor.SaveTask();

  EXPECT_EQ(world.table.CellText(0, Column::MusicPath), old);
  EXPECT_EQ(world.prompts.beeps, 1);
  EXPECT_EQ(world.log.Lines(), std::vector<std::string>{ChangedTaskLine("1")});
}

TEST(LoadTaskIntoEditor, ShowsTheSelectedTaskAndSavingItUnchangedRewritesTheSameTexts) {
  CommandWorld world;
  const std::string music = world.AddLibraryFile("bell.mp3");
  world.AddRowWithId("1");
  const int32_t row = world.AddRow({"2", "8:30", "9:0", "3", music, "40"});
  world.AddRowWithId("3");
  world.SetFlag(row, 1);
  world.table.SetSelectedRow(row);
  const TaskRow before = world.table.Row(row);

  world.editor.LoadTaskIntoEditor();

  EXPECT_EQ(world.view.tab, kAddPage);
  EXPECT_EQ(world.view.taskId, "2");
  EXPECT_EQ(world.view.timeIndex, (std::array<int32_t, 4>{8, 30, 9, 0}));
  EXPECT_EQ(world.view.loopCount, "3");
  EXPECT_EQ(world.view.musicPath, music);
  EXPECT_EQ(world.view.slider, 40);
  EXPECT_EQ(world.view.volumeLabel, "40%");
  EXPECT_EQ(world.view.musicName, "bell.mp3");
  EXPECT_EQ(world.view.mode, "修改任务：2");

  EXPECT_EQ(world.editor.SaveTask(), row);

  EXPECT_EQ(world.table.RowCount(), 3);
  EXPECT_EQ(world.table.Row(row).cells, before.cells);
  EXPECT_EQ(world.table.EnabledFlag(row), 1) << "a changed task keeps its flag";
  EXPECT_EQ(world.log.Lines(), std::vector<std::string>{ChangedTaskLine("2")});
  EXPECT_EQ(world.view.tab, kHomePage);
  EXPECT_EQ(world.saves, 1);
}

// The number, not the text, picks the item: "08:05" selects 8 and 5. 24 and 60 are the first
// values past the boxes, and they leave nothing selected rather than the nearest item. Hour and
// minute are judged separately, a missing or unreadable part counts as 0, and a third part is
// ignored.
TEST(LoadTaskIntoEditor, SelectsTimeItemsByValueAndNothingForValuesWithoutAnItem) {
  const struct {
    const char* time;
    int32_t hourItem, minuteItem;  // -1: nothing selected
  } cases[] = {
      {"8:30", 8, 30},   {"08:05", 8, 5},   {"0:0", 0, 0},      {"23:59", 23, 59},
      {"25:70", -1, -1}, {"24:60", -1, -1}, {"-1:5", -1, 5},    {"7", 7, 0},
      {"", 0, 0},        {"abc:5", 0, 5},   {"8:30:15", 8, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    CommandWorld world;
    world.table.SetSelectedRow(world.AddRow({"1", c.time, "9:0", "0", "", "100"}));
    world.editor.LoadTaskIntoEditor();
    EXPECT_EQ(world.view.timeIndex[0], c.hourItem);
    EXPECT_EQ(world.view.timeIndex[1], c.minuteItem);
  }
}

// With nothing selected, both boxes give empty text and only the separator remains, so a save
// replaces "25:70" by ":". For the length check that reads as 0:0, making a run of 9 hours to 9:0,
// short enough to raise no question.
TEST(LoadTaskIntoEditor, ATimeThatSelectsNothingIsSavedAsABareColon) {
  CommandWorld world;
  world.table.SetSelectedRow(world.AddRow({"1", "25:70", "9:0", "0", "", "100"}));
  world.editor.LoadTaskIntoEditor();
  world.editor.SaveTask();
  EXPECT_EQ(world.table.CellText(0, Column::StartTime), ":");
  EXPECT_EQ(world.table.CellText(0, Column::EndTime), "9:0");
}

// Positions run from 1 to 100 and stored volumes are clamped into them: 250 becomes 100, while 0
// and text that is no number become 1. The label shows the clamped value, not the stored one.
TEST(LoadTaskIntoEditor, KeepsTheSliderInItsRange) {
  const struct {
    const char* volume;
    int32_t position;
    const char* label;
  } cases[] = {{"1", 1, "1%"}, {"100", 100, "100%"}, {"0", 1, "1%"}, {"250", 100, "100%"}, {"x", 1, "1%"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.volume);
    CommandWorld world;
    world.table.SetSelectedRow(world.AddRow({"1", "8:0", "9:0", "0", "", c.volume}));
    world.editor.LoadTaskIntoEditor();
    EXPECT_EQ(world.view.slider, c.position);
    EXPECT_EQ(world.view.volumeLabel, c.label);
  }
}

TEST(LoadTaskIntoEditor, WithoutASelectionChangesNothing) {
  CommandWorld world;
  world.AddRow({"1", "8:30", "9:0", "3", "", "40"});
  world.view.taskId = "";
  world.editor.LoadTaskIntoEditor();
  EXPECT_EQ(world.view.tab, kHomePage);
  EXPECT_EQ(world.view.taskId, "");
  EXPECT_EQ(world.view.slider, 100);
  EXPECT_TRUE(world.journal.Entries().empty());
}

TEST(LoadTaskIntoEditor, ComingBackToTheAddTabByHandMakesANewTaskWithTheLoadedTimes) {
  CommandWorld world;
  const std::string music = world.AddLibraryFile("bell.mp3");
  world.table.SetSelectedRow(world.AddRow({"1", "8:30", "9:0", "3", music, "40"}));
  world.editor.LoadTaskIntoEditor();

  world.view.tab = kHomePage;  // the user's tab switches
  // Does nothing, since the home tab is showing; the editor still holds task 1. Only the call
  // after the switch to the Add tab turns the loaded values into a new task.
  world.editor.PrefillNewTask();
  world.view.tab = kAddPage;
  world.editor.PrefillNewTask();
  world.editor.SaveTask();

  ASSERT_EQ(world.table.RowCount(), 2);
  // ID 2 follows from the last row, 1 + 1. Times and loop count come from the loaded task, while
  // the music is cleared and the volume is back at 100.
  EXPECT_EQ(world.table.Row(1).cells,
            (std::array<std::string, kColumnCount>{"", "2", "8:30", "9:0", "3", "", "100"}));
  EXPECT_EQ(world.table.Row(0).Cell(Column::MusicPath), music) << "the loaded task is left alone";
}

// The run is end minus start, plus a day when the result is zero or less: 22:0 to 6:0 is 360 -
// 1320 + 1440 = 480 minutes. A loop count other than 0 ends the run by itself, so there is no
// endless run to measure, and neither is there for a time without a colon or an hour of 24.
// LoadTaskIntoEditor is more lenient and shows "7" as 7:0.
TEST(EndlessRunMinutes, RunsFromStartToEndOverMidnightAndADayForTheSameMinute) {
  const struct {
    const char* start;
    const char* end;
    const char* loops;
    std::optional<int> minutes;
  } cases[] = {
      {"8:0", "8:30", "0", 30},
      {"12:28", "12:28", "0", 24 * 60},
      {"12:20", "12:19", "0", 24 * 60 - 1},
      {"22:0", "6:0", "0", 8 * 60},
      {"0:0", "12:0", "0", 12 * 60},
      {"8:0", "8:30", "", 30},      // no number plays until the end, as 0 does
      {"8:0", "8:30", "abc", 30},
      {"8:0", "8:0", "1", std::nullopt},
      {"8:0", "8:0", "-5", std::nullopt},
      {":", "8:0", "0", 8 * 60},  // an empty hour and minute read as 0, as the scheduler reads them
      {"8", "8:0", "0", std::nullopt},
      {"8:0", "24:0", "0", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EndlessRunMinutes(c.start, c.end, c.loops), c.minutes) << c.start << " " << c.end << " " << c.loops;
  }
  EXPECT_EQ(LongRunQuestion(24 * 60), "该任务将连续播放24小时0分钟，确定保存吗？");
  EXPECT_EQ(LongRunQuestion(23 * 60 + 59), "该任务将连续播放23小时59分钟，确定保存吗？");
}

// A run of more than 12 hours is asked about before anything happens: No
// (or a closed box) keeps the table, the log and the editor as they were.
TEST(SaveTask, ARunOfMoreThanTwelveHoursIsSavedOnlyAfterYes) {
  // The question starts above 720 minutes: 8:0 to 20:1 is 721 and asks, 8:0 to 20:0 is exactly 720
  // and does not. The cases without a question are given the answer No, so an unexpected one would
  // block the save and fail the test.
  const struct {
    const char* what;
    std::array<int32_t, 4> times;
    const char* loops;
    MessageBoxAnswer answer;
    const char* question;  // "" for none
    bool saved;
  } cases[] = {
      {"the same minute, Yes", {12, 28, 12, 28}, "0", MessageBoxAnswer::Yes, "该任务将连续播放24小时0分钟，确定保存吗？", true},
      {"the same minute, No", {12, 28, 12, 28}, "0", MessageBoxAnswer::No, "该任务将连续播放24小时0分钟，确定保存吗？", false},
      {"a minute short of a day, closed", {12, 20, 12, 19}, "0", MessageBoxAnswer::Cancel,
       "该任务将连续播放23小时59分钟，确定保存吗？", false},
      {"12 hours and a minute", {8, 0, 20, 1}, "0", MessageBoxAnswer::No, "该任务将连续播放12小时1分钟，确定保存吗？", false},
      {"12 hours exactly", {8, 0, 20, 0}, "0", MessageBoxAnswer::No, "", true},
      {"a night's run", {22, 0, 6, 0}, "0", MessageBoxAnswer::No, "", true},
      {"a loop count ends it earlier", {12, 28, 12, 28}, "2", MessageBoxAnswer::No, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CommandWorld world;
    const std::string music = world.AddLibraryFile("bell.mp3");
    world.view.tab = kAddPage;
    world.editor.PrefillNewTask();
    world.view.SelectTimes(c.times[0], c.times[1], c.times[2], c.times[3]);
    world.view.loopCount = c.loops;
    world.view.musicPath = music;
    world.prompts.answer = c.answer;

    const int32_t row = world.editor.SaveTask();

    std::vector<std::string> expected;
    if (c.question[0] != '\0') expected.push_back(BoxCall(c.question, "注意：", MessageBoxKind::YesNoWarning));
    if (c.saved) {
      expected.insert(expected.end(), {TabCall(kHomePage), LogCall(NewTaskLine("1")), SaveCall()});
    }
    EXPECT_EQ(world.journal.Entries(), expected);
    EXPECT_EQ(row, c.saved ? 0 : -1);
    EXPECT_EQ(world.table.RowCount(), c.saved ? 1 : 0);
    EXPECT_EQ(world.view.tab, c.saved ? kHomePage : kAddPage);
    // Holds in both outcomes: a save does not clear the editor's ID or music path.
    EXPECT_EQ(world.view.taskId, "1");
    EXPECT_EQ(world.view.musicPath, music);
  }
}

// The text goes into the cell unparsed, including a full-width zero and an empty string. The time
// span is half an hour, so no loop count here can lead to the long-run question.
TEST(SaveTask, StoresTheLoopCountTextAsTyped) {
  for (const char* loops : {"-3", "abc", "", "０", "007"}) {
    SCOPED_TRACE(loops);
    CommandWorld world;
    world.view.SelectTimes(8, 0, 8, 30);
    world.view.loopCount = loops;
    world.editor.SaveTask();
    EXPECT_EQ(world.table.CellText(0, Column::LoopCount), loops);
  }
}

TEST(UpdateVolumeLabel, ShowsTheSliderPositionAndSavingStoresIt) {
  CommandWorld world;
  world.view.slider = 1;
  world.editor.UpdateVolumeLabel();
  EXPECT_EQ(world.view.volumeLabel, "1%");
  world.view.SelectTimes(8, 0, 8, 30);
  world.editor.SaveTask();
  EXPECT_EQ(world.table.CellText(0, Column::Volume), "1");
}

// A tick the list reports is a change of its own, saved at once.
TEST(OnTaskFlagChangedByUser, SavesTheTablesAtOnce) {
  CommandWorld world;
  world.AddRowWithId("1");
  // Goes through the table as a click in the list would; the editor is not called directly, so the
  // save shows that the change is carried through to it.
  world.table.SetStateImageFromView(0, StateImageForFlag(1));
  EXPECT_EQ(world.saves, 1);
}

}  // namespace
}  // namespace qom

namespace qom {
namespace {

using namespace fakes;

// The day group of the Add tab: what a new task starts with, what editing a
// task shows, and what saving stores in the row.
TEST(EditorDays, ANewTaskStartsWithEveryDayNoBroadcastOnDaysOffAndAllYear) {
  CommandWorld world;
  // Cleared first, with the season boxes enabled, so that the defaults checked below must come
  // from PrefillNewTask and not from the view's own start values.
  world.view.dayBoxes.fill(false);
  world.view.seasonEnabled = true;
  world.view.tab = kAddPage;

  world.editor.PrefillNewTask();

  EXPECT_EQ(world.view.dayBoxes,
            (std::array<bool, 10>{true, true, true, true, true, true, true, true, true, false}));
  EXPECT_FALSE(world.view.seasonEnabled) << "all year: the season boxes are disabled";
  world.view.SelectTimes(8, 0, 8, 30);
  world.editor.SaveTask();
  EXPECT_EQ(world.table.Days(0), kTaskDaysOfNewTask);
}

// Day bits start with Monday as bit 0: 0x1F is Monday to Friday, 0x60 is Saturday and Sunday.
// Season items count from 0, so May 1 to September 30 selects 4, 0, 8 and 29. A row without a
// season shows January 1 to December 31 with the all-year box ticked.
TEST(EditorDays, EditingATaskShowsItsDaysAndSavingStoresTheChangedOnes) {
  const struct {
    const char* what;
    TaskDays days;
    std::array<bool, 10> boxes;  // Monday ... Sunday, holiday box, all year, chosen dates
    std::array<int32_t, 4> seasonItems;
  } cases[] = {
      {"row without days", kTaskDaysOfOldRows, {true, true, true, true, true, true, true, false, true, false}, {0, 0, 11, 30}},
      {"weekdays, summer", {0x1F, true, Season{5, 1, 9, 30}},
       {true, true, true, true, true, false, false, true, false, false}, {4, 0, 8, 29}},
      {"weekend, winter over the new year", {0x60, false, Season{10, 1, 4, 30}},
       {false, false, false, false, false, true, true, false, false, false}, {9, 0, 3, 29}},
      {"29 February", {0x01, false, Season{2, 29, 2, 29}},
       {true, false, false, false, false, false, false, false, false, false}, {1, 28, 1, 28}},
      {"chosen dates over weekdays and a season",
       {0x1F, true, Season{5, 1, 9, 30}, {DayNumber({2027, 6, 7}), DayNumber({2027, 6, 8})}},
       {true, true, true, true, true, false, false, true, false, true}, {4, 0, 8, 29}},
  };
  for (const auto& c : cases) {
    CommandWorld world;
    const int32_t row = world.AddRowWithId("1");
    world.SetDays(row, c.days);
    world.table.SetSelectedRow(row);

    world.editor.LoadTaskIntoEditor();

    EXPECT_EQ(world.view.dayBoxes, c.boxes) << c.what;
    EXPECT_EQ(world.view.seasonSelected, c.seasonItems) << c.what;
    EXPECT_EQ(world.view.seasonEnabled, c.days.season.has_value() && !c.days.HasChosenDates()) << c.what;
    EXPECT_EQ(world.view.chosenDatesEnabled, c.days.HasChosenDates()) << c.what;
    EXPECT_EQ(world.view.chosenDates, ChosenDatesText(c.days.dates)) << c.what;
    world.editor.SaveTask();
    // Equality covers the season hidden behind chosen dates too, so saving must write both and not
    // just the part in force.
    EXPECT_EQ(world.table.Days(row), c.days) << c.what << ": saved back unchanged";
  }
}

TEST(EditorDays, TheUsersChoicesAreSavedWithTheTask) {
  CommandWorld world;
  world.view.tab = kAddPage;
  world.editor.PrefillNewTask();
  world.view.SetDayBoxChecked(DayBox::Saturday, false);
  world.view.SetDayBoxChecked(DayBox::Sunday, false);
  world.view.SetDayBoxChecked(DayBox::SkipDaysOff, false);
  world.view.SetDayBoxChecked(DayBox::AllYear, false);
  // Ticking a box through the view runs no handler, so the tests call it themselves, after the box
  // has its new state.
  world.editor.OnAllYearClicked();
  EXPECT_TRUE(world.view.seasonEnabled);
  // Items count from 0, so 4 is May and 8 is September. The day boxes are not set here; the last
  // one ends on the 30th because September has no 31st.
  world.view.SelectSeasonItem(SeasonBox::FirstMonth, 4);
  world.editor.OnSeasonMonthChanged(SeasonBox::FirstMonth);
  world.view.SelectSeasonItem(SeasonBox::LastMonth, 8);
  world.editor.OnSeasonMonthChanged(SeasonBox::LastMonth);
  world.view.SelectTimes(8, 0, 8, 30);

  world.editor.SaveTask();

  EXPECT_EQ(world.table.Days(0), (TaskDays{0x1F, false, Season{5, 1, 9, 30}}));
}

// A run of weekday bells: each new task starts from the days of the task
// saved last, not from every day again; a changed task counts as saved.
TEST(EditorDays, ANewTaskStartsFromTheDaysOfTheTaskSavedLast) {
  // A single world is kept throughout, since the remembered days would be gone with a new one.
  CommandWorld world;
  world.view.tab = kAddPage;
  world.editor.PrefillNewTask();
  world.view.SetDayBoxChecked(DayBox::Saturday, false);
  world.view.SetDayBoxChecked(DayBox::Sunday, false);
  world.view.SelectTimes(8, 0, 8, 30);
  ASSERT_EQ(world.editor.SaveTask(), 0);

  world.view.tab = kAddPage;
  world.editor.PrefillNewTask();
  EXPECT_FALSE(world.view.DayBoxChecked(DayBox::Saturday));
  EXPECT_FALSE(world.view.DayBoxChecked(DayBox::Sunday));
  EXPECT_TRUE(world.view.DayBoxChecked(DayBox::Monday));
  world.view.SelectTimes(9, 0, 9, 30);
  ASSERT_EQ(world.editor.SaveTask(), 1);
  EXPECT_EQ(world.table.Days(1), (TaskDays{0x1F, true, std::nullopt}));

  // Task 1 changed to Saturdays only: the next new task starts so.
  world.table.SetSelectedRow(0);
  world.editor.LoadTaskIntoEditor();
  // Only d == 5, Saturday, stays ticked, which is bit 5 or 0x20 in the row. Row 0 is not the last
  // row, so the next task proves that the days follow the last save and not the last row.
  for (int d = 0; d < 7; ++d) world.view.SetDayBoxChecked(static_cast<DayBox>(d), d == 5);
  ASSERT_EQ(world.editor.SaveTask(), 0);
  world.view.tab = kAddPage;
  world.editor.PrefillNewTask();
  world.view.SelectTimes(10, 0, 10, 30);
  ASSERT_EQ(world.editor.SaveTask(), 2);
  EXPECT_EQ(world.table.Days(2), (TaskDays{0x20, true, std::nullopt}));
}

// "指定日期": the box rules the date row and the other day boxes; typed and
// picked dates are saved in order, and the task shows them when edited.
TEST(EditorDays, ChosenDatesAreTypedPickedSavedAndShownAgain) {
  CommandWorld world;
  world.view.tab = kAddPage;
  world.editor.PrefillNewTask();
  EXPECT_FALSE(world.view.chosenDatesEnabled);
  // Unticking all year first enables the season boxes, so their being disabled below is the work
  // of the chosen-dates box.
  world.view.SetDayBoxChecked(DayBox::AllYear, false);
  world.editor.OnAllYearClicked();
  world.view.SetDayBoxChecked(DayBox::ChosenDates, true);
  world.editor.OnChosenDatesClicked();
  EXPECT_TRUE(world.view.chosenDatesEnabled);
  EXPECT_FALSE(world.view.seasonEnabled) << "chosen dates rule out the season";

  // Unsorted, partly unpadded, and separated by a full-width comma and a blank. Adding a date
  // rewrites the whole text: parsed, sorted, padded to two digits and joined with plain commas.
  world.view.chosenDates = "2027-06-08， 2027-6-7";
  world.view.picked = {2027, 6, 9};
  world.editor.AddPickedDate();
  EXPECT_EQ(world.view.chosenDates, "2027-06-07,2027-06-08,2027-06-09");
  world.editor.AddPickedDate();
  EXPECT_EQ(world.view.chosenDates, "2027-06-07,2027-06-08,2027-06-09") << "a date already there is not added twice";
  world.view.SelectTimes(8, 0, 8, 30);
  ASSERT_EQ(world.editor.SaveTask(), 0);
  const std::vector<int32_t> expected{DayNumber({2027, 6, 7}), DayNumber({2027, 6, 8}), DayNumber({2027, 6, 9})};
  EXPECT_EQ(world.table.Days(0).dates, expected);
  EXPECT_EQ(TaskDaysColumnText(world.table.Days(0)), "指定：06-07、06-08、06-09");

  world.view.SetDayBoxChecked(DayBox::ChosenDates, false);
  // Emptied by hand, so the dates seen after loading must come from the row.
  world.view.chosenDates.clear();
  world.editor.OnChosenDatesClicked();
  EXPECT_FALSE(world.view.chosenDatesEnabled);
  EXPECT_TRUE(world.view.seasonEnabled) << "the season boxes are back as the all-year box says";
  world.table.SetSelectedRow(0);
  world.editor.LoadTaskIntoEditor();
  EXPECT_TRUE(world.view.DayBoxChecked(DayBox::ChosenDates));
  EXPECT_TRUE(world.view.chosenDatesEnabled);
  EXPECT_EQ(world.view.chosenDates, "2027-06-07,2027-06-08,2027-06-09");

  // Cleared again and saved: the task rings by its weekdays.
  world.view.SetDayBoxChecked(DayBox::ChosenDates, false);
  // Finds task 1 through the ID that loading put into the editor. The unticked box decides: the
  // dates are still in the text field but are not stored.
  ASSERT_EQ(world.editor.SaveTask(), 0);
  EXPECT_FALSE(world.table.Days(0).HasChosenDates());
}

// Typed text the box cannot read stops the save before anything changes;
// "加入" keeps such text and adds the picked date at its end.
TEST(EditorDays, ChosenDatesThatAreNoDatesAreRefused) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"2027-13-01", "指定日期“2027-13-01”无效"},
      {"6月7日", "指定日期“6月7日”无效"},
      {"", "请填写指定日期"},
      {" , ", "请填写指定日期"},
  };
  // The refusal comes before the music check: no music path is set either, yet the one box shown
  // is about the dates. Text of separators alone counts as empty.
  for (const auto& c : cases) {
    CommandWorld world;
    world.view.tab = kAddPage;
    world.editor.PrefillNewTask();
    world.view.SetDayBoxChecked(DayBox::ChosenDates, true);
    world.view.chosenDates = c.text;
    EXPECT_EQ(world.editor.SaveTask(), -1) << c.text;
    EXPECT_EQ(world.table.RowCount(), 0) << c.text;
    ASSERT_EQ(world.prompts.boxes.size(), 1u) << c.text;
    EXPECT_EQ(world.prompts.boxes[0].text, c.message);
    EXPECT_EQ(world.view.tab, kAddPage) << "the editor stays as it is";
  }
  CommandWorld world;
  world.view.chosenDates = "6月7日";
  world.view.picked = {2027, 6, 9};
  // Unreadable text cannot be sorted in with the new date, so it is kept as typed, with a comma
  // and the date behind it.
  world.editor.AddPickedDate();
  EXPECT_EQ(world.view.chosenDates, "6月7日,2027-06-09");
}

// A month's day box offers that month's days (February 29 of them) and keeps
// the chosen day where the month has it.
TEST(EditorDays, ADayBoxOffersTheDaysOfItsMonth) {
  // Items count from 0. With month item 1, February, item 30 (the 31st) is past the 29 days and
  // drops to item 28, the 29th; in December the same item stays. No selection, -1, becomes the
  // first day.
  const struct {
    int32_t monthItem, dayItemBefore;
    int32_t items, dayItemAfter;
  } cases[] = {{1, 30, 29, 28}, {3, 30, 30, 29}, {11, 30, 31, 30}, {0, 14, 31, 14}, {1, -1, 29, 0}};
  for (const auto& c : cases) {
    CommandWorld world;
    world.view.SelectSeasonItem(SeasonBox::LastDay, c.dayItemBefore);
    world.view.SelectSeasonItem(SeasonBox::LastMonth, c.monthItem);

    world.editor.OnSeasonMonthChanged(SeasonBox::LastMonth);

    // Index 3 is the last-day box and index 1 the first-day box, in the order first month, first
    // day, last month, last day.
    EXPECT_EQ(world.view.seasonItems[3], c.items) << "month item " << c.monthItem;
    EXPECT_EQ(world.view.seasonSelected[3], c.dayItemAfter) << "month item " << c.monthItem;
    EXPECT_EQ(world.view.seasonItems[1], 31) << "the other day box is left alone";
  }
}

}  // namespace
}  // namespace qom
