// The road of one broadcast, as a user travels it: a task made on the Add
// tab with an imported MP3, ticked on the Home tab, heard on the sound card
// from its start minute to its end minute, saved on closing and back after
// the next start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "support/data_files.h"
#include "support/editor_steps.h"
#include "support/host.h"
#include "support/qom_user.h"
#include "support/wall_clock.h"

namespace qom::e2e {
namespace {

// Enough for the steps between picking the times and the start minute.
constexpr int kLeadSeconds = 30;

void SaveTabScreenshot(const QomUser& user, const char* name) {
  RECT frame{};
  GetWindowRect(user.Window(), &frame);
  Sleep(300);  // painted
  EXPECT_TRUE(SaveScreenshot(std::string(QOM_E2E_SCREENSHOTS) + "/" + name, frame.left, frame.top,
                             frame.right - frame.left, frame.bottom - frame.top));
}

// The library file's name: the time stamp of the import, then the picked name.
void ExpectLibraryName(const std::string& name, LocalTime before, LocalTime after, const std::string& picked) {
  ASSERT_EQ(name.size(), 14 + picked.size()) << name;
  EXPECT_EQ(name.substr(14), picked);
  const std::string stamp = name.substr(0, 14);
  EXPECT_GE(stamp, FileStamp(before)) << name;
  EXPECT_LE(stamp, FileStamp(after)) << name;
}

TEST(RoadOfOneBroadcast, ATaskMadeOnTheAddTabPlaysFromItsStartToItsEndMinuteAndSurvivesARestart) {
  test::InstalledCopy folder;
  ASSERT_TRUE(folder.Copied());
  std::string library;
  TaskCells task;
  PlannedMinute start, end;
  {
    QomUser user(folder);
    ASSERT_TRUE(user.Start());

    // The Add tab shows the next task ID.
    user.ClickTab(kAddTab);
    ASSERT_EQ(user.CurrentTab(), kAddTab);
    EXPECT_EQ(user.Text(ControlId::TaskIdBox), "1");

    start = MinuteAtLeast(kLeadSeconds);
    end = MinuteAfter(start);
    const LocalTime beforeImport = LocalNow();
    ASSERT_TRUE(FillEditor(user, TaskBetween(start, end, Music("上课铃.mp3")), &library));
    const LocalTime afterImport = LocalNow();
    const std::string libraryFolder = user.Folder() + "\\QOMdata\\sound\\";
    ASSERT_EQ(library.substr(0, libraryFolder.size()), libraryFolder);
    ExpectLibraryName(library.substr(libraryFolder.size()), beforeImport, afterImport, "上课铃.mp3");
    EXPECT_EQ(FileBytes(library), FileBytes(Music("上课铃.mp3")));
    EXPECT_EQ(user.Text(ControlId::VolumeValueLabel), "100%");
    SaveTabScreenshot(user, "tab-add.png");

    const LocalTime beforeSave = LocalNow();
    ASSERT_TRUE(SaveNewTask(user, 1));
    const std::vector<std::string> lines = user.LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(MessageOfLine(lines.back()), "    任务新建,任务编号：1");
    EXPECT_GE(StampOfLine(lines.back()), LogStamp(beforeSave));
    EXPECT_LE(StampOfLine(lines.back()), LogStamp(LocalNow()));

    task = {"", "1", TimeText(start), TimeText(end), "0", library, "100"};
    std::vector<ListRow> rows = user.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells, task);
    EXPECT_EQ(rows[0].days, "每天，节假日停") << "a new task plays every day but not on days off";
    EXPECT_EQ(rows[0].stateImage, 1) << "a new task starts not enabled";

    user.ClickRowCheckBox(0);
    rows = user.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].stateImage, 2) << "the click did not tick the task";

    // A stray Esc with the task enabled asks; a stray Enter then answers
    // the default No, which keeps the program and its bell.
    user.PressEsc();
    const DialogWindow question = user.WaitForExitQuestion();
    ASSERT_TRUE(question) << "Esc with an enabled task did not ask";
    EXPECT_EQ(question.title, "注意：");
    EXPECT_TRUE(question.hasIcon);
    user.PressEnterOn(question);
    ASSERT_TRUE(user.WaitForDialogToClose(question.window));
    Sleep(500);
    ASSERT_TRUE(user.Running()) << "No ended the program";

    ASSERT_LT(LocalNow() + 3 * kSecond, start.start) << "the steps took longer than planned";
    EXPECT_TRUE(WaitForSilence(1000)) << "sound before the start minute";

    // The start minute: the music is heard and the start is logged.
    WaitUntil(start.start);
    EXPECT_TRUE(user.WaitForLogInMinute(LogStamp(start.start), "    任务开始播放，任务ID：1", 5000)) << user.Log();
    EXPECT_TRUE(WaitForMusic(5000)) << "no music at the start minute";
    // It loops until the end minute: the file lasts four seconds.
    WaitUntil(end.start - 3 * kSecond);
    EXPECT_GT(SinkLevel(2.0), kMusicLevel) << "the music stopped before the end minute";

    // The end minute: silence, and the stop is logged.
    WaitUntil(end.start);
    EXPECT_TRUE(user.WaitForLogInMinute(LogStamp(end.start), "    任务停止播放，任务ID：1", 5000)) << user.Log();
    EXPECT_TRUE(WaitForSilence(5000)) << "the music goes on after the end minute";
    Sleep(2000);
    EXPECT_LT(SinkLevel(2.0), kSilenceLevel) << "the music came back after the end minute";
    SaveTabScreenshot(user, "tab-home.png");
    user.ClickTab(kSettingsTab);
    SaveTabScreenshot(user, "tab-settings.png");

    ASSERT_TRUE(user.CloseWithEscAnsweringYes());

    EXPECT_EQ(FileBytes(user.DataFile("qomin2.ebb")), TaskFileBytes({task}))
        << Dump(FileBytes(user.DataFile("qomin2.ebb")));
    EXPECT_EQ(FileBytes(user.DataFile("qomin3.ini")), IniFileBytes("列表框单选", {{"0", "1"}}))
        << Dump(FileBytes(user.DataFile("qomin3.ini")));
    // The copy started with the time sync's box cleared; the others follow it.
    std::vector<uint8_t> settings = IniFileBytes("选择框", {{"选择框自动校准时间", "假"}, {"选择框1定时关机", "假"}, {"选择框开机启动", "假"}, {"选择框睡眠唤醒", "假"}, {"选择框仅工作日", "假"},
                                             {"选择框广播时取消静音", "真"}, {"选择框同时校准电脑时间", "假"}});
    const std::vector<uint8_t> powerOffTime = IniFileBytes("定时关机", {{"时", "0"}, {"分", "0"}});
    settings.insert(settings.end(), powerOffTime.begin(), powerOffTime.end());
    EXPECT_EQ(FileBytes(user.DataFile("qomin.ini")), settings) << Dump(FileBytes(user.DataFile("qomin.ini")));
  }

  // The next start: the task is back, ticked, and the totals say so.
  QomUser user(folder);
  ASSERT_TRUE(user.Start());
  const std::vector<ListRow> rows = user.Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].cells, task);
  EXPECT_EQ(rows[0].stateImage, 2);
  const std::vector<std::string> lines = user.LogLines();
  ASSERT_GE(lines.size(), 3u) << user.Log();
  EXPECT_EQ(MessageOfLine(lines[0]), "    启动成功，等待初始化。。");
  EXPECT_EQ(MessageOfLine(lines[1]), "    总任务数：1 启用任务数：1");
  EXPECT_EQ(MessageOfLine(lines[2]), "    初始化通过，运行中。。。");
  for (const std::string& line : lines) EXPECT_FALSE(StampOfLine(line).empty()) << line;
  // A start still inside the end minute handles that minute once more.
  if (lines.size() > 3) {
    ASSERT_EQ(lines.size(), 4u) << user.Log();
    EXPECT_EQ(StampOfLine(lines[3]).substr(0, 13), LogStamp(end.start).substr(0, 13)) << "not the end minute";
    EXPECT_EQ(MessageOfLine(lines[3]), "    任务停止播放，任务ID：1");
  }
  EXPECT_TRUE(user.CloseWithEscAnsweringYes());
}

}  // namespace
}  // namespace qom::e2e
