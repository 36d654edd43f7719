// A fixture for Windows tests that drive the real program window in this
// process: the App in a fresh run directory, with recording fakes for the
// player, the session volume and the power control, a clock that reads
// 2018-05-09 10:00:00 when the test starts and moves on only when the test
// lets time pass (the scheduler waking in each second that passes in
// which its planned wait would end), and the user's usual actions.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/app_win.h"
#include "app/win_text_win.h"
#include "program/window_design.h"
#include "common/gbk_win.h"
#include "common/file_system_win.h"
#include "tasks/task_file.h"
#include "support/fake_clock.h"
#include "support/fake_services.h"
#include "support/modal_script.h"
#include "support/stepped_waiter.h"
#include "support/window_test_support.h"

namespace qom::test {

// A Wednesday. The clock starts at 10:00: no task of these tests is due
// then, so the scheduler stays out of their way. Each reading is 2 ms past
// a second's boundary, as the scheduler reads it when it wakes.
inline LocalTime TestTime(int hour, int minute, int second) { return fakes::At(2018, 5, 9, hour, minute, second, 2); }

inline std::string ReadFileBytes(const std::string& path) {
  std::string bytes;
  FileSystemWin().ReadWholeFile(path, bytes);
  return bytes;
}

inline bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  return FileSystemWin().ReplaceFileAtomically(path, bytes);
}

inline TaskRow Task(const std::string& id, const std::string& start, const std::string& end,
                    const std::string& loops, const std::string& music, const std::string& volume,
                    int32_t flag = 0) {
  TaskRow row;
  row.Cell(Column::TaskId) = id;
  row.Cell(Column::StartTime) = start;
  row.Cell(Column::EndTime) = end;
  row.Cell(Column::LoopCount) = loops;
  row.Cell(Column::MusicPath) = music;
  row.Cell(Column::Volume) = volume;
  row.stateImage = StateImageForFlag(flag);
  return row;
}

// The enabled-flag file as the program writes it for these flags.
inline std::string FlagFileText(const std::vector<int32_t>& flags) {
  std::string text = "[列表框单选]\r\n";
  for (size_t i = 0; i < flags.size(); ++i) text += std::to_string(i) + "=" + std::to_string(flags[i]) + "\r\n";
  return text;
}

// Log text with the test clock's time stamps replaced by "T"; a stamp from
// any other clock stays and shows.
inline std::string LogWithoutTimes(const std::string& log) {
  return std::regex_replace(log, std::regex("20180509 10[0-5][0-9][0-5][0-9]"), "T");
}

class AppWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitControls();
    run = NarrowToGbk(folder.Path());
    paths = DataPaths::For(run);
    clock.SetNow(TestTime(10, 0, 0));
  }
  void TearDown() override { Close(); }

  // Task file and flag file as a previous run left them.
  void SeedTasks(const TaskRows& rows) {
    ASSERT_TRUE(EnsureDirectory(paths.soundLibrary));
    ASSERT_TRUE(WriteFileBytes(paths.taskFile, EncodeTaskFile(rows)));
    std::vector<int32_t> flags;
    for (const TaskRow& row : rows) flags.push_back(row.EnabledFlag());
    ASSERT_TRUE(WriteFileBytes(paths.flagFile, FlagFileText(flags)));
  }
  // A file in the sound library; returns its full path.
  std::string LibraryFile(const std::string& name, const std::string& bytes = "ID3") {
    EnsureDirectory(paths.soundLibrary);
    const std::string path = paths.soundLibrary + "\\" + name;
    EXPECT_TRUE(WriteFileBytes(path, bytes)) << path;
    return path;
  }

  // The window opens and the scheduler wakes in its first second, as in
  // the program; the clock stands until the test lets time pass.
  void Open() {
    waiter = std::make_unique<fakes::SteppedWaiter>();  // each App stops its own
    app = std::make_unique<App>(
        GetModuleHandleW(nullptr), clock,
        AppServices{services.player, services.volume, services.power, &services.endpoint, trayIcon, waiter.get()}, run,
        run + "\\qom.exe");
    ASSERT_TRUE(app->Start(SW_SHOW));
    Pump();
    ASSERT_TRUE(waiter->Step()) << "the scheduler did not wake";
    Pump();
  }
  // The test day's time before the window opens.
  void StartClockAt(int hour, int minute, int second) { clock.SetNow(TestTime(hour, minute, second)); }
  // Time passes a second at a time, the scheduler waking in each second
  // in which its waiter would end the wait it planned (or was asked to end
  // early); then the window handles what the scheduler posted.
  void PassSeconds(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      clock.Advance(1000);
      if (waiter->WakesAt(clock.Now())) {
        ASSERT_TRUE(waiter->Step()) << "the scheduler did not wake";
      }
    }
    Pump();
  }
  // Time passes until the clock reads hour:minute:second of the test day.
  void PassTo(int hour, int minute, int second) {
    const LocalTime now = clock.Now();
    const int seconds = (hour * 3600 + minute * 60 + second) - (now.hour * 3600 + now.minute * 60 + now.second);
    ASSERT_GE(seconds, 0) << "time does not go back here";
    PassSeconds(seconds);
  }
  void Close() {
    if (app && IsWindow(app->Window().Handle())) DestroyWindow(app->Window().Handle());
    Pump();
    app.reset();
  }
  // The window's messages, then the saves they queued (on the save thread),
  // then what those saves posted back.
  void Pump() {
    PumpMessages([this](MSG& m) { return app && app->Window().PreTranslate(m); });
    if (!app) return;
    app->WaitForSaves();
    PumpMessages([this](MSG& m) { return app && app->Window().PreTranslate(m); });
  }

  HWND Control(ControlId id) { return app->Window().Control(id); }
  std::string Text(ControlId id) { return GetWindowTextGbk(Control(id)); }
  std::string Log() { return GetWindowTextGbk(Control(ControlId::LogBox)); }
  int32_t SelectedItem(ControlId combo) { return static_cast<int32_t>(SendMessageW(Control(combo), CB_GETCURSEL, 0, 0)); }
  void SelectItem(ControlId combo, int32_t index) { SendMessageW(Control(combo), CB_SETCURSEL, index, 0); }
  int32_t SliderPosition() { return static_cast<int32_t>(SendMessageW(Control(ControlId::VolumeSlider), TBM_GETPOS, 0, 0)); }
  std::string MenuCaption(int command) {
    wchar_t caption[64] = {};
    GetMenuStringW(app->Window().TaskMenu(), static_cast<UINT>(command), caption, 64, MF_BYCOMMAND);
    return NarrowToGbk(caption);
  }

  // Runs a user action on this (the UI) thread while a helper answers the
  // modal windows it opens; gives what the helper saw.
  std::vector<SeenModal> WithModals(std::vector<ModalStep> steps, const std::function<void()>& action) {
    ModalScript script(std::move(steps));
    action();
    Pump();
    return script.Finish();
  }

  // A click on a button, as the user makes it.
  void Click(ControlId button) { SendMessageW(Control(button), BM_CLICK, 0, 0); }

  // A click on a tab's title: the tab control reports the change itself.
  void ClickTab(int page) {
    HWND tab = Control(ControlId::Tabs);
    RECT item{};
    TabCtrl_GetItemRect(tab, page, &item);
    const LPARAM at = MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2);
    SendMessageW(tab, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(tab, WM_LBUTTONUP, 0, at);
    Pump();
  }

  // The point in the middle of a row's ID cell, in the list's coordinates.
  LPARAM RowPoint(int row) {
    RECT cell{};
    ListView_GetSubItemRect(Control(ControlId::TaskList), row, ColumnIndex(Column::TaskId), LVIR_BOUNDS, &cell);
    return MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  }
  // A left click on a row's text selects the row.
  void ClickRow(int row) {
    HWND list = Control(ControlId::TaskList);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, RowPoint(row));
    SendMessageW(list, WM_LBUTTONUP, 0, RowPoint(row));
    Pump();
    Sleep(GetDoubleClickTime() + 50);  // the next click is no double click
  }
  // A right-button press and release on a row. A list that handles the
  // press waits in it for the release to reach its queue (click or drag?);
  // so the release is posted once no pop-up shows, as the user lets go
  // after the menu closed, and sent afterwards if nothing waited for it.
  void RightPressOnRow(int row) { RightPressAt(RowPoint(row)); }
  // The same at a point of the list, in its coordinates.
  void RightPressAt(LPARAM at) {
    HWND list = Control(ControlId::TaskList);
    std::atomic<bool> pressDone{false}, released{false};
    std::thread releaser([&] {
      for (int quiet = 0; !pressDone;) {
        Sleep(100);
        quiet = ModalShowing() ? 0 : quiet + 1;
        if (quiet == 3 && !released.exchange(true)) PostMessageW(list, WM_RBUTTONUP, 0, at);
      }
    });
    SendMessageW(list, WM_RBUTTONDOWN, MK_RBUTTON, at);
    pressDone = true;
    releaser.join();
    if (!released) SendMessageW(list, WM_RBUTTONUP, 0, at);
  }
  void DoubleClickRow(int row) {
    HWND list = Control(ControlId::TaskList);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, RowPoint(row));
    SendMessageW(list, WM_LBUTTONUP, 0, RowPoint(row));
    SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, RowPoint(row));
    SendMessageW(list, WM_LBUTTONUP, 0, RowPoint(row));
  }
  // A click on the check box at the left end of a row.
  void ClickRowBox(int row) {
    HWND list = Control(ControlId::TaskList);
    RECT bounds{};
    ListView_GetItemRect(list, row, &bounds, LVIR_BOUNDS);
    const LPARAM at = MAKELPARAM(bounds.left + 8, (bounds.top + bounds.bottom) / 2);
    SendMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(list, WM_LBUTTONUP, 0, at);
    Pump();
    Sleep(GetDoubleClickTime() + 50);
  }
  // Runs a command of the task list's menu, choosing it in the real menu
  // that a right-button press on the selected row pops up.
  std::vector<SeenModal> ChooseFromTaskMenu(int command, std::vector<ModalStep> then = {}) {
    std::vector<ModalStep> steps{ChooseMenuItem(command)};
    steps.insert(steps.end(), then.begin(), then.end());
    const int32_t row = app->Table().SelectedRow();
    return WithModals(std::move(steps), [&] { RightPressOnRow(row < 0 ? 0 : row); });
  }

  TempFolder folder;
  std::string run;
  DataPaths paths;
  fakes::FakeClock clock;
  std::unique_ptr<fakes::SteppedWaiter> waiter;
  fakes::FakeServices services;
  TrayIcon* trayIcon = nullptr;  // the shell's own when none is set
  std::unique_ptr<App> app;
};

}  // namespace qom::test
