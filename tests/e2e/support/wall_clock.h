// The local wall clock as the scenarios plan with it: whole minutes ahead
// of now, waiting for a moment, and the texts the program writes for times.
#pragma once

#include <cstdint>
#include <string>

namespace qom::e2e {

// Local time in 100-nanosecond units (a local FILETIME).
using LocalTime = uint64_t;
inline constexpr LocalTime kSecond = 10'000'000;

LocalTime LocalNow();

struct PlannedMinute {
  int hour = 0;
  int minute = 0;
  LocalTime start = 0;  // second 0 of the minute
};

// The first whole minute that begins at least leadSeconds from now.
PlannedMinute MinuteAtLeast(int leadSeconds);
PlannedMinute MinuteAfter(const PlannedMinute& minute);

// Sleeps until the local clock has reached the moment.
void WaitUntil(LocalTime moment);

// "YYYYMMDD HHMMSS" and "YYYYMMDDHHMMSS" of a moment.
std::string LogStamp(LocalTime moment);
std::string FileStamp(LocalTime moment);
// The task table's time text: hour and minute without leading zeros.
std::string TimeText(const PlannedMinute& minute);

}  // namespace qom::e2e
