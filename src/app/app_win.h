// The program: owns the main window, the task table and its view, the
// activity log, and routes every window event to the code that handles it.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/calendar_view_win.h"
#include "app/calendar_warning_win.h"
#include "app/command_ports_win.h"
#include "app/main_window_win.h"
#include "app/power_off_warning_win.h"
#include "app/next_bell_watch_win.h"
#include "schedule/wake_timer_win.h"
#include "app/store_ports_win.h"
#include "app/task_list_view_win.h"
#include "audio/audible_broadcast.h"
#include "audio/endpoint_volume.h"
#include "app/tray_icon_win.h"
#include "app/zone_views_win.h"
#include "audio/music_player.h"
#include "audio/session_volume.h"
#include "program/library_cleanup.h"
#include "program/music_import.h"
#include "app/startup_registration_win.h"
#include "program/task_editor.h"
#include "program/task_menu.h"
#include "program/task_table_transfer.h"
#include "program/tray_menu.h"
#include "common/data_paths.h"
#include "common/file_system_win.h"
#include "common/clock.h"
#include "program/activity_log.h"
#include "program/calendar_page.h"
#include "program/calendar_store.h"
#include "program/log_files.h"
#include "schedule/network_zone_bell.h"
#include "schedule/zone_pausing_player.h"
#include "stream/timer_stream_waiter_win.h"
#include "program/main_window_events.h"
#include "program/power_off_countdown.h"
#include "program/read_ahead_files.h"
#include "program/startup_sequence.h"
#include "program/zone_page.h"
#include "program/zone_test_tone.h"
#include "schedule/power_control.h"
#include "schedule/power_off_setting.h"
#include "schedule/power_off_warning.h"
#include "schedule/schedule_snapshot.h"
#include "schedule/scheduler.h"
#include "schedule/second_waiter.h"
#include "schedule/second_waiter_win.h"
#include "tasks/task_table.h"
#include "app/true_time_win.h"
#include "timesync/true_clock.h"
#include "stream/true_time_stream_clock.h"
#include "stream/winsock_sender_win.h"

namespace qom {

// The platform services the program drives; tests hand in fakes.
struct AppServices {
  MusicPlayer& player;
  SessionVolume& volume;
  PowerControl& power;
  // The system's volume and mute; none: a muted PC stays muted.
  EndpointVolume* endpoint = nullptr;
  // The notification-area icon; the shell's own when none is given.
  TrayIcon* trayIcon = nullptr;
  // The scheduler's sleep until the next second of the program's clock; a
  // waitable timer on that clock when none is given. The App stops it when
  // the window closes, so each App needs one of its own.
  SecondWaiter* waiter = nullptr;
  // The clock given to the App when it is the true clock: the time servers
  // are then asked and its offset set. None (tests' fake clocks): no sync.
  TrueClock* trueClock = nullptr;
};

class App : public MainWindowEventsWin {
 public:
  // runDirectory and exePath are GBK; the data folder lies in runDirectory.
  App(HINSTANCE instance, const Clock& clock, AppServices services, std::string runDirectory,
      std::string exePath);
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  ~App() override;

  // Creates and shows the window and runs the start-up sequence.
  bool Start(int show);
  MainWindow& Window() { return _window; }
  TaskTable& Table() { return _table; }
  LogSink& Log() { return _log; }
  const DataPaths& Paths() const { return _paths; }
  // "下次广播：..." as the Home tab shows it (the tray's tooltip too).
  std::string NextBellLineText() const { return _nextBell ? _nextBell->Text() : std::string(); }
  // After a change of the table, the calendar or a setting the line shows.
  void RefreshNextBell() {
    if (_nextBell) _nextBell->Refresh();
    // What the scheduler plans to wake for may have changed with it.
    if (_scheduler) _scheduler->WakeUp();
  }
  const BellWake* Wake() const { return _nextBell ? &_nextBell->Wake() : nullptr; }
  // Returns once the table's queued saves are on the disk (for tests that
  // read the files a click saved) and the schedule of the newest rows is
  // built (what the build posts is then waiting for the window).
  void WaitForSaves() {
    _schedule.Current();
    _saves->WaitUntilIdle();
  }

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
  void OnTaskFlagChangedByUser() override;
  bool OnCloseRequested() override;
  void OnTaskMenuKey() override;
  void OnDeleteTaskKey() override;
  void OnTrayMenuCommand(int itemId) override;
  void OnAllYearClicked() override;
  void OnSeasonMonthChanged(bool firstMonth) override;
  void OnChosenDatesClicked(bool addDate) override;
  void OnTaskTableFileClicked(bool exportTable) override;
  void OnCalendarButtonClicked(int controlId) override;
  void OnUnmuteSettingChanged() override;
  void OnCalendarEntrySelected() override;
  void OnCalendarKindChanged() override;
  void OnZoneCommand(int controlId) override;
  LRESULT OnTaskListNotify(const NMHDR& header) override;
  void OnDpiChanged(int dpi) override;
  std::vector<uint32_t> BoldDays(int year, int month, int count) override;
  void OnTimer(uintptr_t timerId) override;
  void OnSystemTimeChanged() override;
  void OnResumedFromSleep() override;
  void OnWakeSettingChanged() override;
  void OnTimeSyncSettingChanged() override;

 private:
  ProgramStores Stores();
  void StartScheduler();
  // A committed change of the table: the snapshot, the next bell and the
  // save follow it, once for all the commits until the UI thread gets to it.
  void OnTableCommitted(const TableChanges& changes);
  void FollowTable();
  void PublishSchedule();
  void FollowScheduleBuilt();
  void SyncStartAtBoot();
  void UpdatePowerOffCopy();
  void StartLogFiles();
  void UpdateUnmuteCopy();
  // On the scheduler thread after each of its wake-ups: one second's tick of
  // the UI thread, only while the power-off warning or the next bell counts.
  void AfterSchedulerWakeUp(const LocalTime& now);
  // Any thread: the power-off warning or the next bell counts the seconds at now.
  bool SecondsCountAt(const LocalTime& now);
  // A change of the clock or a resume: the scheduler plans its sleep anew.
  void OnSecondTick();
  PowerOffPlan ShownPowerOffPlan();
  bool ShownWorkdaysOnly();
  void UpdatePowerOffWarning();
  // The tray icon's tooltip, from the one text that says it.
  void UpdateTrayTip();
  std::string TrayTipText() const;
  void StartNextBellWatch();
  void StartTrueTime();
  // Where the next bell takes the calendar from: as it is now (held until
  // the next call).
  const CalendarIndex& CalendarForNextBell() const {
    _heldCalendar = _calendar.Index();
    return _heldCalendar ? *_heldCalendar : _noCalendar;
  }

  HINSTANCE _instance;
  const Clock& _clock;
  AppServices _services;
  DataPaths _paths;
  StoreState _storeState;
  std::string _exePath;
  AudibleBroadcast _audible;
  // The player as everything in the program calls it, so that every end of
  // a task's music puts a raised system volume back.
  PlaybackEndWatch _playback;
  // The same player for the task menu and the tray menu, whose stop also
  // stops the zones.
  ZonePausingPlayer _menuPlayer{_playback};
  MainWindow _window;
  TaskTable _table;
  std::unique_ptr<TaskListView> _view;
  ActivityLog _log;
  FileSystemWin _files;
  // The start-up's files through it: read while the window is made.
  ReadAheadFiles _startFiles{_files};
  LogFileRecorder _logFiles;
  TaskSchedulerRegistration _startupRegistration;
  StorePortsWin _storePorts;
  EditorViewWin _editorView;
  SettingsViewWin _settingsView;
  WindowPromptsWin _prompts;
  OpenFileDialogWin _openDialog;
  TaskMenuViewWin _menuView;
  TrayViewWin _trayView;
  ShellTrayIcon _shellTray;
  MessagePumpWin _pump;
  TaskEditor _editor;
  MusicImport _import;
  TaskMenu _menu;
  TrayMenu _trayMenu;
  LibraryCleanup _cleanup;
  SaveFileDialogWin _saveDialog;
  CalendarViewWin _calendarView;
  CalendarStore _calendar;
  CalendarPage _calendarPage;
  TaskTableTransfer _tableTransfer;
  PowerOffSettingCopy _powerOff;
  PowerOffWarningWindow _powerOffWarning;
  PowerOffCountdown _powerOffCountdown{_powerOffWarning, _powerOff, _services.power, _log, _clock};  // UI thread
  std::unique_ptr<WaitableTimerSecondWaiter> _ownWaiter;  // when the services bring none
  // What the scheduler reads of the table, rebuilt after it changed.
  ScheduleSnapshotSlot _schedule;
  bool _schedulePending = false;
  // The tasks' zones on the network, which the scheduler starts beside
  // the local player; it outlives the scheduler.
  PerformanceCounterStreamClock _streamClock;
  // Their sender reports tell the true time, once the App has one.
  TrueTimeStreamClock _trueStreamClock{_streamClock,
                                       [this] { return _services.trueClock ? _services.trueClock->OffsetUsNow() : 0; }};
  std::unique_ptr<NetworkZoneBell> _zoneBell;
  std::unique_ptr<Scheduler> _scheduler;
  CalendarIndex _noCalendar;
  mutable std::shared_ptr<const CalendarIndex> _heldCalendar;
  WakeTimerWin _wakeTimer;
  std::unique_ptr<NextBellWatch> _nextBell;
  // The Home tab's line while the calendar runs out, for the day it was
  // worked out for.
  void RefreshCalendarWarning();
  CalendarWarningWin _calendarWarning{_window};
  // The month calendar's line under each day without bells.
  std::function<std::vector<uint32_t>(int, int, int)> _noBellMarks = [this](int year, int month, int count) {
    return NoBellDayMasks(*_calendar.Index(), year, month, count);
  };
  CivilDate _calendarWarningDay{};
  // The day the scheduler thread last asked for the line (its day number).
  std::atomic<int32_t> _calendarCheckedDay{0};
  std::atomic<bool> _warningShows{false};
  std::atomic<bool> _secondTickPosted{false};
  bool _tableLoaded = false;  // the start-up's load is not saved back
  bool _saveWanted = false;
  TableFileMemory _fileMemory;  // the save thread's, once the start-up has filled it
  std::unique_ptr<TrueTime> _trueTime;
  // The zones tab, its test tone and the Add tab's zone choice.
  void OnZonesChanged();
  std::vector<int> ZoneNumbersTasksUse() const;
  ZonePageViewWin _zoneView{_window};
  ZoneChoiceViewWin _zoneChoiceView{_window};
  PerformanceCounterStreamClock _toneClock;
  TrueTimeStreamClock _trueToneClock{_toneClock,
                                     [this] { return _services.trueClock ? _services.trueClock->OffsetUsNow() : 0; }};
  StreamZoneToneSender _zoneTones{{_trueToneClock, [] { return std::make_unique<WinsockDatagramSender>(); },
                                   [this] { return std::make_unique<TimerStreamWaiter>(_toneClock); }, _log, _clock}};
  ZonePage _zonePage{_zoneView, _prompts, _files, _paths.zoneFile, _log, _clock, _zoneTones,
                     [this] { OnZonesChanged(); }, [this] { return ZoneNumbersTasksUse(); }};
  // Last, so that it ends (its thread joined) before what it uses.
  std::unique_ptr<TableSaveQueue> _saves;
  // The table's files, loaded while the window is made; the start-up takes
  // them (its end waited for when the window could not be made).
  std::future<TableLoad> _tableLoad;
};

// The message loop of the UI thread, until the main window is gone.
int RunMessageLoop(MainWindow& window);

}  // namespace qom
