// Time stamp texts: the date and time blank-separated start log lines, date
// and time joined name imported music.
#pragma once

#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/log_sink.h"

namespace qom {

// The layouts of a stamp, as they read with the empty separators; each keeps
// the number that stamp formats have always had.
enum class TimeStampFormat {
  kTime = 1,            // HHMMSS
  kDate = 2,            // YYYYMMDD
  kDateSpaceTime = 3,   // "YYYYMMDD HHMMSS": begins every log line
  kDateTime = 4,        // YYYYMMDDHHMMSS: begins the name of imported music
};

// The layout with the given separators between the date's and between the
// time's fields; a value outside the names gives "".
std::string FormatTimeStamp(const LocalTime& time, std::string_view dateSeparator = "-",
                            std::string_view timeSeparator = ":", TimeStampFormat format = TimeStampFormat::kTime);

// Reads the clock once and formats with empty separators.
std::string CurrentTimeStamp(const Clock& clock, TimeStampFormat format);

// Appends one log line: the kDateSpaceTime stamp read now, the message, CR LF.
void AppendStampedLine(LogSink& log, const Clock& clock, std::string_view message);

}  // namespace qom
