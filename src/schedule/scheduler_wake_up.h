// When the scheduler thread wakes next. Each minute's beginning is met by
// a wake-up, the arm's lead before a minute with a start to arm by another,
// and every second only while something counts the seconds; in between the
// thread sleeps. A wake-up earlier than planned is always harmless: it
// reads the clock, handles nothing twice and plans again.
#pragma once

#include <cstdint>

#include "common/clock.h"

namespace qom {

struct WakeUpNeeds {
  // Something counts the seconds now (the power-off warning, the next
  // bell's line in its last hour).
  bool secondsCounted = false;
  // How many seconds before a minute its start is armed; 0: never armed.
  int armLeadSeconds = 0;
  // The minute after now has a start to arm.
  bool nextMinuteArms = false;
};

// The second boundary (milliseconds zero) at which to wake after a wake-up
// at now: the next second while something counts; else the first second of
// the arm's lead when the next minute has a start to arm and now lies
// before that lead; else the next minute's first second. Never later than
// that one.
LocalTime NextWakeUp(const LocalTime& now, const WakeUpNeeds& needs);

// Milliseconds of the local calendar from `from` to `to` (negative when
// `to` comes first).
int64_t MsBetween(const LocalTime& from, const LocalTime& to);

}  // namespace qom
