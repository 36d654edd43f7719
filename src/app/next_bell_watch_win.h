// The next bell on the Home tab and the PC's wake timer: worked out again
// when the table, the calendar or a setting changes, and just after every
// minute begins (which also covers the change of the day). In the last hour
// before the bell the line counts down: Tick, once a second, writes the
// time left from the bell found last, without looking at the tasks again.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/main_window_win.h"
#include "schedule/wake_timer_win.h"
#include "common/clock.h"
#include "schedule/next_bell.h"
#include "schedule/schedule_snapshot.h"
#include "schedule/wake_time.h"

namespace qom {

struct NextBellInputs {
  // The tasks as the scheduler has them (compiled once per change).
  std::function<std::shared_ptr<const ScheduleSnapshot>()> snapshot;
  std::function<const CalendarIndex&()> calendar;
  std::function<std::optional<int>()> powerOffMinute;
  // The user ticked or cleared the wake box (the settings reach the disk).
  std::function<void()> wakeSettingChanged;
  // The line names another bell or none (the tray icon's tooltip says the
  // same, without the time left).
  std::function<void(const std::string& text)> textChanged = {};
};

class NextBellWatch {
 public:
  NextBellWatch(MainWindow& window, const Clock& clock, NextBellInputs inputs, WakeTimer& timer);

  // Refreshes once the UI thread has done what is waiting (the start-up's
  // log lines), at once when nothing can be posted.
  void Attach();
  // The window's events, as the App hands them on once Attach has run: the
  // minute timer, a resume and the wake box.
  void OnTimer(uintptr_t timerId);
  void OnResumedFromSleep();
  void OnWakeBoxClicked();
  // again: set the wake timer even when its time is unchanged (after a resume).
  void Refresh(bool again = false);
  // The time left, from the bell found last.
  void Tick();
  // Whether the line counts down at now; any thread may ask.
  bool CountsDownAt(const LocalTime& now) const;
  const std::string& Text() const { return _text; }
  // The line without the time left.
  const std::string& PlainText() const { return _plain; }
  const BellWake& Wake() const { return _wake; }

 private:
  void ArmMinuteTimer();
  bool WakeTicked() const;
  void ShowLine(const LocalTime& now);

  MainWindow& _window;
  const Clock& _clock;
  NextBellInputs _inputs;
  BellWake _wake;
  std::string _text;
  std::string _plain;
  std::shared_ptr<const ScheduleSnapshot> _snapshot;
  std::optional<NextBell> _bell;
  // The bell's first millisecond, in LocalMinuteNumber's count times 60000;
  // the largest value without a bell.
  std::atomic<int64_t> _bellAtMs{INT64_MAX};
};

}  // namespace qom
