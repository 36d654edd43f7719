#include "tasks/time_text.h"

#include <string_view>

#include "common/text.h"

namespace qom {
namespace {

struct HourAndMinute {
  std::string_view hour;
  std::string_view minute;
};

// The first two parts of the text split at ":", stepping over double-byte
// characters whole (a lead byte takes the next byte with it). Read in place:
// the scheduler's index reads every row's two texts after each change.
std::optional<HourAndMinute> HourAndMinuteParts(std::string_view text) {
  size_t first = std::string_view::npos;
  for (size_t i = 0; i < text.size(); i += GbkCharLength(text, i)) {
    if (text[i] != ':') continue;
    if (first == std::string_view::npos) {
      first = i;
      continue;
    }
    return HourAndMinute{text.substr(0, first), text.substr(first + 1, i - first - 1)};
  }
  if (first == std::string_view::npos) return std::nullopt;
  return HourAndMinute{text.substr(0, first), text.substr(first + 1)};
}

}  // namespace

// The minute part is converted only once the hour matched.
bool TimeTextMatches(const std::string& timeText, int hour, int minute) {
  const std::optional<HourAndMinute> parts = HourAndMinuteParts(timeText);
  if (!parts) return false;
  if (TextToInt(parts->hour) != hour) return false;
  return TextToInt(parts->minute) == minute;
}

std::optional<int> TimeTextMinuteOfDay(const std::string& timeText) {
  const std::optional<HourAndMinute> parts = HourAndMinuteParts(timeText);
  if (!parts) return std::nullopt;
  const int32_t hour = TextToInt(parts->hour);
  const int32_t minute = TextToInt(parts->minute);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
  return hour * 60 + minute;
}

}  // namespace qom
