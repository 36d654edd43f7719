#include "common/timestamp.h"

#include "common/text.h"

namespace qom {
std::string FormatTimeStamp(const LocalTime& time, std::string_view dateSeparator,
                            std::string_view timeSeparator, int format) {
  std::string date = std::to_string(time.year);
  date.append(dateSeparator).append(TwoDigits(time.month));
  date.append(dateSeparator).append(TwoDigits(time.day));
  std::string clock = TwoDigits(time.hour);
  clock.append(timeSeparator).append(TwoDigits(time.minute));
  clock.append(timeSeparator).append(TwoDigits(time.second));
  switch (format) {
    case 1: return clock;
    case 2: return date;
    case 3: return date + " " + clock;
    case 4: return date + clock;
    default: return {};
  }
}

std::string CurrentTimeStamp(const Clock& clock, int format) {
  return FormatTimeStamp(clock.Now(), "", "", format);
}

void AppendStampedLine(LogSink& log, const Clock& clock, std::string_view message) {
  std::string line = CurrentTimeStamp(clock, 3);
  line.append(message).append("\r\n");
  log.AppendLog(line);
}

}  // namespace qom
