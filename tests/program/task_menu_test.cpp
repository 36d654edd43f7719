/*
 * Drives the task list's popup menu, test playback and task deletion through CommandWorld, whose
 * table, menu, player, prompts, files and log record what the commands do. A test typically builds
 * a fresh world, selects a row, sets the scripted menu choice or box answer, calls a taskMenu
 * method and compares the records. The answers have to be set before the call, because the command
 * asks and acts within it. The journal keeps player, box, file, log and save calls in one
 * sequence, so comparing its entries checks their order too.
 */
#include "program/task_menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "fakes/command_world.h"

namespace qom {
namespace {

using namespace fakes;

using Calls = std::vector<std::string>;

// The table has a row but SetSelectedRow is not called, so a filled table alone must not open the
// menu at the pointer.
TEST(ShowTaskMenu, NeedsARowSelectedBeforehand) {
  CommandWorld world;
  world.AddRowWithId("1");
  world.menu.pointer = {100, 200};
  world.taskMenu.ShowTaskMenu();
  EXPECT_TRUE(world.menu.shownAt.empty());
}

TEST(ShowTaskMenu, PopsUpBesideThePointerAndRunsTheChosenItem) {
  CommandWorld world;
  world.table.SetSelectedRow(world.AddRow({"4", "8:30", "9:0", "3", "", "40"}));
  world.menu.pointer = {100, 200};
  world.menu.chosenItem = kMenuEditTask;

  world.taskMenu.ShowTaskMenu();

  ASSERT_EQ(world.menu.shownAt.size(), 1u);
  // The menu opens 3 to the right of the pointer and 3 below it: 100 becomes 103 and 200 becomes
  // 203.
  EXPECT_EQ(world.menu.shownAt[0].x, 103);
  EXPECT_EQ(world.menu.shownAt[0].y, 203);
  // The edit item shows in two effects: the view moves to the Add page, and the editor holds ID 4
  // of the selected row.
  EXPECT_EQ(world.view.tab, kAddPage);
  EXPECT_EQ(world.view.taskId, "4");
}

// From the keyboard the menu opens at the selected row, not at the pointer.
TEST(ShowTaskMenuAtRow, OpensAtTheSelectedRowAndRunsTheChosenItem) {
  CommandWorld world;
  world.AddRowWithId("1");
  world.table.SetSelectedRow(world.AddRow({"4", "8:30", "9:0", "3", "", "40"}));
  // The pointer is put far from the row, so a position taken from it by mistake could not pass for
  // the expected 10 and 140.
  world.menu.pointer = {500, 600};
  world.menu.chosenItem = kMenuEditTask;
  world.player.SetState(1);

  world.taskMenu.ShowTaskMenuAtRow();

  // The menu is asked for the place of row index 1, the second row, and not for task ID 4.
  EXPECT_EQ(world.menu.rowsAsked, std::vector<int32_t>{1});
  ASSERT_EQ(world.menu.shownAt.size(), 1u);
  EXPECT_EQ(world.menu.shownAt[0].x, 10);
  EXPECT_EQ(world.menu.shownAt[0].y, 140);
  // State 1 means music is playing, so the keyboard way must also refresh the caption before the
  // menu appears.
  EXPECT_EQ(world.menu.shownCaptions, std::vector<std::string>{kStopMusicCaption});
  EXPECT_EQ(world.view.taskId, "4");
}

TEST(ShowTaskMenuAtRow, WithoutASelectedRowShowsNothing) {
  CommandWorld world;
  world.AddRowWithId("1");
  world.taskMenu.ShowTaskMenuAtRow();
  EXPECT_TRUE(world.menu.shownAt.empty());
  // The selection is checked first: without one, the menu is not even asked where a row lies.
  EXPECT_TRUE(world.menu.rowsAsked.empty());
}

TEST(ShowTaskMenu, ADismissedMenuDoesNothing) {
  CommandWorld world;
  world.table.SetSelectedRow(world.AddRowWithId("1"));
  // A choice of 0 stands for a menu closed without a pick. The menu was shown once, yet the row,
  // the tab and the journal must be as before.
  world.menu.chosenItem = 0;
  world.taskMenu.ShowTaskMenu();
  EXPECT_EQ(world.menu.shownAt.size(), 1u);
  EXPECT_EQ(world.table.RowCount(), 1);
  EXPECT_EQ(world.view.tab, kHomePage);
  EXPECT_TRUE(world.journal.Entries().empty());
}

// The caption says what a click will do, whatever the last click left there.
TEST(ShowTaskMenu, NamesTheTestItemAfterWhatTheClickWillDo) {
  // Only playState decides the caption: 1 gives the stop text, 0 and -1 both give the test text.
  // In three of the five cases captionBefore is the wrong one, so leaving the old caption in place
  // would fail there.
  const struct {
    const char* what;
    int32_t playState;
    const char* captionBefore;
    const char* captionShown;
  } cases[] = {
      {"a scheduled bell plays", 1, kTestMusicCaption, kStopMusicCaption},
      {"a test plays", 1, kStopMusicCaption, kStopMusicCaption},
      {"a test ended by itself", 0, kStopMusicCaption, kTestMusicCaption},
      {"paused at a task's end", -1, kStopMusicCaption, kTestMusicCaption},
      {"nothing played yet", 0, kTestMusicCaption, kTestMusicCaption},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CommandWorld world;
    world.table.SetSelectedRow(world.AddRowWithId("1"));
    world.player.SetState(c.playState);
    world.menu.caption = c.captionBefore;
    world.taskMenu.ShowTaskMenu();
    // The list holds exactly one caption, the one the menu carried while it was shown, so a
    // correction made after showing would come too late.
    EXPECT_EQ(world.menu.shownCaptions, std::vector<std::string>{c.captionShown});
    EXPECT_TRUE(world.journal.Entries().empty()) << "showing the menu plays or stops nothing";
  }
}

// State 1 takes the stopping branch: end the music, put the own process's volume back to 1.0 and
// name the item for testing. In any other state the file is looked for first, then the volume is
// set from the row and the music started. The caption turns to stop only if that start succeeds.
TEST(ToggleTestPlayback, PausesAnyPlaybackOrPlaysTheSelectedTaskOnce) {
  const std::string music = std::string(kLibrary) + "\\bell.mp3";
  const struct {
    const char* what;
    int32_t playState;
    // The old caption must not steer the click: a test that ended by itself still shows the stop
    // text, yet state 0 makes the click play again.
    const char* captionBefore;
    bool musicExists;
    // The volume call comes before the play call, so the music does not begin at the former
    // loudness. The row's volume 40 becomes 40 / 100 = 0.4.
    Calls expectedCalls;
    const char* captionAfter;
    // Cases that leave this out let the player start normally. The last two set it, so the start
    // itself fails although the file was found.
    std::optional<PlayOutcome> failure = std::nullopt;
  } cases[] = {
      {"playing (a test or a scheduled task)", 1, kStopMusicCaption, true,
       {EndMusicCall(), VolumeCall(kOwnProcessId, 1.0f)}, kTestMusicCaption},
      {"playing, the task's file is missing", 1, kTestMusicCaption, false,
       {EndMusicCall(), VolumeCall(kOwnProcessId, 1.0f)}, kTestMusicCaption},
      {"a test that ended by itself", 0, kStopMusicCaption, true,
       {VolumeCall(kOwnProcessId, 0.4f), PlayCall(1, music)}, kStopMusicCaption},
      {"paused after a task's end", -1, kTestMusicCaption, true,
       {VolumeCall(kOwnProcessId, 0.4f), PlayCall(1, music)}, kStopMusicCaption},
      // What cannot sound is said as the log says it at a start; a missing
      // file leaves the player alone.
      {"not playing, the file is missing", 0, kTestMusicCaption, false,
       {BoxCall("音乐文件不存在，无法播放：" + music, "错误：", MessageBoxKind::Error)}, kTestMusicCaption},
      {"the file went between the look and the start", 0, kTestMusicCaption, true,
       {VolumeCall(kOwnProcessId, 0.4f), PlayCall(1, music),
        BoxCall("音乐文件不存在，无法播放：" + music, "错误：", MessageBoxKind::Error)},
       kTestMusicCaption, PlayOutcome::kFileMissing},
      {"the file is no MP3", -1, kTestMusicCaption, true,
       {VolumeCall(kOwnProcessId, 0.4f), PlayCall(1, music),
        BoxCall("音乐文件无法播放（不是MP3）：" + music, "错误：", MessageBoxKind::Error)},
       kTestMusicCaption, PlayOutcome::kNotPlayable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CommandWorld world;
    // Without the file the row still names bell.mp3, so the error box is expected to quote that
    // same path. While music plays the file does not matter, as stopping needs none.
    if (c.musicExists) world.AddLibraryFile("bell.mp3");
    world.table.SetSelectedRow(world.AddRow({"1", "8:0", "8:30", "0", music, "40"}));
    world.player.SetState(c.playState);
    world.player.SetFailure(c.failure);
    world.menu.caption = c.captionBefore;

    // Going through RunMenuCommand rather than calling the toggle directly also checks that the
    // menu item leads to it.
    world.taskMenu.RunMenuCommand(kMenuTestMusic);

    EXPECT_EQ(world.journal.Entries(), c.expectedCalls);
    EXPECT_EQ(world.menu.caption, c.captionAfter);
  }
}

TEST(ToggleTestPlayback, TwoClicksStartAndStopATest) {
  CommandWorld world;
  const std::string music = world.AddLibraryFile("bell.mp3");
  world.table.SetSelectedRow(world.AddRow({"1", "8:0", "8:30", "0", music, "100"}));

  // The player's state is not set by hand here: the first click's start must leave it playing, and
  // that sends the second click into the stopping branch.
  world.taskMenu.ToggleTestPlayback();
  EXPECT_EQ(world.menu.caption, kStopMusicCaption);
  world.taskMenu.ToggleTestPlayback();

  EXPECT_EQ(world.menu.caption, kTestMusicCaption);
  // Both volumes are 1.0 for different reasons: the first is the row's 100 / 100, the second is
  // the reset after stopping.
  EXPECT_EQ(world.journal.Entries(), (Calls{VolumeCall(kOwnProcessId, 1.0f), PlayCall(1, music), EndMusicCall(),
                                          VolumeCall(kOwnProcessId, 1.0f)}));
}

// The program folder was copied from D:\\old: the task names the old
// library, and this copy's library has the file.
TEST(ToggleTestPlayback, PlaysTheSameFileOfThisCopysLibraryWhenTheStoredOneIsGone) {
  CommandWorld world;
  const std::string own = world.AddLibraryFile("bell.mp3");
  world.table.SetSelectedRow(world.AddRow({"1", "8:0", "8:30", "0", "D:\\old\\QOMdata\\sound\\bell.mp3", "40"}));
  world.taskMenu.ToggleTestPlayback();
  // The play call must carry the path of this copy's file and not the stored one, while the volume
  // still comes from the row.
  EXPECT_EQ(world.journal.Entries(), (Calls{VolumeCall(kOwnProcessId, 0.4f), PlayCall(1, own)}));
}

// Time and task ID are fixed in the text, so it fits only tests that delete task 1 under the
// world's clock.
const char kDeletedLine[] = "20180509 153000    任务删除,任务编号：1\r\n";
// The path appears as the row spells it, not in a normalised form, so callers pass the cell's
// text.
std::string KeptLine(const std::string& path) {
  return "20180509 153000    音乐文件仍被使用或不在音乐库中，未删除：" + path + "\r\n";
}

// A library file named by the selected row 0 and an ordinary second task.
struct DeleteWorld : CommandWorld {
  // The second task has no music, so it cannot count as another user of bell.mp3. Deleting row 0
  // moves task 2 up to index 0, which is where the tests look for it.
  DeleteWorld() {
    music = AddLibraryFile("bell.mp3");
    table.SetSelectedRow(AddRow({"1", "8:0", "8:30", "0", music, "100"}));
    AddRow({"2", "9:0", "9:30", "0", "", "100"});
  }
  std::string music;
};

TEST(DeleteTask, AsksAboutTheMusicFileAndFollowsTheAnswer) {
  // Yes drops the file and the row, No drops the row only, and Cancel drops neither and must not
  // save.
  const struct {
    MessageBoxAnswer answer;
    bool fileKept;
    int rowsAfter;
    int saves;
  } cases[] = {
      {MessageBoxAnswer::Yes, false, 1, 1},
      {MessageBoxAnswer::No, true, 1, 1},
      {MessageBoxAnswer::Cancel, true, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    DeleteWorld world;
    world.prompts.answer = c.answer;

    world.taskMenu.RunMenuCommand(kMenuDeleteTask);

    // The check has to stop the test here, because the next lines read boxes[0].
    ASSERT_EQ(world.prompts.boxes.size(), 1u);
    EXPECT_EQ(world.prompts.boxes[0].text, "是否删除音乐文件？");
    EXPECT_EQ(world.prompts.boxes[0].title, "注意：");
    EXPECT_EQ(world.prompts.boxes[0].kind, MessageBoxKind::YesNoCancelQuestion);
    EXPECT_EQ(world.files.HasFile(world.music), c.fileKept);
    EXPECT_EQ(world.table.RowCount(), c.rowsAfter);
    EXPECT_EQ(world.table.CellText(0, Column::TaskId), c.rowsAfter == 1 ? "2" : "1");
    EXPECT_EQ(world.saves, c.saves);
    // Yes and No leave the same single line: a file that was deleted as asked gets no line of its
    // own.
    EXPECT_EQ(world.log.Lines(), c.rowsAfter == 1 ? std::vector<std::string>{kDeletedLine} : std::vector<std::string>{});
  }
}

TEST(DeleteTask, SavesRightAfterTheRowIsGone) {
  DeleteWorld world;
  world.prompts.answer = MessageBoxAnswer::Yes;
  world.taskMenu.DeleteTask();
  // The order is question, file removal, log line, save. The save comes last because a table
  // stored before the row went would bring the task back at the next load.
  EXPECT_EQ(world.journal.Entries(),
            (Calls{BoxCall("是否删除音乐文件？", "注意：", MessageBoxKind::YesNoCancelQuestion),
                   RemoveCall(world.music), LogCall(kDeletedLine), SaveCall()}));
}

// Only the task's own file of the sound library may go: the user is asked
// all the same, Yes removes the task and says why the file stayed, No
// removes the task quietly, Cancel keeps both.
TEST(DeleteTask, AsksButKeepsAFileOutsideTheLibraryOrUsedByAnotherTask) {
  // The first nine paths are not a plain file lying directly in the library folder; the last four
  // are, but the second task uses the same file. That use must be recognised across letter case, a
  // dot segment, and an old folder whose missing file resolves to this library's file of that
  // name.
  const struct {
    const char* what;
    const char* path;
    const char* otherTaskPath;  // the second task's music
  } cases[] = {
      {"outside the program", "C:\\Windows\\system32\\kernel32.dll", ""},
      {"the program's own files", "C:\\qom\\QOMdata\\qomin2.ebb", ""},
      {"climbs out of the library", "C:\\qom\\QOMdata\\sound\\..\\qomin2.ebb", ""},
      {"climbs out with slashes", "C:\\qom\\QOMdata\\sound\\../qomin2.ebb", ""},
      {"a library sub-folder", "C:\\qom\\QOMdata\\sound\\old\\a.mp3", ""},
      {"a folder named like the library", "C:\\qom\\QOMdata\\soundtrack\\a.mp3", ""},
      {"the library folder itself", "C:\\qom\\QOMdata\\sound", ""},
      {"the library with a trailing dot", "C:\\qom\\QOMdata\\sound\\.", ""},
      {"a pattern", "C:\\qom\\QOMdata\\sound\\*", ""},
      {"another task names it", "C:\\qom\\QOMdata\\sound\\shared.mp3", "C:\\qom\\QOMdata\\sound\\shared.mp3"},
      {"another task names it in other case", "C:\\qom\\QOMdata\\sound\\shared.mp3",
       "c:\\QOM\\qomdata\\SOUND\\SHARED.MP3"},
      {"another task names it in another spelling", "C:\\qom\\QOMdata\\sound\\shared.mp3",
       "C:\\qom\\QOMdata\\sound\\.\\shared.mp3"},
      {"another task names its name in the old folder", "C:\\qom\\QOMdata\\sound\\shared.mp3",
       "D:\\old\\QOMdata\\sound\\shared.mp3"},
  };
  const MessageBoxAnswer answers[] = {MessageBoxAnswer::Yes, MessageBoxAnswer::No, MessageBoxAnswer::Cancel};
  for (const auto& c : cases) {
    for (const MessageBoxAnswer answer : answers) {
      SCOPED_TRACE(std::string(c.what) + ", answer " + std::to_string(static_cast<int>(answer)));
      CommandWorld world;
      // These files and folders exist so that a path is refused by the rule and not because
      // nothing is there. The file x.mp3 gives the pattern something it could match.
      world.files.AddFolder("C:\\Windows");
      world.files.AddFolder("C:\\Windows\\system32");
      world.files.AddFile("C:\\Windows\\system32\\kernel32.dll");
      world.files.AddFile("C:\\qom\\QOMdata\\qomin2.ebb");
      world.files.AddFolder("C:\\qom\\QOMdata\\sound\\old");
      world.files.AddFile("C:\\qom\\QOMdata\\sound\\old\\a.mp3");
      world.files.AddFolder("C:\\qom\\QOMdata\\soundtrack");
      world.files.AddFile("C:\\qom\\QOMdata\\soundtrack\\a.mp3");
      world.files.AddFile("C:\\qom\\QOMdata\\sound\\shared.mp3");
      world.files.AddFile("C:\\qom\\QOMdata\\sound\\x.mp3");
      world.table.SetSelectedRow(world.AddRow({"1", "8:0", "8:30", "0", c.path, "100"}));
      world.AddRow({"2", "9:0", "9:30", "0", c.otherTaskPath, "100"});
      world.prompts.answer = answer;

      world.taskMenu.DeleteTask();

      ASSERT_EQ(world.prompts.boxes.size(), 1u);
      EXPECT_EQ(world.prompts.boxes[0].text, "是否删除音乐文件？");
      // Attempts are checked rather than the files themselves, since a removal that was tried and
      // failed would also leave the files in place.
      EXPECT_TRUE(world.files.removeAttempts.empty());
      const bool deleted = answer != MessageBoxAnswer::Cancel;
      EXPECT_EQ(world.table.RowCount(), deleted ? 1 : 2);
      EXPECT_EQ(world.table.CellText(0, Column::TaskId), deleted ? "2" : "1");
      EXPECT_EQ(world.saves, deleted ? 1 : 0);
      // Yes logs why the file stayed and then the deletion, No logs the deletion alone, and Cancel
      // logs nothing.
      std::vector<std::string> lines;
      if (answer == MessageBoxAnswer::Yes) lines.push_back(KeptLine(c.path));
      if (deleted) lines.push_back(kDeletedLine);
      EXPECT_EQ(world.log.Lines(), lines);
    }
  }
}

TEST(DeleteTask, AMissingFileAsksNothingAndTheRowGoes) {
  CommandWorld world;
  // The path lies in the library, but the file is never added. There is nothing to ask about, so
  // the row goes without any confirmation when deleted from the menu.
  world.table.SetSelectedRow(world.AddRow({"1", "8:0", "8:30", "0", std::string(kLibrary) + "\\gone.mp3", "100"}));
  world.AddRowWithId("2");
  world.taskMenu.DeleteTask();
  EXPECT_TRUE(world.prompts.boxes.empty());
  EXPECT_TRUE(world.files.removeAttempts.empty());
  EXPECT_EQ(world.table.RowCount(), 1);
  EXPECT_EQ(world.saves, 1);
  EXPECT_EQ(world.log.Lines(), std::vector<std::string>{kDeletedLine});
}

// From a copied folder the task's file is this copy's library file of the
// same name; Yes deletes that one.
TEST(DeleteTask, TheFileOfAMovedFolderIsThisCopysLibraryFile) {
  CommandWorld world;
  const std::string own = world.AddLibraryFile("bell.mp3");
  world.table.SetSelectedRow(world.AddRow({"1", "8:0", "8:30", "0", "D:\\old\\QOMdata\\sound\\bell.mp3", "100"}));
  world.prompts.answer = MessageBoxAnswer::Yes;
  world.taskMenu.DeleteTask();
  EXPECT_EQ(world.prompts.boxes.size(), 1u);
  // The attempt names this copy's file; the stored path on D: must not be tried.
  EXPECT_EQ(world.files.removeAttempts, Calls{own});
  EXPECT_EQ(world.table.RowCount(), 0);
}

TEST(DeleteTask, ALibraryPathInOtherLetterCaseIsStillTheLibrary) {
  CommandWorld world;
  world.AddLibraryFile("bell.mp3");
  // Windows file names ignore letter case, so this spelling names the bell.mp3 added above.
  const std::string spelled = "c:\\QOM\\qomdata\\SOUND\\bell.mp3";
  world.table.SetSelectedRow(world.AddRow({"1", "8:0", "8:30", "0", spelled, "100"}));
  world.prompts.answer = MessageBoxAnswer::Yes;
  world.taskMenu.DeleteTask();
  EXPECT_EQ(world.prompts.boxes.size(), 1u);
  // The removal gets the path as the row spells it, and the file is then gone under its usual
  // spelling too.
  EXPECT_EQ(world.files.removeAttempts, Calls{spelled});
  EXPECT_FALSE(world.files.HasFile(std::string(kLibrary) + "\\bell.mp3"));
}

TEST(DeleteTask, AFileThatCannotBeDeletedStillLosesTheRow) {
  DeleteWorld world;
  // The deletion is attempted and fails. The task must go all the same, or it could not be removed
  // while its file is locked.
  world.files.MakeUndeletable(world.music);
  world.prompts.answer = MessageBoxAnswer::Yes;
  world.taskMenu.DeleteTask();
  EXPECT_TRUE(world.files.HasFile(world.music));
  EXPECT_EQ(world.table.RowCount(), 1);
  EXPECT_EQ(world.prompts.boxes.size(), 1u) << "no second box reports the failure";
}

TEST(DeleteTask, TheLastRowsIdIsHandedOutAgain) {
  CommandWorld world;
  world.AddRowWithId("1");
  world.table.SetSelectedRow(world.AddRowWithId("2"));
  world.taskMenu.DeleteTask();
  world.view.tab = kAddPage;
  world.editor.PrefillNewTask();
  // With task 2 gone, 1 is the highest ID left, so the next new task is offered 2 and not 3.
  EXPECT_EQ(world.view.taskId, "2");
}

// One key press must not lose a task: without the music question the key
// asks about the task; with it, that question and its Cancel are enough.
TEST(DeleteTaskByKey, AsksAboutTheTaskWhenItsMusicIsMissingAndElseAsTheMenuDoes) {
  const std::string taskQuestion =
      BoxCall("确定删除任务ID：1吗？", "注意：", MessageBoxKind::YesNoWarning);
  const std::string musicQuestion = BoxCall("是否删除音乐文件？", "注意：", MessageBoxKind::YesNoCancelQuestion);
  // No means opposite things in the two boxes: to the task question it keeps the row, leaving 2
  // rows, while to the music question it keeps only the file and the row goes, leaving 1. A closed
  // box counts as Cancel, which keeps the row in both.
  const struct {
    const char* what;
    bool musicThere;
    MessageBoxAnswer answer;
    Calls boxes;
    int rowsAfter;
  } cases[] = {
      {"missing music, Yes", false, MessageBoxAnswer::Yes, {taskQuestion}, 1},
      {"missing music, No", false, MessageBoxAnswer::No, {taskQuestion}, 2},
      {"missing music, the box closed", false, MessageBoxAnswer::Cancel, {taskQuestion}, 2},
      {"music there, No (keep the file)", true, MessageBoxAnswer::No, {musicQuestion}, 1},
      {"music there, Cancel", true, MessageBoxAnswer::Cancel, {musicQuestion}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CommandWorld world;
    const std::string music = c.musicThere ? world.AddLibraryFile("bell.mp3") : std::string(kLibrary) + "\\gone.mp3";
    world.table.SetSelectedRow(world.AddRow({"1", "8:0", "8:30", "0", music, "100"}));
    world.AddRowWithId("2");
    world.prompts.answer = c.answer;
    world.taskMenu.DeleteTaskByKey();
    Calls boxes;
    // The boxes are rebuilt from the prompts because the journal also holds log and save entries.
    // Comparing the whole list proves that one question is asked and not two.
    for (const ShownBox& box : world.prompts.boxes) boxes.push_back(BoxCall(box.text, box.title, box.kind));
    EXPECT_EQ(boxes, c.boxes);
    ASSERT_EQ(world.table.RowCount(), c.rowsAfter);
    EXPECT_EQ(world.table.CellText(0, Column::TaskId), c.rowsAfter == 1 ? "2" : "1");
    EXPECT_EQ(world.saves, c.rowsAfter == 1 ? 1 : 0);
    EXPECT_EQ(world.log.Lines(), c.rowsAfter == 1 ? Calls{kDeletedLine} : Calls{});
  }
}

TEST(DeleteTaskByKey, WithoutASelectionAsksAndChangesNothing) {
  CommandWorld world;
  world.AddRowWithId("1");
  world.taskMenu.DeleteTaskByKey();
  // No selection must not be mistaken for missing music, which would bring up the task question.
  EXPECT_TRUE(world.prompts.boxes.empty());
  EXPECT_EQ(world.table.RowCount(), 1);
}

TEST(DeleteTask, WithoutASelectionChangesNothing) {
  CommandWorld world;
  world.AddRowWithId("1");
  world.taskMenu.DeleteTask();
  EXPECT_EQ(world.table.RowCount(), 1);
  // The command has to return before its save, not merely find no row to remove.
  EXPECT_EQ(world.saves, 0);
}

}  // namespace
}  // namespace qom
