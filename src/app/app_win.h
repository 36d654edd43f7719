// The program: owns the main window, the task table and its view, the
// activity log, and routes every window event to the code that handles it.
#pragma once

#include <windows.h>

#include <memory>

#include "app/activity_log.h"
#include "app/main_window_events.h"
#include "app/main_window_win.h"
#include "app/task_list_view_win.h"
#include "common/clock.h"
#include "tasks/task_table.h"

namespace qom {

class App : public MainWindowEvents {
 public:
  App(HINSTANCE instance, const Clock& clock);
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  ~App() override;

  // Creates and shows the window; false when that failed.
  bool Start(int show);
  MainWindow& Window() { return _window; }
  TaskTable& Table() { return _table; }
  LogSink& Log() { return _log; }

  void OnMainWindowCreated() override;
  void OnMainWindowDestroying() override;
  void OnTabChangedByUser() override;
  void OnTaskMenuRequested() override;
  void OnTaskMenuCommand(int itemId) override;
  void OnAddSaveClicked() override;
  void OnSetMusicClicked() override;
  void OnVolumeSliderMoved() override;
  void OnCleanUpClicked() override;
  void OnStartAtBootClicked() override;
  void OnPowerOffSettingChanged() override;
  void OnTaskFlagChangedByUser(int32_t row) override;

 private:
  void UpdateVolumeLabel();

  HINSTANCE _instance;
  const Clock& _clock;
  MainWindow _window;
  TaskTable _table;
  std::unique_ptr<TaskListView> _view;
  ActivityLog _log;
};

// The message loop of the UI thread, until the main window is gone.
int RunMessageLoop(MainWindow& window);

}  // namespace qom
