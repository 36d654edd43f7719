// Waking a sleeping PC for the next bell: when to wake it (a minute before
// the next bell or the next timed power-off, whichever comes first) and the
// one timer that does it, kept set while the setting is on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/clock.h"
#include "schedule/next_bell.h"

namespace qom {

inline constexpr int kWakeSecondsAhead = 60;

// The minute of the day the power-off setting names, read as the minute
// check reads it; nothing when it is off or names no minute.
std::optional<int> PowerOffMinuteOfDay(bool enabled, const std::string& hourText, const std::string& minuteText);

// The local time to wake at: a minute before the earlier of the bell and the
// power-off (which comes every day, at the next such minute after now, the
// current minute counting during its first second as for the bell). An event
// less than a minute ahead is woken for at its own time; one that is not
// after now needs no wake. Nothing when nothing is ahead.
std::optional<LocalTime> WakeTimeFor(const LocalTime& now, const std::optional<NextBell>& bell,
                                     std::optional<int> powerOffMinuteOfDay);

// The system's resume timer.
class WakeTimer {
 public:
  virtual ~WakeTimer() = default;
  // Replaces any earlier setting; false when the system refused it.
  virtual bool Set(const LocalTime& at) = 0;
  virtual void Cancel() = 0;
};

// Keeps the one timer in step with the setting and the wake time, calling
// it only when something changed (or when told to set it again).
class BellWake {
 public:
  explicit BellWake(WakeTimer& timer) : _timer(timer) {}

  // again: set it even when unchanged (after a resume the timer has fired).
  void Update(bool enabled, const std::optional<LocalTime>& wakeAt, bool again = false);
  // The time the timer is set to, if it is.
  const std::optional<LocalTime>& SetTo() const { return _setTo; }

 private:
  WakeTimer& _timer;
  std::optional<LocalTime> _setTo;
};

}  // namespace qom
