// The resume timer: one waitable timer that Windows wakes the PC for.
#pragma once

#include <windows.h>

#include "common/unique_handle_win.h"
#include "schedule/wake_time.h"

namespace qom {

class WakeTimerWin : public WakeTimer {
 public:
  WakeTimerWin();
  // The local time is turned into UTC by the time zone's rules for that
  // day, so a change to or from summer time in between is kept.
  bool Set(const LocalTime& at) override;
  void Cancel() override;

 private:
  KernelHandle _timer;
};

}  // namespace qom
