// The program's true time on Windows: the time sync over Winsock on a
// thread of its own, woken at a resume and a change of the system time,
// the two Settings boxes that rule it, the Home tab's clock line and the
// state it keeps in qomin.ini.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "app/main_window_win.h"
#include "common/file_system.h"
#include "common/log_sink.h"
#include "timesync/pc_utc_clock_win.h"
#include "timesync/sntp_network_win.h"
#include "timesync/time_sync.h"
#include "timesync/time_sync_thread_win.h"
#include "timesync/true_clock.h"

namespace qom {

class TrueTime {
 public:
  // settingChanged: a box was clicked (the boxes are saved).
  TrueTime(MainWindow& window, TrueClock& clock, FileSystem& files, LogSink& log, std::string iniPath,
           std::function<void()> settingChanged);
  ~TrueTime();

  // After the boxes were loaded: reads them and the servers, starts the thread.
  void Start();
  // Before the window goes: the thread ends.
  void Stop();

  // The window's events, as the App hands them on once Start has run.
  void OnTimer(uintptr_t timerId);
  void OnSystemTimeChanged();
  void OnResumedFromSleep();
  // One of the two boxes was clicked.
  void OnBoxClicked();

 private:
  void ApplyBoxes();
  bool BoxTicked(ControlId id) const;
  void UpdateLine();

  MainWindow& _window;
  TrueClock& _clock;
  FileSystem& _files;
  LogSink& _log;
  std::string _iniPath;
  std::function<void()> _settingChanged;
  WinsockSntpNetwork _network;
  PcUtcClockWin _utc;
  TimeSyncThread _thread;
  std::unique_ptr<TimeSync> _sync;
  std::string _line;
  bool _lineShown = false;
};

}  // namespace qom
