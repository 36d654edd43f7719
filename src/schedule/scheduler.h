// The minute scheduler: a thread of its own that wakes after every second
// boundary and handles each local minute once. It never waits for the UI
// thread: it reads a snapshot of the task table and a copy of the power-off
// setting, and its log lines go to the log sink whole.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

#include "audio/music_player.h"
#include "audio/session_volume.h"
#include "common/clock.h"
#include "common/log_sink.h"
#include "schedule/minute_check.h"
#include "schedule/minute_gate.h"
#include "schedule/power_control.h"
#include "schedule/second_waiter.h"
#include "tasks/task_row.h"

namespace qom {

struct SchedulerParts {
  // A consistent copy of the task table; taken only for a minute to handle.
  std::function<TaskRows()> takeSnapshot;
  PowerOffSetting& powerOff;
  PowerControl& power;
  MusicPlayer& player;
  SessionVolume& volume;
  LogSink& log;
  const Clock& clock;
  SecondWaiter& waiter;
  uint32_t ownProcessId = 0;
  // Run on the scheduler thread first and last (COM for the session volume).
  std::function<void()> onThreadStart = {};
  std::function<void()> onThreadEnd = {};
  // Where a stored music path's file is now; called on the scheduler thread.
  std::function<std::string(const std::string&)> musicPathFor = {};
};

class Scheduler {
 public:
  explicit Scheduler(SchedulerParts parts) : _parts(std::move(parts)) {}
  ~Scheduler() { Stop(); }
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Starts the thread once; false when it could not be started.
  bool Start() noexcept;
  // Ends the thread and joins it. Not from the scheduler thread itself.
  void Stop() noexcept;

 private:
  void Run() noexcept;
  void OnWakeUp();

  SchedulerParts _parts;
  MinuteGate _gate;  // scheduler thread only
  std::thread _thread;
};

}  // namespace qom
