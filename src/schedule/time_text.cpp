/*
 * Reads an hour and a minute from text split at colons; whatever follows a second colon is
 * ignored.
 */
#include "schedule/time_text.h"

#include <vector>

#include "common/text.h"

namespace qom {

// The minute part is converted only once the hour matched.
bool TimeTextMatches(const std::string& timeText, int hour, int minute) {
  const std::vector<std::string> parts = SplitGbk(timeText, ':');
  if (parts.size() < 2) return false;
  if (TextToInt(parts[0]) != hour) return false;
  return TextToInt(parts[1]) == minute;
}

std::optional<int> TimeTextMinuteOfDay(const std::string& timeText) {
  const std::vector<std::string> parts = SplitGbk(timeText, ':');
  if (parts.size() < 2) return std::nullopt;
  const int32_t hour = TextToInt(parts[0]);
  const int32_t minute = TextToInt(parts[1]);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  // Hour 8 and minute 30 give 510; the check above keeps the result within 0..1439.
  return hour * 60 + minute;
}

}  // namespace qom
