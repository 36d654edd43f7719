#include "tasks/calendar_entry.h"

#include <optional>

#include "common/text.h"
#include "tasks/day_texts.h"

// No Chinese literal here (they are in day_texts.h as bytes), so the fuzz
// build compiles this file.

namespace qom {
namespace {

// least to most digits at i, and no digit after them.
std::optional<int> ReadDigits(std::string_view s, size_t& i, size_t least, size_t most) {
  size_t n = 0;
  int value = 0;
  while (i + n < s.size() && IsDigit(s[i + n]) && n < most) value = value * 10 + (s[i + n++] - '0');
  if (n < least || (i + n < s.size() && IsDigit(s[i + n]))) return std::nullopt;
  i += n;
  return value;
}

std::optional<CivilDate> ReadDate(std::string_view s, size_t& i) {
  const auto year = ReadDigits(s, i, 4, 4);
  if (!year || i >= s.size() || s[i++] != '-') return std::nullopt;
  const auto month = ReadDigits(s, i, 1, 2);
  if (!month || i >= s.size() || s[i++] != '-') return std::nullopt;
  const auto day = ReadDigits(s, i, 1, 2);
  if (!day) return std::nullopt;
  const CivilDate date{*year, *month, *day};
  if (!IsValidDate(date)) return std::nullopt;
  return date;
}

std::string Digits(int n, int width) {
  std::string text(static_cast<size_t>(width), '0');
  for (int w = width - 1; w >= 0; --w, n /= 10) text[static_cast<size_t>(w)] = static_cast<char>('0' + n % 10);
  return text;
}

std::string DateText(const CivilDate& d) { return Digits(d.year, 4) + "-" + Digits(d.month, 2) + "-" + Digits(d.day, 2); }

}  // namespace

// A workday's value: a weekday ("周四", "星期四"), optionally a blank and a
// description. Without a weekday first the whole value is the description
// and the day follows its own weekday ("周一调休" is a description too); a
// first word that is a weekday prefix and at most one character more but
// no weekday ("周八", "星期") names none, and the value stays whole.
void ReadWorkdayValue(std::string_view value, CalendarEntry& entry) {
  entry.weekday = kOwnWeekday;
  entry.description = std::string(value);
  for (const std::string_view prefix : {kWeekPrefix, kLongWeekPrefix}) {
    if (value.substr(0, prefix.size()) != prefix) continue;
    size_t end = prefix.size();
    if (end < value.size() && !IsFieldBlankAt(value, end)) end += GbkCharLength(value, end);
    if (end < value.size() && !IsFieldBlankAt(value, end)) return;
    const std::string_view day = value.substr(prefix.size(), end - prefix.size());
    int weekday = kNoWeekdayNamed;
    for (size_t d = 0; d < kDayChars.size(); ++d) {
      if (day == kDayChars[d]) weekday = static_cast<int>(d);
    }
    if (prefix == kLongWeekPrefix && day == kSundayOtherChar) weekday = 6;
    entry.weekday = weekday;
    if (weekday == kNoWeekdayNamed) return;
    SkipFieldBlanks(value, end);
    entry.description = std::string(value.substr(end));
    return;
  }
}

std::string CalendarKeyText(const CivilDate& first, const CivilDate& last) {
  return first == last ? DateText(first) : DateText(first) + "~" + DateText(last);
}

std::optional<std::pair<CivilDate, CivilDate>> ParseCalendarKey(std::string_view text) {
  size_t i = 0;
  SkipFieldBlanks(text, i);
  const auto first = ReadDate(text, i);
  if (!first) return std::nullopt;
  SkipFieldBlanks(text, i);
  CivilDate last = *first;
  if (i < text.size() && text[i] == '~') {
    ++i;
    SkipFieldBlanks(text, i);
    const auto end = ReadDate(text, i);
    if (!end) return std::nullopt;
    last = *end;
    SkipFieldBlanks(text, i);
  }
  if (i != text.size()) return std::nullopt;
  return std::pair{*first, last};
}

std::string WeekdayName(int weekday) {
  if (weekday < 0 || weekday > 6) return {};
  return std::string(kWeekPrefix) + std::string(kDayChars[static_cast<size_t>(weekday)]);
}

int DefaultWorkdayWeekday(const CivilDate& first, const CivilDate& last) {
  if (!IsValidDate(first) || !IsValidDate(last)) return kOwnWeekday;
  const int32_t from = DayNumber(first), to = DayNumber(last);
  // A week holds a weekday, so a longer entry has one; a reversed one has no day.
  if (to < from || to - from > 6) return kOwnWeekday;
  for (int32_t day = from; day <= to; ++day) {
    if (WeekdayOf(day) < 5) return kOwnWeekday;
  }
  return 0;
}

}  // namespace qom
