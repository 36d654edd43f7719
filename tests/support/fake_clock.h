// A clock that reads what the test set: the local time and the monotonic
// counter. Advance lets time pass on both; with a step per reading, every
// Now() moves the clock on by that much after answering, so consecutive
// readings differ as they would while work takes time.
#pragma once

#include <cstdint>
#include <mutex>

#include "common/civil_date.h"
#include "common/clock.h"

namespace qom::fakes {

inline LocalTime At(int year, int month, int day, int hour, int minute, int second = 0,
                    int millisecond = 0) {
  LocalTime time;
  time.year = year;
  time.month = month;
  time.day = day;
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  time.millisecond = millisecond;
  return time;
}

class FakeClock : public Clock {
 public:
  explicit FakeClock(const LocalTime& now = {}, int64_t monotonicMs = 0)
      : _now(now), _monotonicMs(monotonicMs) {}

  void Set(const LocalTime& now, int64_t monotonicMs) {
    std::lock_guard lock(_mutex);
    _now = now;
    _monotonicMs = monotonicMs;
  }
  void SetNow(const LocalTime& now) {
    std::lock_guard lock(_mutex);
    _now = now;
  }
  // Time passes: the local time (carried into seconds, minutes, hours, days,
  // months and years) and the monotonic counter both move on by ms >= 0.
  void Advance(int64_t ms) {
    std::lock_guard lock(_mutex);
    AdvanceLocked(ms);
  }
  void SetMsPerRead(int64_t ms) {
    std::lock_guard lock(_mutex);
    _msPerRead = ms;
  }

  LocalTime Now() const override {
    std::lock_guard lock(_mutex);
    const LocalTime answer = _now;
    AdvanceLocked(_msPerRead);
    return answer;
  }
  int64_t MonotonicMs() const override {
    std::lock_guard lock(_mutex);
    return _monotonicMs;
  }

 private:
  void AdvanceLocked(int64_t ms) const {
    _monotonicMs += ms;
    int64_t total = _now.millisecond + ms;
    _now.millisecond = static_cast<int>(total % 1000);
    total = _now.second + total / 1000;
    _now.second = static_cast<int>(total % 60);
    total = _now.minute + total / 60;
    _now.minute = static_cast<int>(total % 60);
    total = _now.hour + total / 60;
    _now.hour = static_cast<int>(total % 24);
    if (total < 24) return;
    const CivilDate date = DateOfDayNumber(DayNumber(DateOf(_now)) + static_cast<int32_t>(total / 24));
    _now.year = date.year;
    _now.month = date.month;
    _now.day = date.day;
  }

  mutable std::mutex _mutex;
  mutable LocalTime _now;
  mutable int64_t _monotonicMs;
  int64_t _msPerRead = 0;
};

}  // namespace qom::fakes
