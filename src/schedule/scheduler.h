// The minute scheduler: a thread of its own that wakes just after the
// second boundaries at which something is due (each minute's first second
// at least) and handles each local minute once. It never waits for the UI
// thread: it reads an unchangeable snapshot of the task table (the UI thread
// publishes a new one after each change) and a copy of the power-off
// setting, and its log lines go to the log sink whole. A wake-up reads only
// the clock; a minute looks only at the rows due in it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "audio/music_player.h"
#include "audio/session_volume.h"
#include "common/clock.h"
#include "common/log_sink.h"
#include "schedule/arm_plan.h"
#include "schedule/minute_check.h"
#include "schedule/minute_gate.h"
#include "schedule/power_control.h"
#include "schedule/schedule_snapshot.h"
#include "schedule/scheduler_wake_up.h"
#include "schedule/second_waiter.h"
#include "tasks/calendar.h"
#include "tasks/task_row.h"

namespace qom {

struct SchedulerParts {
  // The current snapshot of the task table; taken only for a minute to
  // handle. Empty means no tasks.
  std::function<std::shared_ptr<const ScheduleSnapshot>()> takeSnapshot;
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
  // How many seconds before a minute in which a task starts the player is
  // armed for it (kArmLeadSeconds in the program); 0: never armed.
  int armLeadSeconds = 0;
  // A day rule that takes the place of the tasks' days against the
  // calendar for every plan (the arm's, the boundary's and the minute
  // check's); none: the calendar's.
  TaskPlaysOn dayRuleInsteadOfCalendar = {};
  // Run in the arm's lead before a minute in which a task starts, whether
  // or not its music can be armed: gets the sound system's parts that the
  // start uses (the volumes) ready, so that their first use is not at the
  // boundary.
  std::function<void()> prepareSound = {};
  // Run on the scheduler thread after each wake-up, with the clock's reading
  // then: what counts seconds on the UI thread asks for it from here only
  // while it counts, so nothing else wakes that thread once a second.
  std::function<void(const LocalTime& now)> afterWakeUp = {};
  // Run on the scheduler thread after each wake-up, after afterWakeUp:
  // whether something counts the seconds at now. While it does the thread
  // wakes every second; otherwise only at the seconds something is due (see
  // NextWakeUp). None: nothing counts.
  std::function<bool(const LocalTime& now)> secondsCounted = {};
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
  // Any thread: the scheduler looks at once at what is due, as after a
  // change of the table, a setting, the calendar or the clock, or a resume.
  void WakeUp() noexcept;

 private:
  void Run() noexcept;
  // Returns the second to wake at next.
  LocalTime OnWakeUp();
  // The snapshots return the one they took, if any, for the wake-up's plan.
  std::shared_ptr<const ScheduleSnapshot> HandleMinute(const LocalTime& now, MinuteEntry entry);
  std::shared_ptr<const ScheduleSnapshot> ArmAhead(const LocalTime& now);
  LocalTime PlanWakeUp(const LocalTime& now, std::shared_ptr<const ScheduleSnapshot> taken) const;
  void DropArm();
  MinutePlan PlanFor(const ScheduleSnapshot& snapshot, const LocalTime& minuteStart,
                     const CalendarIndex& calendar) const;
  std::shared_ptr<const ScheduleSnapshot> TakeSnapshot() const;
  std::shared_ptr<const CalendarIndex> TakeCalendar() const;

  SchedulerParts _parts;
  MinuteGate _gate;  // scheduler thread only
  // The last start and the armed start's volume; scheduler thread only.
  MinuteMemory _memory;
  // The plan's start the player is armed for and its minute; scheduler
  // thread only.
  std::optional<HeardStart> _armed;
  LocalTime _armedFor;
  std::optional<LocalTime> _armTriedFor;  // one try per minute
  std::thread _thread;
};

}  // namespace qom
