/*
 * Builds date and time texts from a LocalTime and puts them in front of log lines.
 * CurrentTimeStamp passes empty separators to FormatTimeStamp, and AppendStampedLine hands the
 * sink one finished line in a single call.
 */
#include "common/timestamp.h"

#include "common/text.h"

namespace qom {
std::string FormatTimeStamp(const LocalTime& time, std::string_view dateSeparator,
                            std::string_view timeSeparator, TimeStampFormat format) {
  // The year is not padded, while TwoDigits turns month 3 into 03.
  std::string date = std::to_string(time.year);
  date.append(dateSeparator).append(TwoDigits(time.month));
  date.append(dateSeparator).append(TwoDigits(time.day));
  std::string clock = TwoDigits(time.hour);
  clock.append(timeSeparator).append(TwoDigits(time.minute));
  clock.append(timeSeparator).append(TwoDigits(time.second));
  switch (format) {
    case TimeStampFormat::kTime: return clock;
    case TimeStampFormat::kDate: return date;
    case TimeStampFormat::kDateSpaceTime: return date + " " + clock;
    case TimeStampFormat::kDateTime: return date + clock;
  }
  // Reached only by a value cast from outside the enum, as each named layout returns above.
  return {};
}

std::string CurrentTimeStamp(const Clock& clock, TimeStampFormat format) {
  return FormatTimeStamp(clock.Now(), "", "", format);
}

void AppendStampedLine(LogSink& log, const Clock& clock, std::string_view message) {
  std::string line = CurrentTimeStamp(clock, TimeStampFormat::kDateSpaceTime);
  line.append(message).append("\r\n");
  log.AppendLog(line);
}

}  // namespace qom
