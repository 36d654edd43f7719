// The calendar of days that are not ordinary: days off (休息日) and
// workdays (上班日) that follow a weekday's timetable, kept in qomcal.ini.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/civil_date.h"
#include "common/file_system.h"
#include "common/ini_text.h"

namespace qom {

enum class DayKind { DayOff, Workday };

constexpr int kOwnWeekday = -1;
// A workday whose value starts as a weekday name but names none ("周八"):
// listed as it stands, counted among the lines the file holds that cannot
// be read, and no part of the index. Never written.
constexpr int kNoWeekdayNamed = -2;

struct CalendarEntry {
  CivilDate first, last;  // the same date for a single day; first after last covers no day
  DayKind kind = DayKind::DayOff;
  int weekday = kOwnWeekday;  // a workday's timetable, 0 Monday ... 6 Sunday, or kNoWeekdayNamed
  std::string description;

  bool IsRange() const { return !(first == last); }
  friend bool operator==(const CalendarEntry&, const CalendarEntry&) = default;
};

// "2027-01-01" or "2027-01-20~2027-02-25"; nothing when a date is not one.
std::string CalendarKeyText(const CivilDate& first, const CivilDate& last);
std::optional<std::pair<CivilDate, CivilDate>> ParseCalendarKey(std::string_view text);
// "周一" ... "周日"; the name of a weekday 0-6.
std::string WeekdayName(int weekday);

// The timetable of a new workday for which none was chosen ("本日"): a day
// of its own weekday, unless every day of it is a Saturday or a Sunday,
// whose own timetable rings nothing of a school week: then Monday's.
int DefaultWorkdayWeekday(const CivilDate& first, const CivilDate& last);

// The file: entries in date order, every line that is not one kept as it
// stands. Changes rewrite only the lines of the entries they touch. A file
// saved in UTF-16 or UTF-8 (with a mark, or without one when its sections
// say so) is read as the same file in GBK and keeps its encoding.
class CalendarFile {
 public:
  CalendarFile() { Rescan(); }
  explicit CalendarFile(std::string bytes);

  // Sorted by first date, then last date, then file order.
  const std::vector<CalendarEntry>& Entries() const { return _entries; }
  // Lines that are not blank, not a comment (';' or '#'), not a section
  // header of the two and not an entry: kept in the file and ignored; and
  // the workdays that name no weekday.
  size_t IgnoredLineCount() const { return _ignored; }
  // The file as it is to be saved, in its own encoding.
  const std::string& Bytes() const;

  // Puts the entry at the end of its section (made when missing), in place
  // of every entry of the same dates. False, and nothing changed, when a
  // date does not exist or the weekday is not one. The description is
  // written on one line (control characters become blanks); a workday of
  // its own weekday whose description starts with a weekday name reads
  // back as following that weekday.
  bool Add(const CalendarEntry& entry);
  // Index into Entries(); false when there is no such entry.
  bool Delete(size_t index);
  // Merges another calendar's entries: each replaces the entries of the
  // same dates (of the other file, the last of the same dates counts).
  // Returns how many entries it brought.
  size_t Import(const CalendarFile& other) { return AddAll(other.Entries()); }
  // Add for many entries at once, in one rewrite; entries whose dates do
  // not exist or whose weekday is not one are left out.
  size_t AddAll(const std::vector<CalendarEntry>& entries);

 private:
  struct Located {
    size_t offset, size;  // the entry's line in _bytes
  };
  void Rescan();
  void Decode(std::string bytes, IniEncoding encoding, size_t markSize);
  void Edit(const std::vector<size_t>& removeEntries, const std::vector<CalendarEntry>& add);
  std::vector<size_t> EntriesWithDates(const CivilDate& first, const CivilDate& last) const;

  IniEncoding _encoding = IniEncoding::Gbk;
  std::string _text;  // the file in GBK: a GBK file's bytes themselves
  // Files in a Unicode encoding: their bytes, the mark, and for each line
  // of _text its own bytes (with its line break).
  std::string _bytes;
  std::string _mark;
  std::vector<std::string> _encodedLines;
  std::vector<CalendarEntry> _entries;
  std::vector<Located> _lines;  // per entry of _entries, in _text
  size_t _ignored = 0;
};

// Nothing when the file cannot be read (a missing file: the first start).
std::optional<CalendarFile> LoadCalendarFile(FileSystem& fs, const std::string& path);
// The same atomic replacement as the other files; false when it failed.
bool SaveCalendarFile(FileSystem& fs, const std::string& path, const CalendarFile& calendar);

// What the calendar says about one day.
struct DayFacts {
  bool dayOff = false;
  int weekday = 0;  // whose tasks play: a workday's timetable, else the day's own

  friend bool operator==(const DayFacts&, const DayFacts&) = default;
};

// The entries turned into sorted, disjoint pieces once, so a lookup is a
// binary search. A workday wins over the days off around it; of workdays
// over the same day the shortest entry counts, then the earlier one.
class CalendarIndex {
 public:
  CalendarIndex() = default;
  explicit CalendarIndex(const std::vector<CalendarEntry>& entries);

  DayFacts Lookup(int32_t dayNumber) const;
  DayFacts Lookup(const CivilDate& date) const { return Lookup(DayNumber(date)); }
  bool IsDayOff(const CivilDate& date) const { return Lookup(date).dayOff; }
  size_t PieceCount() const { return _pieces.size(); }

 private:
  struct Piece {
    int32_t first = 0, last = 0;
    bool dayOff = false;
    int8_t workday = kNoWorkday;  // kOwnWeekday, 0-6, or kNoWorkday
  };
  static constexpr int8_t kNoWorkday = -2;
  std::vector<Piece> _pieces;
};

}  // namespace qom
