// Time stamp texts: format 3 starts log lines, format 4 names imported music.
#pragma once

#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/log_sink.h"

namespace qom {

// 1 HHMMSS, 2 YYYYMMDD, 3 "YYYYMMDD HHMMSS", 4 YYYYMMDDHHMMSS (with the given
// separators between the date and the time fields); any other format: "".
std::string FormatTimeStamp(const LocalTime& time, std::string_view dateSeparator = "-",
                            std::string_view timeSeparator = ":", int format = 1);

// Reads the clock once and formats with empty separators.
std::string CurrentTimeStamp(const Clock& clock, int format);

// Appends one log line: the format 3 stamp read now, the message, CR LF.
void AppendStampedLine(LogSink& log, const Clock& clock, std::string_view message);

}  // namespace qom
