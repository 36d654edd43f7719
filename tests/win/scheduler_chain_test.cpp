// The whole chain in the real window: the scheduler thread starts and stops
// a task at its minutes, also while a message box holds the UI thread.
#include "app/app_win.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/win_text_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "common/text.h"
#include "tasks/task_file.h"
#include "support/fake_clock.h"
#include "support/fake_services.h"
#include "support/stepped_waiter.h"
#include "support/window_test_support.h"

namespace qom {
namespace {

// The clock of these tests and the scheduler's wake-ups: time passes a
// second at a time, when the test says so, and the scheduler wakes once in
// each second (2 ms past its boundary, as the program's waiter wakes it).
struct SteppedTime {
  explicit SteppedTime(int hour, int minute, int second) : clock(fakes::At(2018, 5, 9, hour, minute, second, 2)) {}
  // False when the scheduler did not come back to wait.
  bool PassSeconds(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clock.Advance(1000);
      if (!waiter.Step()) return false;
    }
    return true;
  }
  fakes::FakeClock clock;
  fakes::SteppedWaiter waiter;
};

std::string TimeText(const LocalTime& t) { return IntToText(t.hour) + ":" + IntToText(t.minute); }

LocalTime Plus(LocalTime t, int minutes) {
  int total = t.hour * 60 + t.minute + minutes;
  total %= 24 * 60;
  t.hour = total / 60;
  t.minute = total % 60;
  return t;
}

TEST(SchedulerChain, StartsAndStopsATaskAtItsMinutesWhileTheUiIsBlocked) {
  test::InitControls();
  test::TempFolder folder;
  const std::string run = NarrowToGbk(folder.Path());
  const DataPaths paths = DataPaths::For(run);
  SteppedTime time(10, 0, 57);

  ASSERT_TRUE(EnsureDirectory(paths.soundLibrary));
  TaskRow task;
  task.Cell(Column::TaskId) = "1";
  task.Cell(Column::StartTime) = "10:01";
  task.Cell(Column::EndTime) = "10:02";
  task.Cell(Column::LoopCount) = "0";
  task.Cell(Column::MusicPath) = paths.soundLibrary + "\\铃声.mp3";
  task.Cell(Column::Volume) = "40";
  FileSystemWin files;
  ASSERT_TRUE(files.ReplaceFileAtomically(paths.taskFile, EncodeTaskFile({task})));
  ASSERT_TRUE(files.ReplaceFileAtomically(paths.flagFile, "[列表框单选]\r\n0=1\r\n"));

  fakes::FakeServices services;
  App app(GetModuleHandleW(nullptr), time.clock, {services.player, services.volume, services.power, nullptr, nullptr, &time.waiter},
          run, run + "\\qom.exe");
  ASSERT_TRUE(app.Start(SW_SHOW));
  test::PumpMessages();
  ASSERT_TRUE(time.waiter.Step()) << "the scheduler did not wake";  // its first second

  // A message box holds the UI thread across the start minute; a second
  // thread lets the time pass into the minute and closes the box once the
  // start was made, or after a deadline against hanging.
  const uint32_t pid = GetCurrentProcessId();
  const std::string play = fakes::PlayCall(-1, task.Cell(Column::MusicPath));
  bool passed = false;
  size_t callsBeforeClose = 0;
  std::thread closer([&] {
    HWND box = nullptr;
    for (int i = 0; i < 300 && !box; ++i, Sleep(100)) box = FindWindowW(L"#32770", L"busy");
    passed = time.PassSeconds(3);  // 10:01:00
    for (int i = 0; i < 300 && services.calls.IndexOf(play) == -1; ++i) Sleep(100);
    callsBeforeClose = services.calls.Size();
    if (box) PostMessageW(box, WM_COMMAND, IDOK, 0);
  });
  MessageBoxW(app.Window().Handle(), L"holding the UI thread", L"busy", MB_OK);
  closer.join();
  ASSERT_TRUE(passed) << "the scheduler did not wake while the box was up";

  const std::string taskVolume = fakes::VolumeCall(pid, 0.4f);
  const std::string fullVolume = fakes::VolumeCall(pid, 1.0f);
  const std::string pause = fakes::EndMusicCall();
  const int playAt = services.calls.IndexOf(play);
  ASSERT_NE(playAt, -1) << "the task did not start";
  const int volumeAt = services.calls.IndexOf(taskVolume);
  EXPECT_NE(volumeAt, -1);
  EXPECT_LT(volumeAt, playAt);
  EXPECT_LT(static_cast<size_t>(playAt), callsBeforeClose) << "the start waited for the message box";

  // The end minute: pause, then full volume again.
  ASSERT_TRUE(time.PassSeconds(60));  // 10:02:00
  ASSERT_NE(services.calls.IndexOf(pause), -1) << "the task did not stop";
  test::PumpUntil([&] { return services.calls.IndexOf(fullVolume) != -1; });
  const int fullVolumeAt = services.calls.IndexOf(fullVolume);
  EXPECT_NE(fullVolumeAt, -1);
  EXPECT_LT(services.calls.IndexOf(pause), fullVolumeAt);
  EXPECT_EQ(services.calls.Count(play), 1);

  test::PumpMessages();
  const std::string log = GetWindowTextGbk(app.Window().Control(ControlId::LogBox));
  EXPECT_NE(log.find("    任务开始播放，任务ID：1\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("    任务停止播放，任务ID：1\r\n"), std::string::npos) << log;
  EXPECT_LT(log.find("任务开始播放"), log.find("任务停止播放"));

  DestroyWindow(app.Window().Handle());
  test::PumpMessages();
}

// The scheduler reads a copy of the table made after each change: a task
// moved onto the coming minute after start-up starts then, and one unticked
// after start-up is skipped, however little time is left.
TEST(SchedulerChain, ChangesMadeAfterStartUpReachTheScheduler) {
  test::InitControls();
  test::TempFolder folder;
  const std::string run = NarrowToGbk(folder.Path());
  const DataPaths paths = DataPaths::For(run);
  SteppedTime time(10, 0, 55);  // in the lead of 10:01, when its start is got ready
  const LocalTime start = fakes::At(2018, 5, 9, 10, 1);

  ASSERT_TRUE(EnsureDirectory(paths.soundLibrary));
  auto task = [&](const char* id, const LocalTime& at, const char* music) {
    TaskRow row;
    row.Cell(Column::TaskId) = id;
    row.Cell(Column::StartTime) = TimeText(at);
    row.Cell(Column::EndTime) = TimeText(Plus(at, 10));
    row.Cell(Column::LoopCount) = "1";
    row.Cell(Column::MusicPath) = paths.soundLibrary + "\\" + music;
    row.Cell(Column::Volume) = "100";
    return row;
  };
  const TaskRows rows = {task("1", start, "unticked.mp3"), task("2", Plus(start, 120), "moved.mp3")};
  FileSystemWin files;
  ASSERT_TRUE(files.ReplaceFileAtomically(paths.taskFile, EncodeTaskFile(rows)));
  ASSERT_TRUE(files.ReplaceFileAtomically(paths.flagFile, "[列表框单选]\r\n0=1\r\n1=1\r\n"));

  fakes::FakeServices services;
  App app(GetModuleHandleW(nullptr), time.clock, {services.player, services.volume, services.power, nullptr, nullptr, &time.waiter},
          run, run + "\\qom.exe");
  ASSERT_TRUE(app.Start(SW_SHOW));
  test::PumpMessages();
  ASSERT_TRUE(time.waiter.Step()) << "the scheduler did not wake";  // its first second
  ASSERT_TRUE(time.PassSeconds(4));  // 10:00:59: a second left
  app.Table().SetEnabledFlag(0, 0);
  app.Table().SetCellText(1, Column::StartTime, TimeText(start));
  test::PumpMessages();  // the window hands the changed table to the scheduler
  ASSERT_TRUE(time.PassSeconds(1));  // 10:01:00

  const std::string moved = fakes::PlayCall(1, rows[1].Cell(Column::MusicPath));
  const std::string unticked = fakes::PlayCall(1, rows[0].Cell(Column::MusicPath));
  EXPECT_NE(services.calls.IndexOf(moved), -1) << "the moved task did not start";
  test::PumpMessages();
  EXPECT_EQ(services.calls.IndexOf(unticked), -1) << "the unticked task started";
  const std::string log = GetWindowTextGbk(app.Window().Control(ControlId::LogBox));
  EXPECT_NE(log.find("    当前任务未启用，自动跳过，任务ID：1\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("    任务开始播放，任务ID：2\r\n"), std::string::npos) << log;

  DestroyWindow(app.Window().Handle());
  test::PumpMessages();
}

}  // namespace
}  // namespace qom
