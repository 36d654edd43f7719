// The minute scheduler: a thread of its own that wakes after every second
// boundary and handles each local minute once. It never waits for the UI
// thread: it reads a snapshot of the task table and a copy of the power-off
// setting, and its log lines go to the log sink whole.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "audio/music_player.h"
#include "audio/session_volume.h"
#include "common/clock.h"
#include "common/log_sink.h"
#include "schedule/minute_check.h"
#include "schedule/minute_gate.h"
#include "schedule/power_control.h"
#include "schedule/second_waiter.h"
#include "tasks/calendar.h"
#include "tasks/task_row.h"

namespace qom {

struct SchedulerParts {
  // A consistent copy of the task table; taken only for a minute to handle.
  std::function<TaskRows()> takeSnapshot;
  // What each minute check calls (its musicPathFor on the scheduler thread);
  // its clock is also the one the gate reads.
  MinuteCheckContext minuteCheck;
  SecondWaiter& waiter;
  // Run on the scheduler thread first and last (COM for the session volume).
  std::function<void()> onThreadStart = {};
  std::function<void()> onThreadEnd = {};
  // The calendar as it is now, read once per minute handled; without it
  // the task's days are read against an empty calendar.
  std::function<std::shared_ptr<const CalendarIndex>()> takeCalendar = {};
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
