// A clock that reads what the test set: the local time and the monotonic
// counter. Advance lets time pass on both; with a step per reading, every
// Now() moves the clock on by that much after answering, so consecutive
// readings differ as they would while work takes time.
#pragma once

#include <cstdint>
#include <mutex>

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
  static int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
  }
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
    for (int64_t days = total / 24; days > 0; --days) {
      if (++_now.day <= DaysInMonth(_now.year, _now.month)) continue;
      _now.day = 1;
      if (++_now.month <= 12) continue;
      _now.month = 1;
      ++_now.year;
    }
  }

  mutable std::mutex _mutex;
  mutable LocalTime _now;
  mutable int64_t _monotonicMs;
  int64_t _msPerRead = 0;
};

}  // namespace qom::fakes
