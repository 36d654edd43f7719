#include "tasks/task_days.h"

#include <algorithm>
#include <map>
#include <string>

#include "common/civil_date.h"
#include "common/ini.h"
#include "common/text.h"
#include "tasks/day_texts.h"
#include "tasks/row_key.h"
#include "tasks/task_days_file.h"

// No Chinese literal here (they are in day_texts.h as bytes), so the fuzz
// build compiles this file.

namespace qom {
namespace {

// One or two digits at i.
std::optional<int> ReadNumber(std::string_view s, size_t& i) {
  if (i >= s.size() || !IsDigit(s[i])) return std::nullopt;
  int n = s[i++] - '0';
  if (i < s.size() && IsDigit(s[i])) n = n * 10 + (s[i++] - '0');
  if (i < s.size() && IsDigit(s[i])) return std::nullopt;
  return n;
}

bool Expect(std::string_view s, size_t& i, char c) {
  if (i >= s.size() || s[i] != c) return false;
  ++i;
  return true;
}

std::optional<std::pair<int, int>> ReadMonthDay(std::string_view s, size_t& i) {
  const std::optional<int> month = ReadNumber(s, i);
  if (!month || !Expect(s, i, '-')) return std::nullopt;
  const std::optional<int> day = ReadNumber(s, i);
  if (!day || !IsValidSeasonDay(*month, *day)) return std::nullopt;
  return std::pair{*month, *day};
}

// A key past the table's end that names a row as RowKey writes it ("0",
// "17"; no sign, no zeros before; nine digits at most).
std::optional<size_t> RowOfKey(std::string_view key) {
  if (key.empty() || key.size() > 9 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
  size_t row = 0;
  for (char c : key) {
    if (!IsDigit(c)) return std::nullopt;
    row = row * 10 + static_cast<size_t>(c - '0');
  }
  return row;
}

// The days' own sections, in the order the rows' fields are read.
constexpr std::string_view kSections[] = {kPlayDaysSection, kSkipDaysOffSection, kSeasonSection,
                                          kChosenDatesSection};

// The length of the separator of chosen dates at i, 0 when there is none.
size_t DateSeparatorAt(std::string_view s, size_t i) {
  if (s[i] == ',' || s[i] == ';' || s[i] == '\r' || s[i] == '\n') return 1;
  if (IsFieldBlankAt(s, i)) return 1;
  if (s.substr(i, 2) == kColumnSeparator || s.substr(i, 2) == kChosenDatesJoiner) return 2;
  return 0;
}

// "2027-06-07" (or "2027-6-7", or "2027/6/7" as a spreadsheet writes a
// date) as the whole piece.
std::optional<int32_t> ParseChosenDate(std::string_view piece) {
  if (piece.size() < 8 || piece.size() > 10) return std::nullopt;
  size_t i = 0;
  int year = 0;
  for (; i < 4; ++i) {
    if (!IsDigit(piece[i])) return std::nullopt;
    year = year * 10 + (piece[i] - '0');
  }
  const char separator = piece[i];
  if (separator != '-' && separator != '/') return std::nullopt;
  ++i;
  const std::optional<int> month = ReadNumber(piece, i);
  if (!month || !Expect(piece, i, separator)) return std::nullopt;
  const std::optional<int> day = ReadNumber(piece, i);
  if (!day || i != piece.size()) return std::nullopt;
  const CivilDate date{year, *month, *day};
  if (!IsValidDate(date)) return std::nullopt;
  return DayNumber(date);
}

// What the file means for each field of one row.
struct FileRow {
  uint8_t weekdays = kAllWeekdays;
  bool skipDaysOff = false;
  std::optional<Season> season;
  std::vector<int32_t> dates;
};

// What the file says of the table's rows, and of the rows past its end that
// it has a key of in any of the three sections.
struct FileRows {
  std::vector<FileRow> table;
  std::map<size_t, FileRow> pastEnd;
};

// Each row as reading its key in each section gives it, from one pass over
// each section's keys (the first key of each name in the first section of
// each name), instead of a read per row and section.
FileRows ReadFileRows(const IniDocument& doc, size_t rowCount) {
  FileRows rows;
  rows.table.resize(rowCount);
  for (int s = 0; s < 4; ++s) {
    doc.ForEachKey(kSections[s], [&](std::string_view name, std::string_view value) {
      FileRow* row = nullptr;
      // A table row's key is RowKey of its index, which reads back exactly;
      // a table cannot hold 10^13 rows, where RowKey would change its form.
      if (const std::optional<uint64_t> r = WholeRealFromText(name); r && *r < rowCount) {
        row = &rows.table[*r];
      } else if (const std::optional<size_t> past = RowOfKey(name); past && *past >= rowCount) {
        row = &rows.pastEnd[*past];
      }
      if (row == nullptr) return;
      if (s == 0) row->weekdays = ParseWeekdays(value).value_or(kAllWeekdays);
      if (s == 1) row->skipDaysOff = ParseSkipDaysOff(value).value_or(false);
      if (s == 2) row->season = ParseSeason(value);
      if (s == 3) row->dates = ParseChosenDates(value).value_or(std::vector<int32_t>{});
    });
  }
  return rows;
}

}  // namespace

bool IsValidSeasonDay(int month, int day) {
  static const int kDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1];
}

bool InSeason(const Season& season, int month, int day) {
  const int at = month * 100 + day;
  const int first = season.firstMonth * 100 + season.firstDay;
  const int last = season.lastMonth * 100 + season.lastDay;
  return first <= last ? at >= first && at <= last : at >= first || at <= last;
}

std::string WeekdaysText(uint8_t weekdays) {
  std::string text;
  for (int d = 0; d < 7; ++d) {
    if ((weekdays >> d) & 1) text += kDayChars[static_cast<size_t>(d)];
  }
  return text;
}

std::optional<uint8_t> ParseWeekdays(std::string_view text) {
  uint8_t weekdays = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (IsFieldBlankAt(text, i)) {
      SkipFieldBlanks(text, i);
      continue;
    }
    bool known = false;
    for (size_t d = 0; d < kDayChars.size(); ++d) {
      if (text.substr(i, 2) == kDayChars[d]) {
        weekdays = static_cast<uint8_t>(weekdays | (1u << d));
        known = true;
      }
    }
    if (!known) return std::nullopt;
    i += 2;
  }
  return weekdays;
}

std::string SeasonText(const Season& season) {
  return TwoDigits(season.firstMonth) + "-" + TwoDigits(season.firstDay) + "~" + TwoDigits(season.lastMonth) + "-" +
         TwoDigits(season.lastDay);
}

std::optional<Season> ParseSeason(std::string_view text) {
  size_t i = 0;
  SkipFieldBlanks(text, i);
  const auto first = ReadMonthDay(text, i);
  SkipFieldBlanks(text, i);
  if (!first || !Expect(text, i, '~')) return std::nullopt;
  SkipFieldBlanks(text, i);
  const auto last = ReadMonthDay(text, i);
  SkipFieldBlanks(text, i);
  if (!last || i != text.size()) return std::nullopt;
  return Season{first->first, first->second, last->first, last->second};
}

std::optional<bool> ParseSkipDaysOff(std::string_view text) {
  if (text == kTrueText) return true;
  if (text == kFalseText) return false;
  return std::nullopt;
}

std::string ChosenDatesText(const std::vector<int32_t>& dates) {
  std::string text;
  for (const int32_t day : dates) {
    if (!text.empty()) text += ',';
    const CivilDate date = DateOfDayNumber(day);
    text += TwoDigits(date.year / 100) + TwoDigits(date.year % 100) + "-" + TwoDigits(date.month) + "-" + TwoDigits(date.day);
  }
  return text;
}

std::optional<std::vector<int32_t>> ParseChosenDates(std::string_view text) {
  std::vector<int32_t> dates;
  size_t i = 0;
  while (i < text.size()) {
    if (const size_t separator = DateSeparatorAt(text, i)) {
      i += separator;
      continue;
    }
    const size_t start = i;
    while (i < text.size() && DateSeparatorAt(text, i) == 0) i += GbkCharLength(text, i);
    const std::optional<int32_t> date = ParseChosenDate(text.substr(start, i - start));
    if (!date) return std::nullopt;
    dates.push_back(*date);
  }
  std::sort(dates.begin(), dates.end());
  dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
  return dates;
}

std::string TaskDaysColumnText(const TaskDays& days) {
  if (days.HasChosenDates()) {
    std::string text(kChosenDatesPrefix);
    for (size_t d = 0; d < days.dates.size() && d < kChosenDatesShownInColumn; ++d) {
      if (d > 0) text += kChosenDatesJoiner;
      const CivilDate date = DateOfDayNumber(days.dates[d]);
      text += TwoDigits(date.month) + "-" + TwoDigits(date.day);
    }
    if (days.dates.size() > kChosenDatesShownInColumn) {
      text += kChosenDatesMore;
      text += IntToText(static_cast<int32_t>(days.dates.size()));
      text += kChosenDatesDays;
    }
    return text;
  }
  std::string text = days.weekdays == kAllWeekdays ? std::string(kEveryDay) : WeekdaysText(days.weekdays);
  if (days.skipDaysOff) text += kSkipDaysOffSuffix;
  if (days.season) {
    text += kColumnSeparator;
    text += SeasonText(*days.season);
  }
  return text;
}

TaskDaysList ReadTaskDays(std::string_view fileBytes, size_t rowCount) {
  if (fileBytes.empty()) return TaskDaysList(rowCount);  // no keys: every row as before
  return ReadTaskDays(IniDocument(fileBytes, kTaskDaysFileSections), rowCount);
}

TaskDaysList ReadTaskDays(const IniDocument& doc, size_t rowCount) {
  TaskDaysList list(rowCount);
  const FileRows rows = ReadFileRows(doc, rowCount);
  for (size_t r = 0; r < rowCount; ++r) {
    const FileRow& row = rows.table[r];
    list[r] = TaskDays{row.weekdays, row.skipDaysOff, row.season, row.dates};
  }
  return list;
}

std::string UpdateTaskDays(std::string_view fileBytes, const TaskDaysList& list, PastEndRows pastEnd) {
  IniDocument doc(fileBytes, kTaskDaysFileSections);
  const FileRows rows = ReadFileRows(doc, list.size());
  // The table's rows, then the rows past its end that the file has keys of,
  // where the file does not mean what they should.
  struct Change {
    std::string key;
    FileRow now;
    const TaskDays* wanted;
  };
  std::vector<Change> changes;
  auto consider = [&](size_t r, const FileRow& now, const TaskDays& wanted) {
    if (now.weekdays == wanted.weekdays && now.skipDaysOff == wanted.skipDaysOff && now.season == wanted.season &&
        now.dates == wanted.dates) {
      return;
    }
    changes.push_back({RowKey(r), now, &wanted});
  };
  for (size_t r = 0; r < list.size(); ++r) consider(r, rows.table[r], list[r]);
  if (pastEnd == PastEndRows::Reset) {
    for (const auto& [r, now] : rows.pastEnd) consider(r, now, kTaskDaysOfOldRows);
  }
  // Section by section, so a new file holds them in this order.
  for (const Change& c : changes) {
    if (c.now.weekdays != c.wanted->weekdays) doc.Set(kPlayDaysSection, c.key, WeekdaysText(c.wanted->weekdays));
  }
  for (const Change& c : changes) {
    if (c.now.skipDaysOff != c.wanted->skipDaysOff) {
      doc.Set(kSkipDaysOffSection, c.key, c.wanted->skipDaysOff ? kTrueText : kFalseText);
    }
  }
  for (const Change& c : changes) {
    // All year is no key; a key that is there already gets an empty value.
    if (c.now.season != c.wanted->season) {
      doc.Set(kSeasonSection, c.key, c.wanted->season ? SeasonText(*c.wanted->season) : std::string());
    }
  }
  for (const Change& c : changes) {
    // No chosen dates is no key, as for the season.
    if (c.now.dates != c.wanted->dates) doc.Set(kChosenDatesSection, c.key, ChosenDatesText(c.wanted->dates));
  }
  return doc.Serialize();
}

std::string NewTaskDaysFile(const TaskDaysList& list) {
  IniDocument doc;
  for (size_t r = 0; r < list.size(); ++r) doc.Set(kPlayDaysSection, RowKey(r), WeekdaysText(list[r].weekdays));
  for (size_t r = 0; r < list.size(); ++r) {
    doc.Set(kSkipDaysOffSection, RowKey(r), list[r].skipDaysOff ? kTrueText : kFalseText);
  }
  for (size_t r = 0; r < list.size(); ++r) {
    if (list[r].season) doc.Set(kSeasonSection, RowKey(r), SeasonText(*list[r].season));
  }
  for (size_t r = 0; r < list.size(); ++r) {
    if (list[r].HasChosenDates()) doc.Set(kChosenDatesSection, RowKey(r), ChosenDatesText(list[r].dates));
  }
  return doc.Serialize();
}

TaskDaysList LoadTaskDays(FileSystem& fs, const std::string& path, size_t rowCount) {
  std::string bytes;
  if (!fs.ReadWholeFile(path, bytes)) bytes.clear();
  return ReadTaskDays(bytes, rowCount);
}

bool SaveTaskDays(FileSystem& fs, const std::string& path, const TaskDaysList& list) {
  std::string bytes;
  if (!fs.ReadWholeFile(path, bytes)) bytes.clear();
  const std::string updated = UpdateTaskDays(bytes, list);
  if (updated == bytes) return true;
  return fs.ReplaceFileAtomically(path, updated);
}

}  // namespace qom
