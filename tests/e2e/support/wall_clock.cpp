/*
 * Keeps local wall time as one 64-bit count, so planning ahead, comparing and waiting are integer
 * arithmetic, and converts back to SYSTEMTIME for hours, minutes and stamp texts.
 */
#include "support/wall_clock.h"

#include <windows.h>

#include <cstdio>

namespace qom::e2e {
namespace {

LocalTime FromSystemTime(const SYSTEMTIME& time) {
  FILETIME file{};
  SystemTimeToFileTime(&time, &file);
  return (static_cast<LocalTime>(file.dwHighDateTime) << 32) | file.dwLowDateTime;
}

SYSTEMTIME ToSystemTime(LocalTime moment) {
  FILETIME file{static_cast<DWORD>(moment & 0xFFFFFFFFu), static_cast<DWORD>(moment >> 32)};
  SYSTEMTIME time{};
  FileTimeToSystemTime(&file, &time);
  return time;
}

}  // namespace

LocalTime LocalNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return FromSystemTime(now);
}

PlannedMinute MinuteAtLeast(int leadSeconds) {
  const LocalTime earliest = LocalNow() + static_cast<LocalTime>(leadSeconds) * kSecond;
  const LocalTime minuteLength = 60 * kSecond;
  // Rounds up to a whole minute: 12:00:50 with a lead of 20 gives 12:01:10 and so 12:02:00, while
  // exactly 12:01:00 would stay.
  const LocalTime start = (earliest + minuteLength - 1) / minuteLength * minuteLength;
  const SYSTEMTIME time = ToSystemTime(start);
  return {time.wHour, time.wMinute, start};
}

PlannedMinute MinuteAfter(const PlannedMinute& minute) {
  // Adding to start carries over into the next hour or day: 23:59 is followed by 0:00.
  const LocalTime start = minute.start + 60 * kSecond;
  const SYSTEMTIME time = ToSystemTime(start);
  return {time.wHour, time.wMinute, start};
}

void WaitUntil(LocalTime moment) {
  for (;;) {
    const LocalTime now = LocalNow();
    if (now >= moment) return;
    const LocalTime left = (moment - now) / 10'000;  // milliseconds
    // Short sleeps with a fresh clock reading each time follow a clock that is changed meanwhile;
    // the added 1 keeps a remainder below a millisecond from becoming Sleep(0).
    Sleep(static_cast<DWORD>(left > 500 ? 500 : left + 1));
  }
}

std::string LogStamp(LocalTime moment) {
  const SYSTEMTIME t = ToSystemTime(moment);
  char text[32];
  std::snprintf(text, sizeof text, "%04u%02u%02u %02u%02u%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                t.wSecond);
  return text;
}

std::string FileStamp(LocalTime moment) {
  std::string stamp = LogStamp(moment);
  // Index 8 is the space between date and time.
  stamp.erase(8, 1);
  return stamp;
}

std::string TimeText(const PlannedMinute& minute) {
  return std::to_string(minute.hour) + ":" + std::to_string(minute.minute);
}

}  // namespace qom::e2e
