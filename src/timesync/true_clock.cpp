/*
 * Corrects the PC's local time by a predicted offset. Now turns the PC's time into milliseconds,
 * asks OffsetUsAt for the offset at that moment and turns the sum back into a date and time. One
 * mutex guards the correction and the listener, which other threads may replace meanwhile.
 */
#include "timesync/true_clock.h"

#include "common/civil_date.h"

namespace qom {
namespace {

// Rounds down where / rounds towards zero, so times before 1970 land in the right day: -1 ms gives
// day -1 and leaves 86399999 ms, 23:59:59.999.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

int64_t LocalMs(const LocalTime& time) {
  return ((DaysFromCivil(time.year, time.month, time.day) * 24 + time.hour) * 60 + time.minute) * 60000LL +
         time.second * 1000LL + time.millisecond;
}

LocalTime LocalTimeOfMs(int64_t ms) {
  const int64_t days = FloorDiv(ms, 86400000);
  int64_t inDay = ms - days * 86400000;
  const CivilDate date = DateOfDayNumber(static_cast<int32_t>(days));
  LocalTime time;
  time.year = date.year;
  time.month = date.month;
  time.day = date.day;
  time.hour = static_cast<int>(inDay / 3600000);
  inDay %= 3600000;
  time.minute = static_cast<int>(inDay / 60000);
  inDay %= 60000;
  time.second = static_cast<int>(inDay / 1000);
  time.millisecond = static_cast<int>(inDay % 1000);
  return time;
}

void TrueClock::SetCorrection(std::optional<ClockCorrection> correction) {
  std::function<void()> listener;
  {
    std::lock_guard lock(_mutex);
    _correction = correction;
    listener = _listener;
  }
  // Runs on the copy once the lock is free: a listener that calls Now or Correction would
  // otherwise lock _mutex a second time.
  if (listener) listener();
}

void TrueClock::SetCorrectionListener(std::function<void()> listener) {
  std::lock_guard lock(_mutex);
  _listener = std::move(listener);
}

std::optional<ClockCorrection> TrueClock::Correction() const {
  std::lock_guard lock(_mutex);
  return _correction;
}

int64_t TrueClock::OffsetUsAt(int64_t pcMs) const {
  std::lock_guard lock(_mutex);
  if (!_correction) return 0;
  return PredictOffsetUs(_correction->last, _correction->ratePpm, pcMs);
}

LocalTime TrueClock::Now() const {
  const LocalTime pc = _pc.Now();
  const int64_t pcMs = LocalMs(pc);
  const int64_t offsetUs = OffsetUsAt(pcMs);
  if (offsetUs == 0) return pc;
  // Rounded to the nearest ms, halves away from zero.
  const int64_t offsetMs = offsetUs >= 0 ? (offsetUs + 500) / 1000 : -((-offsetUs + 500) / 1000);
  // Adding in milliseconds lets a carry reach the date: 23:59:59.900 plus 200 ms is 00:00:00.100
  // of the next day.
  return LocalTimeOfMs(pcMs + offsetMs);
}

}  // namespace qom
