// How a start or end time text names a minute of the day. One rule for the
// scheduler's index and for anything that asks whether a text matches.
#pragma once

#include <optional>
#include <string>

namespace qom {

// Split at every ":"; the first part is the hour, the second the minute,
// further parts are ignored. A text without a second part ("", "8") names
// no minute at all.
bool TimeTextMatches(const std::string& timeText, int hour, int minute);

// hour * 60 + minute of the minute the text matches on a clock (hours
// 0-23, minutes 0-59); none when it matches no clock reading ("25:00",
// "8:-1", "8").
std::optional<int> TimeTextMinuteOfDay(const std::string& timeText);

}  // namespace qom
