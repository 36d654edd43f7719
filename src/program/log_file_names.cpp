/*
 * Maps a day to the name of its log file and back, and picks out the names that are past keeping.
 * The picking goes through the strict reading back, so a name that gives no valid date is skipped.
 */
#include "program/log_file_names.h"

#include <cstdio>

#include "common/text.h"

namespace qom {
namespace {

// The caller has checked that these are digits; with at most four of them the value cannot
// overflow.
int Number(std::string_view digits) {
  int value = 0;
  for (const char c : digits) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

std::string LogFileName(const CivilDate& day) {
  char name[32];
  std::snprintf(name, sizeof name, "%04d-%02d-%02d.txt", day.year, day.month, day.day);
  return name;
}

std::optional<CivilDate> DayOfLogFileName(std::string_view name) {
  // Exactly the form LogFileName writes: a user's own "notes.txt" or
  // "2024-1-5.txt" in that folder is not ours to delete.
  constexpr std::string_view kPattern = "dddd-dd-dd.txt";
  if (name.size() != kPattern.size()) return std::nullopt;
  for (size_t i = 0; i < name.size(); ++i) {
    if (kPattern[i] == 'd' ? !IsDigit(name[i]) : name[i] != kPattern[i]) return std::nullopt;
  }
  // The offsets step over the dashes: "2024-01-05.txt" gives 2024, 1 and 5.
  const CivilDate day{Number(name.substr(0, 4)), Number(name.substr(5, 2)), Number(name.substr(8, 2))};
  if (!IsValidDate(day)) return std::nullopt;
  return day;
}

std::vector<std::string> ExpiredLogFiles(const std::vector<std::string>& names, const CivilDate& today,
                                         int keepDays) {
  std::vector<std::string> expired;
  // With keepDays 180 a file exactly 180 days old stays and one of 181 days goes.
  const int32_t oldestKept = DayNumber(today) - keepDays;
  for (const std::string& name : names) {
    const std::optional<CivilDate> day = DayOfLogFileName(name);
    if (day && DayNumber(*day) < oldestKept) expired.push_back(name);
  }
  return expired;
}

}  // namespace qom
