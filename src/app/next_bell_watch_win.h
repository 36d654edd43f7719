// The next bell on the Home tab and the PC's wake timer: worked out again
// when the table, the calendar or a setting changes, and just after every
// minute begins (which also covers the change of the day).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/main_window_win.h"
#include "schedule/wake_timer_win.h"
#include "common/clock.h"
#include "schedule/next_bell.h"
#include "schedule/wake_time.h"

namespace qom {

struct NextBellInputs {
  std::function<std::shared_ptr<const TaskRows>()> rows;
  std::function<const CalendarIndex&()> calendar;
  std::function<std::optional<int>()> powerOffMinute;
  // The user ticked or cleared the wake box (the settings reach the disk).
  std::function<void()> wakeSettingChanged;
  // The line says something new (the tray icon's tooltip says the same).
  std::function<void(const std::string& text)> textChanged = {};
};

class NextBellWatch {
 public:
  NextBellWatch(MainWindow& window, const Clock& clock, NextBellInputs inputs, WakeTimer& timer);

  // Hooks the window's timer, power and wake box messages; then refreshes.
  void Attach();
  // again: set the wake timer even when its time is unchanged (after a resume).
  void Refresh(bool again = false);
  const std::string& Text() const { return _text; }
  const BellWake& Wake() const { return _wake; }

 private:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  void ArmMinuteTimer();
  bool WakeTicked() const;

  MainWindow& _window;
  const Clock& _clock;
  NextBellInputs _inputs;
  BellWake _wake;
  std::string _text;
};

}  // namespace qom
