// The task list's menu, as a user uses it: editing a task and saving it,
// test playback and its stop, and deleting a task with each answer to the
// question about its music file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "support/data_files.h"
#include "support/editor_steps.h"
#include "support/host.h"
#include "support/qom_user.h"
#include "support/wall_clock.h"

namespace qom::e2e {
namespace {

// Times far from now, so that no task of these scenarios starts on its own.
TaskInput FarTask(const std::string& music, int minute = 30) {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const int hour = (now.wHour + 6) % 24;
  return {hour, minute, (hour + 1) % 24, 0, music};
}

std::string TimeText(int hour, int minute) { return std::to_string(hour) + ":" + std::to_string(minute); }

class TaskMenuScenario : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.Copied());
    ASSERT_TRUE(user.Start());
  }
  void TearDown() override {
    if (!user.Running()) return;
    const testing::AssertionResult closed = user.CloseWithEsc();
    if (!HasFailure()) {
      EXPECT_TRUE(closed);
    }
  }
  // Presses the right button on the row and picks the item.
  testing::AssertionResult ChooseFromMenu(int row, int item) {
    user.RightClickRow(row);
    if (!user.ChooseMenuItem(item)) return testing::AssertionFailure() << "the task menu did not open or close";
    return testing::AssertionSuccess();
  }

  test::InstalledCopy folder;
  QomUser user{folder};
};

TEST_F(TaskMenuScenario, EditTaskLoadsTheTaskIntoTheAddTabAndSavingChangesItInPlace) {
  const TaskInput task = FarTask(Music("上课铃.mp3"));
  std::string library;
  ASSERT_TRUE(AddTask(user, task, &library));

  // A double click shows the menu too.
  user.SelectRow(0);
  user.DoubleClickRow(0);
  ASSERT_TRUE(user.ChooseMenuItem(kMenuEdit));
  ASSERT_EQ(user.CurrentTab(), kAddTab);
  EXPECT_EQ(user.Text(ControlId::TaskIdBox), "1");
  EXPECT_EQ(user.Text(ControlId::StartHourBox), std::to_string(task.startHour));
  EXPECT_EQ(user.Text(ControlId::StartMinuteBox), std::to_string(task.startMinute));
  EXPECT_EQ(user.Text(ControlId::EndHourBox), std::to_string(task.endHour));
  EXPECT_EQ(user.Text(ControlId::EndMinuteBox), std::to_string(task.endMinute));
  EXPECT_EQ(user.Text(ControlId::LoopCountBox), "0");
  EXPECT_EQ(user.SliderPosition(), 100);
  EXPECT_EQ(user.Text(ControlId::VolumeValueLabel), "100%");

  ASSERT_TRUE(user.PickItem(ControlId::StartMinuteBox, 45));
  user.TypeLoopCount(L"3");
  ASSERT_TRUE(user.SetVolume(40));
  EXPECT_EQ(user.Text(ControlId::VolumeValueLabel), "40%");
  user.Click(ControlId::AddSaveButton);
  EXPECT_TRUE(user.WaitForLog("    任务修改,任务编号：1\r\n", 5000)) << user.Log();
  EXPECT_EQ(user.CurrentTab(), kHomeTab);

  const TaskCells changed = {"", "1", TimeText(task.startHour, 45), TimeText(task.endHour, task.endMinute), "3",
                             library, "40"};
  const std::vector<ListRow> rows = user.Rows();
  ASSERT_EQ(rows.size(), 1u) << "saving an edited task added a row";
  EXPECT_EQ(rows[0].cells, changed);

  ASSERT_TRUE(user.CloseWithEsc());
  EXPECT_EQ(FileBytes(user.DataFile("qomin2.ebb")), TaskFileBytes({changed}));
}

TEST_F(TaskMenuScenario, SavingWithoutMusicWarnsAndStillAddsTheTask) {
  ASSERT_TRUE(FillEditor(user, FarTask(""), nullptr));
  user.Click(ControlId::AddSaveButton);
  const DialogWindow box = user.WaitForDialog("错误：");
  ASSERT_TRUE(box) << "no message box";
  EXPECT_EQ(box.text, "音乐文件不存在！");
  EXPECT_FALSE(box.hasIcon);
  user.ClickDialogButton(box, IDOK);
  ASSERT_TRUE(user.WaitForDialogToClose(box.window));
  EXPECT_TRUE(user.WaitForLog("    任务新建,任务编号：1\r\n", 5000)) << user.Log();
  const std::vector<ListRow> rows = user.Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].cells.at(5), "");
  EXPECT_EQ(rows[0].stateImage, 1);
}

TEST_F(TaskMenuScenario, TestMusicPlaysTheTaskOnceAndStopPlaybackStopsIt) {
  ASSERT_TRUE(AddTask(user, FarTask(Music("上课铃.mp3")), nullptr));
  ASSERT_TRUE(WaitForSilence(2000));

  ASSERT_TRUE(ChooseFromMenu(0, kMenuTestMusic));
  EXPECT_TRUE(WaitForMusic(4000)) << "测试音乐 played nothing";
  // The same item now reads 停止播放.
  ASSERT_TRUE(ChooseFromMenu(0, kMenuTestMusic));
  EXPECT_TRUE(WaitForSilence(3000)) << "停止播放 did not stop the music";

  // Played once: a four-second file is over after a few seconds.
  ASSERT_TRUE(ChooseFromMenu(0, kMenuTestMusic));
  EXPECT_TRUE(WaitForMusic(4000)) << "测试音乐 after a stop played nothing";
  Sleep(4000);
  EXPECT_TRUE(WaitForSilence(4000)) << "the test playback did not end with its file";

  // The focus is on the task list, where Esc closes the window.
  EXPECT_TRUE(user.CloseWithEsc()) << "Esc after the task menu was used";
}

TEST_F(TaskMenuScenario, DeleteTaskFollowsTheAnswerAboutItsMusicFile) {
  std::string first, second;
  ASSERT_TRUE(AddTask(user, FarTask(Music("上课铃.mp3"), 10), &first));
  ASSERT_TRUE(AddTask(user, FarTask(Music("下课铃.mp3"), 20), &second));
  ASSERT_EQ(user.Rows().size(), 2u);

  const struct {
    int button;
    size_t rowsAfter;
    bool fileKept;
  } answers[] = {{IDCANCEL, 2, true}, {IDNO, 1, true}, {IDYES, 0, false}};
  for (const auto& answer : answers) {
    SCOPED_TRACE("answer " + std::to_string(answer.button));
    const std::vector<ListRow> rows = user.Rows();
    ASSERT_FALSE(rows.empty());
    const std::string music = rows[0].cells.at(5);
    ASSERT_TRUE(ChooseFromMenu(0, kMenuDelete));
    const DialogWindow box = user.WaitForDialog("注意：");
    ASSERT_TRUE(box) << "no question before deleting";
    EXPECT_EQ(box.text, "是否删除音乐文件？");
    EXPECT_TRUE(box.hasIcon);
    user.ClickDialogButton(box, answer.button);
    ASSERT_TRUE(user.WaitForDialogToClose(box.window));
    Sleep(300);
    EXPECT_EQ(user.Rows().size(), answer.rowsAfter);
    EXPECT_EQ(FileExists(music), answer.fileKept) << music;
  }
  // Cancel kept the first task, No removed it and kept its file, Yes
  // removed the second task and its file.
  EXPECT_TRUE(FileExists(first));
  EXPECT_FALSE(FileExists(second));

  ASSERT_TRUE(user.CloseWithEsc());
  EXPECT_EQ(FileBytes(user.DataFile("qomin2.ebb")).size(), 0u) << "the empty table is an empty file";
}

// The menu is for the row under the pointer, whichever row was selected;
// a right click below the rows shows nothing and keeps the selection.
TEST_F(TaskMenuScenario, ARightClickActsOnTheRowUnderThePointer) {
  ASSERT_TRUE(AddTask(user, FarTask(Music("上课铃.mp3"), 10), nullptr));
  ASSERT_TRUE(AddTask(user, FarTask(Music("下课铃.mp3"), 20), nullptr));

  user.SelectRow(0);
  user.RightClickRow(1);
  ASSERT_TRUE(user.ChooseMenuItem(kMenuEdit));
  ASSERT_EQ(user.CurrentTab(), kAddTab);
  EXPECT_EQ(user.Text(ControlId::TaskIdBox), "2");

  user.ClickTab(kHomeTab);
  user.SelectRow(0);
  user.RightClickBelowRows();
  const bool menuShown = user.MenuOpens(1500);
  EXPECT_FALSE(menuShown) << "a menu below the rows";
  if (menuShown) user.PressEsc();
  std::vector<ListRow> rows = user.Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(rows[0].selected);
  EXPECT_FALSE(rows[1].selected);

  user.RightClickRow(1);
  ASSERT_TRUE(user.ChooseMenuItem(kMenuDelete));
  const DialogWindow box = user.WaitForDialog("注意：");
  ASSERT_TRUE(box) << "no question before deleting";
  user.ClickDialogButton(box, IDNO);
  ASSERT_TRUE(user.WaitForDialogToClose(box.window));
  EXPECT_TRUE(user.WaitForLog("    任务删除,任务编号：2\r\n", 5000)) << user.Log();
  rows = user.Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].cells.at(1), "1");
}

}  // namespace
}  // namespace qom::e2e
