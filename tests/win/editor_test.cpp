// The task editor on the Add tab of the real window: new tasks, edited
// tasks, the missing-music warning, the log line and both files on disk
// after every save.
#include <gtest/gtest.h>

#include "common/gbk_literals.h"
#include "support/app_window_fixture.h"

namespace qom {
namespace {

using test::Describe;
using test::FlagFileText;
using test::LogWithoutTimes;
using test::ReadFileBytes;
using test::Task;

// This is the whole log of a start with no tasks, so both counts are 0. A test that seeds rows
// can't compare against it and looks at LastLogLine instead.
const char kStartupLog[] =
    "T    启动成功，等待初始化。。\r\n"
    "T    总任务数：0 启用任务数：0\r\n"
    "T    初始化通过，运行中。。。\r\n";
const char kMissingMusicBox[] = "box: 错误： / 音乐文件不存在！ / OK";

class EditorTest : public test::AppWindowTest {
 protected:
  // Each number is used as an item index, not as text. This works because item N of each list is
  // the number N, so SetTimes(8, 0, 8, 30) stores "8:0" and "8:30".
  void SetTimes(int startHour, int startMinute, int endHour, int endMinute) {
    SelectItem(ControlId::StartHourBox, startHour);
    SelectItem(ControlId::StartMinuteBox, startMinute);
    SelectItem(ControlId::EndHourBox, endHour);
    SelectItem(ControlId::EndMinuteBox, endMinute);
  }
  // What music import leaves in the editor: the path of a library copy.
  void SetImportedMusic(const std::string& path) { SetWindowTextGbk(Control(ControlId::MusicPathBox), path); }
  // Clicks the save button while WithModals stands ready to press OK on a box. The result
  // describes what came up, so an empty list means that the save asked and warned about nothing.
  std::vector<std::string> Save() {
    return Describe(WithModals({test::PressButton(IDOK)}, [&] { Click(ControlId::AddSaveButton); }));
  }
  std::string LastLogLine() {
    const std::string log = LogWithoutTimes(Log());
    // The search starts one character before the closing line end, so it finds the line end before
    // the last line. For "a\r\nb\r\n" (6 characters) it starts at 3, finds the match at 1, and the
    // text from 3 on is "b\r\n". A log of one line has no earlier line end and is returned whole.
    const size_t end = log.size() >= 2 ? log.rfind("\r\n", log.size() - 3) : std::string::npos;
    return end == std::string::npos ? log : log.substr(end + 2);
  }
  void ExpectTable(const TaskRows& expected) {
    const TaskRows rows = *app->Table().SharedRows();
    // A different row count ends this helper before expected[r] could run past its end. The
    // calling test still goes on to its next check.
    ASSERT_EQ(rows.size(), expected.size());
    for (size_t r = 0; r < rows.size(); ++r) {
      EXPECT_EQ(rows[r].cells, expected[r].cells) << "row " << r;
      EXPECT_EQ(rows[r].EnabledFlag(), expected[r].EnabledFlag()) << "row " << r;
    }
  }
  // Both files hold the table, byte for byte.
  void ExpectFilesHold(const TaskRows& expected) {
    // The expected bytes come from EncodeTaskFile itself. This proves that the file matches the
    // table, not that the encoding is right.
    EXPECT_EQ(ReadFileBytes(paths.taskFile), EncodeTaskFile(expected));
    std::vector<int32_t> flags;
    // One flag per row, in row order, so a task that lands in the wrong row fails here too when
    // the flags differ.
    for (const TaskRow& row : expected) flags.push_back(row.EnabledFlag());
    EXPECT_EQ(ReadFileBytes(paths.flagFile), FlagFileText(flags));
  }
};

TEST_F(EditorTest, AnEmptyTableGetsTaskOneAndSavesBothFilesAtOnce) {
  Open();
  ClickTab(kAddPage);
  EXPECT_EQ(Text(ControlId::TaskIdBox), "1");
  EXPECT_EQ(Text(ControlId::MusicPathBox), "");
  EXPECT_EQ(SliderPosition(), 100);
  EXPECT_EQ(Text(ControlId::VolumeValueLabel), "100%");

  // The path comes from LibraryFile, so the save finds the music and no box is expected.
  const std::string ring = LibraryFile("20180509095959ring.mp3");
  SetTimes(8, 0, 8, 30);
  SetImportedMusic(ring);
  EXPECT_TRUE(Save().empty());

  // Times are stored without leading zeros, a loop count nobody touched is "0", and a new task
  // starts unticked (the last 0).
  const TaskRows expected = {Task("1", "8:0", "8:30", "0", ring, "100", 0)};
  ExpectTable(expected);
  // The whole log is compared, so the save must add exactly one line to those of the start.
  EXPECT_EQ(LogWithoutTimes(Log()), std::string(kStartupLog) + "T    任务新建,任务编号：1\r\n");
  EXPECT_EQ(app->Window().CurrentTab(), kHomePage);
  ExpectFilesHold(expected);
}

TEST_F(EditorTest, SavingWithoutMusicWarnsAndStillStoresTheTask) {
  Open();
  ClickTab(kAddPage);
  // The end lies before the start, so the run passes midnight and lasts 6 minutes. The missing
  // music must be the only box: no question about the length may come.
  SetTimes(23, 59, 0, 5);
  EXPECT_EQ(Save(), (std::vector<std::string>{kMissingMusicBox}));

  const TaskRows expected = {Task("1", "23:59", "0:5", "0", "", "100", 0)};
  ExpectTable(expected);
  EXPECT_EQ(LastLogLine(), "T    任务新建,任务编号：1\r\n");
  EXPECT_EQ(app->Window().CurrentTab(), kHomePage);
  ExpectFilesHold(expected);
}

TEST_F(EditorTest, TheNewIdFollowsTheLastRowAndAnEarlierRowWithThatIdIsOverwritten) {
  struct Case {
    const char* name;
    TaskRows seeded;
    TaskRows expected;  // after a save at 6:0 to 6:15 without music
    const char* logLine;
  };
  // Both tables end with task 7, so the editor offers 7 + 1 = 8, whatever the highest id is. In
  // the first case 8 is free and a row is added after the 9 and the 7. In the second case row 0
  // already has id 8: its times, loop count and volume are replaced, while its tick stays 1 and
  // the row count stays 2.
  const Case cases[] = {
      {"an earlier 9 is not the last row: a new task 8",
       {Task("9", "7:0", "7:5", "0", "", "50", 1), Task("7", "7:10", "7:15", "2", "", "60", 0)},
       {Task("9", "7:0", "7:5", "0", "", "50", 1), Task("7", "7:10", "7:15", "2", "", "60", 0),
        Task("8", "6:0", "6:15", "0", "", "100", 0)},
       "T    任务新建,任务编号：8\r\n"},
      {"an earlier 8 takes the save and keeps its tick",
       {Task("8", "7:0", "7:5", "1", "", "50", 1), Task("7", "7:10", "7:15", "2", "", "60", 0)},
       {Task("8", "6:0", "6:15", "0", "", "100", 1), Task("7", "7:10", "7:15", "2", "", "60", 0)},
       "T    任务修改,任务编号：8\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows are seeded before the window opens, and the window is closed at the end of each
    // round, so neither case sees the other's table.
    SeedTasks(c.seeded);
    Open();
    ClickTab(kAddPage);
    EXPECT_EQ(Text(ControlId::TaskIdBox), "8");
    SetTimes(6, 0, 6, 15);
    EXPECT_EQ(Save(), (std::vector<std::string>{kMissingMusicBox}));
    ExpectTable(c.expected);
    EXPECT_EQ(LastLogLine(), c.logLine);
    ExpectFilesHold(c.expected);
    Close();
  }
}

TEST_F(EditorTest, EditTaskShowsTheRowAndSavingItUnchangedRewritesTheSameTexts) {
  const std::string ring = LibraryFile("20180509095959铃 声.mp3");
  // The edited task is the second of two rows, so a save that went to the first row or to a new
  // one would show in the table.
  const TaskRows seeded = {Task("4", "7:0", "7:1", "0", "", "100", 0), Task("5", "8:30", "9:0", "3", ring, "40", 1)};
  SeedTasks(seeded);
  Open();
  ClickRow(1);
  ASSERT_EQ(app->Table().SelectedRow(), 1);
  EXPECT_EQ(Describe(ChooseFromTaskMenu(kMenuEditTask)),
            (std::vector<std::string>{"menu: 编辑任务||测试音乐||删除任务"}));

  EXPECT_EQ(app->Window().CurrentTab(), kAddPage);
  EXPECT_EQ(Text(ControlId::TaskIdBox), "5");
  // The row's "8:30" and "9:0" are split back into list items: 8 and 30, 9 and 0.
  EXPECT_EQ(SelectedItem(ControlId::StartHourBox), 8);
  EXPECT_EQ(SelectedItem(ControlId::StartMinuteBox), 30);
  EXPECT_EQ(SelectedItem(ControlId::EndHourBox), 9);
  EXPECT_EQ(SelectedItem(ControlId::EndMinuteBox), 0);
  EXPECT_EQ(Text(ControlId::LoopCountBox), "3");
  EXPECT_EQ(Text(ControlId::MusicPathBox), ring);
  EXPECT_EQ(SliderPosition(), 40);
  EXPECT_EQ(Text(ControlId::VolumeValueLabel), "40%");

  // Rewritten files, not the seeded ones left alone.
  ASSERT_TRUE(DeleteFileW(WidenGbk(paths.taskFile).c_str()));
  ASSERT_TRUE(DeleteFileW(WidenGbk(paths.flagFile).c_str()));
  EXPECT_TRUE(Save().empty());
  ExpectTable(seeded);
  // Id 5 is already in the table, so the log speaks of a changed task, not of a new one.
  EXPECT_EQ(LastLogLine(), "T    任务修改,任务编号：5\r\n");
  EXPECT_EQ(app->Window().CurrentTab(), kHomePage);
  ExpectFilesHold(seeded);
}

TEST_F(EditorTest, SavingATaskWhoseMusicWasRemovedWarnsAndKeepsTheOldPath) {
  // The path is put together by hand and no file is made for it, unlike the paths from
  // LibraryFile.
  const std::string gone = paths.soundLibrary + "\\20180101000000gone.mp3";
  SeedTasks({Task("1", "8:0", "8:5", "0", gone, "70", 1)});
  Open();
  ClickRow(0);
  ChooseFromTaskMenu(kMenuEditTask);
  // Only the end minute changes, from 5 to 6. That one difference proves that the row was stored
  // in spite of the warning, with its path, volume and tick kept.
  SelectItem(ControlId::EndMinuteBox, 6);
  EXPECT_EQ(Save(), (std::vector<std::string>{kMissingMusicBox}));
  const TaskRows expected = {Task("1", "8:0", "8:6", "0", gone, "70", 1)};
  ExpectTable(expected);
  ExpectFilesHold(expected);
}

TEST_F(EditorTest, BackOnTheAddTabALoadedTaskBecomesANewTaskWithItsTimesAndLoops) {
  const std::string ring = LibraryFile("ring.mp3");
  SeedTasks({Task("3", "8:30", "9:0", "3", ring, "40", 0)});
  Open();
  ClickRow(0);
  ChooseFromTaskMenu(kMenuEditTask);
  // Editing already shows the Add tab, so the test leaves it and comes back to trigger the reset.
  // The id (3 + 1 = 4), the music and the volume start afresh, while the times and the loop count
  // stay.
  ClickTab(kHomePage);
  ClickTab(kAddPage);
  EXPECT_EQ(Text(ControlId::TaskIdBox), "4");
  EXPECT_EQ(Text(ControlId::MusicPathBox), "");
  EXPECT_EQ(SliderPosition(), 100);
  EXPECT_EQ(Text(ControlId::VolumeValueLabel), "100%");
  EXPECT_EQ(SelectedItem(ControlId::StartHourBox), 8);
  EXPECT_EQ(SelectedItem(ControlId::StartMinuteBox), 30);
  EXPECT_EQ(Text(ControlId::LoopCountBox), "3");
}

// Nothing checks the loop count: what the box holds is what the row gets.
TEST_F(EditorTest, LoopCountTypedOrPastedIsStoredUnchanged) {
  struct Case {
    const char* name;
    bool paste;
    const wchar_t* input;
    const char* stored;
  };
  // The same box treats the two routes differently: typing "x1y" leaves "1", but a paste of "abc"
  // goes in whole.
  const Case cases[] = {
      {"typed minus three", false, L"-3", "-3"},
      {"typed letters are dropped", false, L"x1y", "1"},
      {"pasted letters stay", true, L"abc", "abc"},
  };
  Open();
  HWND edit = Control(ControlId::LoopCountBox);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClickTab(kHomePage);
    ClickTab(kAddPage);
    SetTimes(8, 0, 8, 30);  // a short run: no question about its length
    // The loop count survives a change of tabs, so the text of the case before has to be cleared
    // by hand.
    SetWindowTextW(edit, L"");
    SetFocus(edit);
    if (c.paste) {
      // The clipboard needs an owner window: after EmptyClipboard under a null owner,
      // SetClipboardData would fail.
      ASSERT_TRUE(OpenClipboard(app->Window().Handle()));
      EmptyClipboard();
      // The clipboard text must end with a zero, which wcslen leaves out: "abc" takes (3 + 1) * 2
      // = 8 bytes.
      const size_t bytes = (wcslen(c.input) + 1) * sizeof(wchar_t);
      HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
      memcpy(GlobalLock(memory), c.input, bytes);
      GlobalUnlock(memory);
      // From here on the system owns the memory, so it isn't freed here.
      SetClipboardData(CF_UNICODETEXT, memory);
      CloseClipboard();
      SendMessageW(edit, WM_PASTE, 0, 0);
    } else {
      // The characters are posted, so they wait in the queue and reach the box only when Pump
      // runs.
      for (const wchar_t* ch = c.input; *ch; ++ch) PostMessageW(edit, WM_CHAR, *ch, 0);
      Pump();
    }
    EXPECT_EQ(Text(ControlId::LoopCountBox), c.stored);
    // The count before the save is the index of the row that the save will add.
    const int32_t row = app->Table().RowCount();
    // Coming back to the tab emptied the music path, so the warning comes up here. Save presses OK
    // on it, and its text isn't checked in this test.
    Save();
    EXPECT_EQ(app->Table().CellText(row, Column::LoopCount), c.stored);
    EXPECT_EQ(DecodeTaskFile(ReadFileBytes(paths.taskFile)).back().Cell(Column::LoopCount), c.stored);
  }
}

// The window's first times, 0:00 to 0:00 with loop count 0, play a whole
// day: the question comes, and No leaves the editor showing the task.
TEST_F(EditorTest, ARunOfADayIsSavedOnlyAfterYes) {
  Open();
  ClickTab(kAddPage);
  // With music that exists, the question about the length is the only box left.
  SetImportedMusic(LibraryFile("bell.mp3"));
  const std::string question = "box: 注意： / 该任务将连续播放24小时0分钟，确定保存吗？ / Yes No / exclamation";
  // Save can't be used here: it presses OK, and this box has only Yes and No.
  EXPECT_EQ(Describe(WithModals({test::PressButton(IDNO)}, [&] { Click(ControlId::AddSaveButton); })),
            std::vector<std::string>{question});
  EXPECT_EQ(app->Table().RowCount(), 0);
  EXPECT_EQ(app->Window().CurrentTab(), kAddPage);
  EXPECT_EQ(Text(ControlId::TaskIdBox), "1");
  EXPECT_FALSE(PathExists(paths.taskFile)) << "nothing was saved";
  // The second click must ask again, so the No before it isn't remembered as an answer.
  EXPECT_EQ(Describe(WithModals({test::PressButton(IDYES)}, [&] { Click(ControlId::AddSaveButton); })),
            std::vector<std::string>{question});
  ASSERT_EQ(app->Table().RowCount(), 1);
  EXPECT_EQ(app->Table().CellText(0, Column::StartTime), "0:0");
  EXPECT_EQ(app->Table().CellText(0, Column::EndTime), "0:0");
}

TEST_F(EditorTest, SliderMovedToOneShowsOnePercentAndStoresOne) {
  Open();
  ClickTab(kAddPage);
  HWND slider = Control(ControlId::VolumeSlider);
  SetFocus(slider);
  // Home moves the slider to its lowest position, which is 1 and not 0.
  SendMessageW(slider, WM_KEYDOWN, VK_HOME, 0);
  SendMessageW(slider, WM_KEYUP, VK_HOME, 0);
  Pump();
  EXPECT_EQ(SliderPosition(), 1);
  EXPECT_EQ(Text(ControlId::VolumeValueLabel), "1%");
  SetImportedMusic(LibraryFile("quiet.mp3"));
  SetTimes(8, 0, 8, 30);
  EXPECT_TRUE(Save().empty());
  EXPECT_EQ(app->Table().CellText(0, Column::Volume), "1");
  // The file holds the bare number; the percent sign belongs to the label only.
  EXPECT_EQ(DecodeTaskFile(ReadFileBytes(paths.taskFile)).at(0).Cell(Column::Volume), "1");
}

}  // namespace
}  // namespace qom
