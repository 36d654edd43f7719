// The countdown before the timed power-off, as the UI thread runs it: when
// its window shows and what it says, and what its two buttons do. The
// window itself only shows what it is told.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/clock.h"
#include "common/log_sink.h"
#include "schedule/power_control.h"
#include "schedule/power_off_setting.h"
#include "schedule/power_off_warning.h"
#include "tasks/calendar.h"

namespace qom {

// The countdown's window.
class PowerOffWarningView {
 public:
  virtual ~PowerOffWarningView() = default;
  // Shows the window with the text (GBK), or puts the text into the one
  // that shows already.
  virtual void ShowWarning(const std::string& text) = 0;
  // Closes it; nothing when none shows.
  virtual void CloseWarning() = 0;
};

class PowerOffCountdown {
 public:
  // setting: the copy the scheduler powers off by; a cancelled power-off is
  // cancelled there too.
  PowerOffCountdown(PowerOffWarningView& view, PowerOffSettingCopy& setting, PowerControl& power, LogSink& log,
                    const Clock& clock);

  // Once a second while it may show and after every change of the setting: shows,
  // counts or closes the window for the setting as the Settings tab shows
  // it. With workdaysOnly, no countdown for a day the calendar (none: no
  // entries) makes a day off.
  void Update(const PowerOffPlan& shown, bool workdaysOnly, const CalendarIndex* calendar);

  // The window's buttons. Each closes the window and keeps the minute it
  // counted down to from powering off by itself.
  void CancelThisPowerOff();
  // Windows is asked once, here.
  void PowerOffNow();
  // The window shows (it counts down and wants Update every second).
  bool Showing() const { return _showing; }

 private:
  void EndCountdown(const char* line);

  PowerOffWarningView& _view;
  PowerOffSettingCopy& _setting;
  PowerControl& _power;
  LogSink& _log;
  const Clock& _clock;
  std::optional<int64_t> _cancelled;
  int64_t _warned = 0;  // the minute the window counts down to
  bool _showing = false;
};

}  // namespace qom
