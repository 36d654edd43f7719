/*
 * Works out a moment shortly before the next bell or power-off and keeps a timer set to it. Events
 * are compared as whole seconds built from day numbers, so one past midnight needs no special
 * case. The earliest is turned back into a local time, which BellWake hands to its timer.
 */
#include "schedule/wake_time.h"

#include <algorithm>
#include <cstdint>

#include "common/civil_date.h"
#include "common/text.h"

namespace qom {
namespace {

constexpr int64_t kSecondsPerDay = 24 * 60 * 60;

int64_t SecondsOf(int32_t dayNumber, int secondOfDay) { return dayNumber * kSecondsPerDay + secondOfDay; }

LocalTime LocalTimeOfSeconds(int64_t seconds) {
  // Rounds down for negative seconds too, where plain division rounds toward zero: -1 gives day
  // -1, second 86399.
  const int32_t day = static_cast<int32_t>(seconds >= 0 ? seconds / kSecondsPerDay : (seconds + 1) / kSecondsPerDay - 1);
  const int secondOfDay = static_cast<int>(seconds - day * kSecondsPerDay);
  const CivilDate date = DateOfDayNumber(day);
  return {date.year, date.month, date.day, secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60, 0};
}

bool SameTime(const LocalTime& a, const LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
         a.second == b.second;
}

}  // namespace

std::optional<int> PowerOffMinuteOfDay(bool enabled, const std::string& hourText, const std::string& minuteText) {
  if (!enabled) return std::nullopt;
  const int32_t hour = TextToInt(hourText);
  const int32_t minute = TextToInt(minuteText);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  return hour * 60 + minute;
}

std::optional<LocalTime> WakeTimeFor(const LocalTime& now, const std::optional<NextBell>& bell,
                                     std::optional<int> powerOffMinuteOfDay) {
  const int32_t today = DayNumber(DateOf(now));
  const int64_t nowSeconds = SecondsOf(today, now.hour * 3600 + now.minute * 60 + now.second);
  std::optional<int64_t> wake;
  const auto consider = [&](int64_t event) {
    if (event <= nowSeconds) return;
    const int64_t ahead = event - kWakeSecondsAhead;
    // An event too near for the full lead is taken at its own time, so the result lies after now.
    const int64_t at = ahead > nowSeconds ? ahead : event;
    wake = wake ? std::min(*wake, at) : at;
  };
  if (bell) consider(SecondsOf(bell->dayNumber, bell->minuteOfDay * 60));
  if (powerOffMinuteOfDay) {
    // A minute already begun counts as gone: at 22:00:01 a 22:00 power-off moves to tomorrow. At
    // exactly 22:00:00 it stays today, and consider drops it.
    const int from = now.hour * 60 + now.minute + (now.second == 0 ? 0 : 1);
    const int32_t day = *powerOffMinuteOfDay >= from ? today : today + 1;
    consider(SecondsOf(day, *powerOffMinuteOfDay * 60));
  }
  if (!wake) return std::nullopt;
  return LocalTimeOfSeconds(*wake);
}

void BellWake::Update(bool enabled, const std::optional<LocalTime>& wakeAt, bool again) {
  if (!enabled || !wakeAt) {
    if (_setTo) _timer.Cancel();
    _setTo.reset();
    return;
  }
  if (!again && _setTo && SameTime(*_setTo, *wakeAt)) return;
  if (_timer.Set(*wakeAt)) {
    _setTo = wakeAt;
  } else {
    // With nothing remembered, the next Update tries again even for the same time.
    _setTo.reset();
  }
}

}  // namespace qom
