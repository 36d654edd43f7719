// The calendar file, qomcal.ini, edited line by line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "common/ini.h"
#include "tasks/calendar_entry.h"

namespace qom {

// The file: entries in date order, every line that is not one kept as it
// stands. Changes rewrite only the lines of the entries they touch. A file
// saved in UTF-16 or UTF-8 (with a mark, or without one when its sections
// say so) is read as the same file in GBK and keeps its encoding.
class CalendarFile {
 public:
  CalendarFile() = default;
  explicit CalendarFile(std::string bytes);

  // Sorted by first date, then last date, then file order.
  const std::vector<CalendarEntry>& Entries() const { return _entries; }
  // Lines that are not blank, not a comment (';' or '#'), not a section
  // header of the three and not an entry: kept in the file and ignored; and
  // the workdays that name no weekday.
  size_t IgnoredLineCount() const { return _ignored; }
  // The file as it is to be saved, in its own encoding.
  std::string Bytes() const { return _doc.Serialize(); }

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
  void Rescan();
  void Edit(const std::vector<size_t>& removeEntries, const std::vector<CalendarEntry>& add);
  std::vector<size_t> EntriesWithDates(const CivilDate& first, const CivilDate& last) const;

  IniDocument _doc;
  std::vector<CalendarEntry> _entries;
  std::vector<size_t> _lines;  // per entry of _entries, the number of its line in _doc
  size_t _ignored = 0;
};

// Nothing when the file cannot be read (a missing file: the first start).
std::optional<CalendarFile> LoadCalendarFile(FileSystem& fs, const std::string& path);
// The same atomic replacement as the other files; false when it failed.
bool SaveCalendarFile(FileSystem& fs, const std::string& path, const CalendarFile& calendar);

}  // namespace qom
