// The task list's pop-up menu in the real window: when it shows, test
// playback against a recording player, deleting a task with each answer,
// and the files on disk right after a delete or a tick.
#include <gtest/gtest.h>

#include "common/gbk_literals.h"
#include "support/app_window_fixture.h"

namespace qom {
namespace {

using test::Describe;
using test::FlagFileText;
using test::ReadFileBytes;
using test::Task;

// Opens the application's window over seeded task files, works the task list's menu with mouse
// input, and compares four results: the menus and boxes shown, the calls recorded by the fake
// services, the table's rows, and the bytes on disk. WithModals and ChooseFromTaskMenu take the
// answers for the modal windows an action brings up and return what was seen; Describe turns that
// into strings like the three below. Seeding comes before Open, because the window loads its table
// from those files.
const char kMenu[] = "menu: 编辑任务||测试音乐||删除任务";
// The middle entry is one command, kMenuTestMusic, whose caption changes with playback; the other
// two entries stay the same.
const char kMenuWhilePlaying[] = "menu: 编辑任务||停止播放||删除任务";
const char kDeleteQuestion[] = "box: 注意： / 是否删除音乐文件？ / Yes No Cancel / question";

class TaskMenuTest : public test::AppWindowTest {
 protected:
  // Returns the calls recorded since the last time it was asked and moves the mark past them, so
  // each step of a test is compared with its own calls only. The first use also covers whatever
  // was recorded while the window opened.
  std::vector<std::string> NewCalls() {
    const std::vector<std::string> fresh = services.calls.EntriesFrom(_seenCalls);
    _seenCalls += fresh.size();
    return fresh;
  }
  // Volume is set for this process, on a scale where a task's "40" becomes 0.4 and full volume is
  // 1.0.
  std::string Volume(float level) { return fakes::VolumeCall(GetCurrentProcessId(), level); }
  // Ids in row order, taken from the table in memory; the file on disk is compared separately.
  std::vector<std::string> TaskIds() {
    std::vector<std::string> ids;
    for (const TaskRow& row : *app->Table().SharedRows()) ids.push_back(row.Cell(Column::TaskId));
    return ids;
  }

 private:
  size_t _seenCalls = 0;
};

TEST_F(TaskMenuTest, TestMusicPausesAnyPlaybackOrPlaysTheSelectedTaskOnce) {
  const std::string bell = LibraryFile("bell.mp3");
  const std::string gong = LibraryFile("gong.mp3");
  SeedTasks({Task("1", "8:0", "8:5", "0", bell, "40"), Task("2", "9:0", "9:5", "0", gong, "75"),
             Task("3", "11:0", "11:5", "0", paths.soundLibrary + "\\gone.mp3", "50")});
  Open();
  EXPECT_EQ(MenuCaption(kMenuTestMusic), "测试音乐");

  struct Step {
    const char* what;
    int row;
    int32_t playerState;  // set before the click; -2 leaves the player as it is
    std::vector<std::string> calls;
    const char* captionShown;
    const char* captionAfter;
    std::string box = {};  // the box that follows the menu, if any
  };
  // The steps are one chain and their order matters: a step with -2 starts from the player state
  // the step before it left. Step 1 starts the bell, so step 2 finds it playing and pauses it, and
  // step 3 can then play it again. Pausing also puts the volume back to 1.0, which is why those
  // steps expect two calls.
  const std::vector<Step> steps = {
      {"nothing plays: the task plays once at its volume", 0, -2, {Volume(0.4f), fakes::PlayCall(1, bell)}, kMenu, "停止播放"},
      {"the test plays: paused, full volume, caption back", 0, -2, {fakes::EndMusicCall(), Volume(1.0f)}, kMenuWhilePlaying,
       "测试音乐"},
      {"paused counts as not playing", 0, -2, {Volume(0.4f), fakes::PlayCall(1, bell)}, kMenu, "停止播放"},
      {"ended by itself: the menu offers the test again", 0, 0, {Volume(0.4f), fakes::PlayCall(1, bell)}, kMenu,
       "停止播放"},
      {"a scheduled playback is paused too", 1, 1, {fakes::EndMusicCall(), Volume(1.0f)}, kMenuWhilePlaying, "测试音乐"},
      {"a scheduled bell starts: the menu offers to stop it", 1, 1, {fakes::EndMusicCall(), Volume(1.0f)},
       kMenuWhilePlaying, "测试音乐"},
      {"paused after its end time: the selected task plays", 1, -1, {Volume(0.75f), fakes::PlayCall(1, gong)}, kMenu,
       "停止播放"},
      {"a missing file: the box says so, the player is left alone", 2, 0, {}, kMenu, "测试音乐",
       "box: 错误： / 音乐文件不存在，无法播放：" + paths.soundLibrary + "\\gone.mp3 / OK / exclamation"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    // Steps that stay on a row keep its selection, so no further click comes between them.
    if (app->Table().SelectedRow() != step.row) ClickRow(step.row);
    // Set after the click and before the menu opens, so captionShown proves that the menu reads
    // the player's state as it is built and not as the last command left it.
    if (step.playerState != -2) services.player.SetState(step.playerState);
    std::vector<std::string> shown{step.captionShown};
    std::vector<test::ModalStep> answers;
    // The box follows the menu, so its text is second in the expected list. Only the missing-file
    // step has one; elsewhere an unexpected box makes the lists differ.
    if (!step.box.empty()) {
      shown.push_back(step.box);
      answers.push_back(test::PressButton(IDOK));
    }
    EXPECT_EQ(Describe(ChooseFromTaskMenu(kMenuTestMusic, answers)), shown);
    EXPECT_EQ(NewCalls(), step.calls);
    EXPECT_EQ(MenuCaption(kMenuTestMusic), step.captionAfter);
  }
}

TEST_F(TaskMenuTest, DeleteAsksAboutTheMusicFileAndEachAnswerDoesItsPart) {
  struct Case {
    const char* name;
    int answer;
    bool fileStays;
    bool rowStays;
  };
  // Read the flags as what is left afterwards: Yes leaves neither file nor row, No leaves the
  // file, Cancel leaves both.
  const Case cases[] = {
      {"Yes: file and task go", IDYES, false, false},
      {"No: the task goes, the file stays", IDNO, true, false},
      {"Cancel: nothing changes", IDCANCEL, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Created anew in each pass, since the Yes case deletes it. The second task names no music, so
    // no other task holds on to this file.
    const std::string bell = LibraryFile("20180509095000bell.mp3");
    const TaskRows seeded = {Task("1", "8:0", "8:5", "0", bell, "40", 0), Task("2", "9:0", "9:5", "0", "", "75", 1)};
    SeedTasks(seeded);
    // Taken before the window opens, so the Cancel case also shows that starting the program did
    // not rewrite the file.
    const std::string seededTasks = ReadFileBytes(paths.taskFile);
    Open();
    ClickRow(0);
    EXPECT_EQ(Describe(ChooseFromTaskMenu(kMenuDeleteTask, {test::PressButton(c.answer)})),
              (std::vector<std::string>{kMenu, kDeleteQuestion}));
    EXPECT_EQ(PathExists(bell), c.fileStays);
    const bool deletionLogged = Log().find("    任务删除,任务编号：1\r\n") != std::string::npos;
    EXPECT_EQ(deletionLogged, !c.rowStays) << Log();
    if (c.rowStays) {
      EXPECT_EQ(TaskIds(), (std::vector<std::string>{"1", "2"}));
      EXPECT_EQ(ReadFileBytes(paths.taskFile), seededTasks);
      EXPECT_EQ(ReadFileBytes(paths.flagFile), FlagFileText({0, 1}));
    } else {
      // On disk at once; the key of the row that is gone stays behind.
      EXPECT_EQ(TaskIds(), (std::vector<std::string>{"2"}));
      EXPECT_EQ(ReadFileBytes(paths.taskFile), EncodeTaskFile({seeded[1]}));
      // Seeded flags are 0 and 1. With task 1 gone, task 2 moves to the first key and takes its 1
      // along, while the second key keeps its old 1: {0, 1} becomes {1, 1}.
      EXPECT_EQ(ReadFileBytes(paths.flagFile), FlagFileText({1, 1}));
    }
    Close();
  }
}

// A task file can name any file; deleting a task may only ever cost a file
// of the sound library that no other task plays. The user is asked all the
// same, and Yes says which file stayed.
TEST_F(TaskMenuTest, DeleteAsksButKeepsFilesOutsideTheLibraryAndFilesOtherTasksName) {
  struct Case {
    const char* name;
    std::string music;      // of the deleted task
    std::string otherMusic;  // of the task that stays
  };
  ASSERT_TRUE(EnsureDirectory(paths.soundLibrary));
  const std::string shared = paths.soundLibrary + "\\shared.mp3";
  std::string sharedUpper = shared;
  // Raises a to z by arithmetic: 's' is 115, and 115 - 97 + 65 = 83 is 'S'. Windows ignores letter
  // case in file names, so comparing the two paths byte by byte would miss that they name one
  // file.
  for (char& ch : sharedUpper) ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
  // The path with .. begins with the library's own folder, so a check of the prefix alone would
  // take it for a library file although it leads to the folder above.
  const Case cases[] = {
      {"a file beside the program", run + "\\notes.txt", ""},
      {"a file above the library reached through ..", paths.soundLibrary + "\\..\\keep.mp3", ""},
      {"a library file another task names", shared, shared},
      {"a library file another task names in other letter case", shared, sharedUpper},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Written again for each case; the content read back after the deletion shows that the file is
    // both present and untouched.
    ASSERT_TRUE(test::WriteFileBytes(c.music, "keep me"));
    const TaskRows seeded = {Task("1", "8:0", "8:5", "0", c.music, "40", 1),
                             Task("2", "9:0", "9:5", "0", c.otherMusic, "75", 0)};
    SeedTasks(seeded);
    Open();
    ClickRow(0);
    EXPECT_EQ(Describe(ChooseFromTaskMenu(kMenuDeleteTask, {test::PressButton(IDYES)})),
              (std::vector<std::string>{kMenu, kDeleteQuestion}));
    EXPECT_EQ(ReadFileBytes(c.music), "keep me");
    // Both lines are searched as one string, so the notice about the kept file must come directly
    // before the line about the deleted task.
    EXPECT_NE(test::LogWithoutTimes(Log()).find("T    音乐文件仍被使用或不在音乐库中，未删除：" + c.music +
                                                "\r\nT    任务删除,任务编号：1\r\n"),
              std::string::npos)
        << Log();
    EXPECT_EQ(TaskIds(), (std::vector<std::string>{"2"}));
    EXPECT_EQ(ReadFileBytes(paths.taskFile), EncodeTaskFile({seeded[1]}));
    // The seeded flags are 1 and 0: the remaining task brings its 0 to the first key and the
    // second key keeps its 0.
    EXPECT_EQ(ReadFileBytes(paths.flagFile), FlagFileText({0, 0}));
    Close();
  }
}

TEST_F(TaskMenuTest, DeletingTheLastTaskWithoutItsFileAsksNothingAndFreesItsId) {
  // gone.mp3 is never created, so there is no file to ask about even though the task names one.
  SeedTasks({Task("1", "8:0", "8:5", "0", "", "40", 0),
             Task("2", "9:0", "9:5", "0", paths.soundLibrary + "\\gone.mp3", "75", 1)});
  Open();
  ClickRow(1);
  // No answers are passed, and the expected list holds the menu alone; a question box would make
  // the test fail.
  EXPECT_EQ(Describe(ChooseFromTaskMenu(kMenuDeleteTask)), (std::vector<std::string>{kMenu}));
  EXPECT_EQ(TaskIds(), (std::vector<std::string>{"1"}));
  EXPECT_EQ(DecodeTaskFile(ReadFileBytes(paths.taskFile)).size(), 1u);
  // The add page offers the next id. With only task 1 left that is 2 again, the id just deleted.
  ClickTab(kAddPage);
  EXPECT_EQ(Text(ControlId::TaskIdBox), "2");
}

TEST_F(TaskMenuTest, DismissingTheMenuRunsNothing) {
  const std::string bell = LibraryFile("bell.mp3");
  SeedTasks({Task("1", "8:0", "8:5", "0", bell, "40", 0)});
  const std::string seededTasks = ReadFileBytes(paths.taskFile);
  Open();
  ClickRow(0);
  EXPECT_EQ(Describe(WithModals({test::DismissMenu()}, [&] { RightPressOnRow(0); })),
            (std::vector<std::string>{kMenu}));
  // NewCalls has not been used before in this test, so this covers opening the window as well as
  // the dismissed menu.
  EXPECT_TRUE(NewCalls().empty());
  EXPECT_EQ(app->Window().CurrentTab(), kHomePage);
  EXPECT_EQ(TaskIds(), (std::vector<std::string>{"1"}));
  EXPECT_EQ(ReadFileBytes(paths.taskFile), seededTasks);
}

// The row under the pointer is selected before the menu shows, so the menu
// acts on the row the user pointed at, whichever was selected before.
TEST_F(TaskMenuTest, ARightButtonPressOnARowSelectsItAndTheMenuActsOnIt) {
  // The loop counts 3, 4 and 5 differ, so the edit page's box tells which task it was filled from.
  SeedTasks({Task("1", "8:0", "8:5", "3", "", "40"), Task("2", "9:0", "9:5", "4", "", "75"),
             Task("3", "10:0", "10:5", "5", "", "75")});
  Open();
  HWND list = Control(ControlId::TaskList);
  ASSERT_EQ(app->Table().SelectedRow(), -1);
  EXPECT_EQ(Describe(WithModals({test::ChooseMenuItem(kMenuEditTask)}, [&] { RightPressOnRow(1); })),
            (std::vector<std::string>{kMenu}))
      << "no row was selected";
  EXPECT_EQ(Text(ControlId::TaskIdBox), "2");
  EXPECT_EQ(Text(ControlId::LoopCountBox), "4");

  ClickTab(kHomePage);
  ClickRow(0);
  // Row 0 is selected while the press lands on row 2. Had the menu kept the old selection, task 1
  // would be gone instead of task 3. Neither has music, so no question follows.
  EXPECT_EQ(Describe(WithModals({test::ChooseMenuItem(kMenuDeleteTask)}, [&] { RightPressOnRow(2); })),
            (std::vector<std::string>{kMenu}));
  EXPECT_EQ(TaskIds(), (std::vector<std::string>{"1", "2"}));

  ClickRow(0);
  EXPECT_EQ(Describe(WithModals({test::DismissMenu()}, [&] { RightPressOnRow(1); })),
            (std::vector<std::string>{kMenu}));
  EXPECT_EQ(app->Table().SelectedRow(), 1);
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 1) << "the list shows the row the menu was for";
  // A count of one shows that row 0 lost its selection when row 1 gained it.
  EXPECT_EQ(ListView_GetSelectedCount(list), 1u);
}

TEST_F(TaskMenuTest, ARightButtonPressBelowTheRowsShowsNoMenuAndKeepsTheSelection) {
  SeedTasks({Task("1", "8:0", "8:5", "3", "", "40"), Task("2", "9:0", "9:5", "4", "", "75")});
  Open();
  HWND list = Control(ControlId::TaskList);
  ClickRow(1);
  RECT last{}, client{};
  ListView_GetItemRect(list, 1, &last, LVIR_BOUNDS);
  GetClientRect(list, &client);
  // The press below lands 20 pixels under the last row; this makes sure the point is still inside
  // the list.
  ASSERT_LT(last.bottom + 30, client.bottom) << "the list has room below its rows";
  // DismissMenu stands ready in case a menu does appear, so a failure shows up as a non-empty
  // list.
  EXPECT_TRUE(Describe(WithModals({test::DismissMenu()}, [&] { RightPressAt(MAKELPARAM(40, last.bottom + 20)); })).empty());
  EXPECT_EQ(app->Table().SelectedRow(), 1);
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), 1);
  // The list is not left waiting for a release: the next press works.
  EXPECT_EQ(Describe(WithModals({test::ChooseMenuItem(kMenuEditTask)}, [&] { RightPressOnRow(0); })),
            (std::vector<std::string>{kMenu}));
  EXPECT_EQ(Text(ControlId::TaskIdBox), "1");
}

TEST_F(TaskMenuTest, ADoubleClickShowsTheMenuForItsRow) {
  SeedTasks({Task("1", "8:0", "8:5", "3", "", "40"), Task("2", "9:0", "9:5", "4", "", "75")});
  Open();
  EXPECT_EQ(Describe(WithModals({test::ChooseMenuItem(kMenuEditTask)}, [&] { DoubleClickRow(1); })),
            (std::vector<std::string>{kMenu}));
  // Choosing the edit entry switches to the add page, so the tab and the id box together show that
  // the command ran for row 1.
  EXPECT_EQ(app->Window().CurrentTab(), kAddPage);
  EXPECT_EQ(Text(ControlId::TaskIdBox), "2");
}

TEST_F(TaskMenuTest, ATickOrAClearedBoxIsOnDiskAtOnce) {
  const TaskRows seeded = {Task("1", "8:0", "8:5", "0", "", "40", 0), Task("2", "9:0", "9:5", "0", "", "75", 1)};
  SeedTasks(seeded);
  Open();
  ClickRowBox(0);
  EXPECT_EQ(app->Table().EnabledFlag(0), 1);
  EXPECT_EQ(ReadFileBytes(paths.flagFile), FlagFileText({1, 1}));
  ClickRowBox(1);
  EXPECT_EQ(ReadFileBytes(paths.flagFile), FlagFileText({1, 0}));
  // The expected rows are the seeded ones with only the two state images swapped, so a tick that
  // disturbed another cell in the task file would be noticed.
  TaskRows now = seeded;
  now[0].stateImage = StateImageForFlag(1);
  now[1].stateImage = StateImageForFlag(0);
  EXPECT_EQ(ReadFileBytes(paths.taskFile), EncodeTaskFile(now));
}

}  // namespace
}  // namespace qom
