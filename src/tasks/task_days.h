// Which days each task plays: its day boxes, its "节假日不播放" box and its
// season, and the file that keeps them beside the enabled flags, keyed by
// row in the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_system.h"

namespace qom {

class IniDocument;

// A task's season: from one month and day to another, both included; the
// first may be after the last (10-01 to 04-30 runs over the new year).
struct Season {
  int firstMonth = 1, firstDay = 1, lastMonth = 12, lastDay = 31;

  friend bool operator==(const Season&, const Season&) = default;
};

constexpr uint8_t kAllWeekdays = 0x7F;  // bit 0 Monday ... bit 6 Sunday

struct TaskDays {
  uint8_t weekdays = kAllWeekdays;
  bool skipDaysOff = false;        // "节假日不播放"
  std::optional<Season> season;    // none: all year
  // Chosen dates ("指定日期", DayNumber), ascending, each once. When there
  // are any the task rings on them and on no other day, whatever its
  // weekdays, its season and the calendar say; the other fields are kept
  // for when the dates are cleared.
  std::vector<int32_t> dates{};

  bool HasChosenDates() const { return !dates.empty(); }

  bool PlaysOnWeekday(int weekday) const { return weekday >= 0 && weekday < 7 && (weekdays >> weekday) & 1; }
  friend bool operator==(const TaskDays&, const TaskDays&) = default;
};

// What a row without keys means: every day, days off too, all year, so a
// table that never had days rings as before.
inline const TaskDays kTaskDaysOfOldRows{};
// What the editor offers for a new task: every day but not on days off.
inline const TaskDays kTaskDaysOfNewTask{kAllWeekdays, true, std::nullopt, {}};

// Month 1-12 and a day that month has in a leap year (02-29 is a day).
bool IsValidSeasonDay(int month, int day);
bool InSeason(const Season& season, int month, int day);

// The texts of the file's sections. Parsers give nothing for a text
// they cannot read, which then counts as no key.
std::string WeekdaysText(uint8_t weekdays);                       // "一二三四五"
std::optional<uint8_t> ParseWeekdays(std::string_view text);      // blanks skipped
std::string SeasonText(const Season& season);                     // "05-01~09-30"
std::optional<Season> ParseSeason(std::string_view text);
std::optional<bool> ParseSkipDaysOff(std::string_view text);      // "真" / "假"
// "2027-06-07,2027-06-08": the dates in order, each once.
std::string ChosenDatesText(const std::vector<int32_t>& dates);
// Dates as YYYY-MM-DD (month and day of one or two digits; '/' for '-'
// read too) between separators (',', '，', '、', ';', line ends or blanks,
// any number of them); sorted and each kept once. Nothing when a piece is
// not a date; no date at all is an empty list.
std::optional<std::vector<int32_t>> ParseChosenDates(std::string_view text);

// How many chosen dates the list column names before "等N天".
inline constexpr size_t kChosenDatesShownInColumn = 3;

// The list column: "每天" or the day characters, then "，节假日停" and the
// season; for chosen dates "指定：06-07、06-08", the first
// kChosenDatesShownInColumn of them, then "等N天" with N all of them.
std::string TaskDaysColumnText(const TaskDays& days);

// One TaskDays per row, in the table's order.
using TaskDaysList = std::vector<TaskDays>;

// Days for rowCount rows from the file; a missing file, key or unreadable
// value is what a row without keys means.
TaskDaysList LoadTaskDays(FileSystem& fs, const std::string& path, size_t rowCount);

// Brings the file in step with the rows, in one replacement: a key is
// written only where the file does not already mean the row's days, so
// unreadable values of unchanged rows and every other line stay as they
// are. Keys of rows past the end are set to mean "as before", so a row an
// older copy of the program adds there rings every day. False when the
// file could not be replaced.
bool SaveTaskDays(FileSystem& fs, const std::string& path, const TaskDaysList& list);

// The file's meaning for one document: used by load, save and the fuzzer.
TaskDaysList ReadTaskDays(std::string_view fileBytes, size_t rowCount);
// The same from the file's document (made with kTaskDaysFileSections), when
// the zones are read from it as well.
TaskDaysList ReadTaskDays(const IniDocument& doc, size_t rowCount);

// What a save does to the keys of rows past the table's end: set to "as
// before", or left as they are (the table is what a damaged task file
// gave, and those keys are the days of the rows it lost).
enum class PastEndRows { Reset, Keep };

// The bytes after bringing fileBytes in step with list.
std::string UpdateTaskDays(std::string_view fileBytes, const TaskDaysList& list,
                           PastEndRows pastEnd = PastEndRows::Reset);

// A file written afresh for the rows: every row's weekdays and its
// "节假日不播放" box, and its season and chosen dates when it has them, so
// the file says what each row does without relying on what a missing key
// means.
std::string NewTaskDaysFile(const TaskDaysList& list);

}  // namespace qom
