#include "tasks/calendar_file.h"

#include <algorithm>
#include <map>
#include <utility>

#include "common/ini.h"
#include "common/text.h"
#include "tasks/day_texts.h"

// No Chinese literal here (they are in day_texts.h as bytes), so the fuzz
// build compiles this file.

namespace qom {
namespace {

// The file's sections, by which a file saved as UTF-8 without a mark is told.
constexpr std::string_view kCalendarSections[] = {kRestDaysSection, kWorkdaysSection, kNoBellsSection};

// What a description may hold in a line: no control characters (a line
// break would split it), no blanks at its ends, no lone lead byte at the
// end (it would take the line break with it).
std::string CleanDescription(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsGbkLeadByte(c)) {
      if (i + 1 >= text.size()) break;
      const auto trail = static_cast<unsigned char>(text[i + 1]);
      if (trail < 0x40 || trail == 0x7F) {  // not a trail byte: the lead goes
        ++i;
        continue;
      }
      out.append(text.substr(i, 2));
      i += 2;
    } else {
      out += c < 0x20 || c == 0x7F ? ' ' : static_cast<char>(c);
      ++i;
    }
  }
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  size_t end = out.size();
  while (end > first && out[end - 1] == ' ') --end;
  // A full-width blank at the end reads back as part of the value, so it may stay.
  return out.substr(first, end - first);
}

std::string EntryValue(const CalendarEntry& entry) {
  std::string value = CleanDescription(entry.description);
  if (entry.kind == DayKind::Workday && entry.weekday != kOwnWeekday) {
    value = WeekdayName(entry.weekday) + (value.empty() ? "" : " " + value);
  }
  return value;
}

std::string_view SectionName(DayKind kind) {
  switch (kind) {
    case DayKind::Workday: return kWorkdaysSection;
    case DayKind::NoBells: return kNoBellsSection;
    case DayKind::DayOff: break;
  }
  return kRestDaysSection;
}

bool CanBeWritten(const CalendarEntry& entry) {
  return IsValidDate(entry.first) && IsValidDate(entry.last) && entry.weekday >= kOwnWeekday && entry.weekday <= 6;
}

bool IsComment(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i < text.size() && (text[i] == ';' || text[i] == '#');
}

}  // namespace

CalendarFile::CalendarFile(std::string bytes) : _doc(bytes, kCalendarSections) { Rescan(); }

void CalendarFile::Rescan() {
  struct Found {
    CalendarEntry entry;
    size_t line;
  };
  std::vector<Found> found;
  _ignored = 0;
  enum class In { Nothing, DayOff, Workday, NoBells, Other } in = In::Nothing;
  _doc.ForEachLine([&](size_t number, const IniLineInfo& line) {
    if (line.kind == IniLineKind::Blank || IsComment(line.text)) return;
    if (line.kind == IniLineKind::Header) {
      in = EqualsAsciiNoCase(line.name, kRestDaysSection)   ? In::DayOff
           : EqualsAsciiNoCase(line.name, kWorkdaysSection) ? In::Workday
           : EqualsAsciiNoCase(line.name, kNoBellsSection)  ? In::NoBells
                                                            : In::Other;
      if (in == In::Other) ++_ignored;
      return;
    }
    const auto dates = in == In::DayOff || in == In::Workday || in == In::NoBells ? ParseCalendarKey(line.name)
                                                                                  : std::nullopt;
    if (!dates) {
      ++_ignored;
      return;
    }
    CalendarEntry entry;
    entry.first = dates->first;
    entry.last = dates->second;
    if (in == In::DayOff || in == In::NoBells) {
      if (in == In::NoBells) entry.kind = DayKind::NoBells;
      entry.description = std::string(line.value);
    } else {
      entry.kind = DayKind::Workday;
      ReadWorkdayValue(line.value, entry);
      if (entry.weekday == kNoWeekdayNamed) ++_ignored;
    }
    found.push_back({std::move(entry), number});
  });
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    const int32_t af = DayNumber(a.entry.first), bf = DayNumber(b.entry.first);
    if (af != bf) return af < bf;
    return DayNumber(a.entry.last) < DayNumber(b.entry.last);
  });
  _entries.clear();
  _lines.clear();
  _entries.reserve(found.size());
  _lines.reserve(found.size());
  for (Found& f : found) {
    _entries.push_back(std::move(f.entry));
    _lines.push_back(f.line);
  }
}

std::vector<size_t> CalendarFile::EntriesWithDates(const CivilDate& first, const CivilDate& last) const {
  std::vector<size_t> same;
  for (size_t e = 0; e < _entries.size(); ++e) {
    if (_entries[e].first == first && _entries[e].last == last) same.push_back(e);
  }
  return same;
}

// The lines of removeEntries go, then the new lines go in as the INI
// document adds keys: after the last line of the first section of their
// kind that is not blank, or into a new section at the end (the days off
// first, then the workdays, then the days without bells). Lines that stay keep their bytes, in the file's encoding.
void CalendarFile::Edit(const std::vector<size_t>& removeEntries, const std::vector<CalendarEntry>& add) {
  std::vector<size_t> lines;
  lines.reserve(removeEntries.size());
  for (size_t e : removeEntries) lines.push_back(_lines[e]);
  _doc.RemoveLines(std::move(lines));
  for (const DayKind kind : {DayKind::DayOff, DayKind::Workday, DayKind::NoBells}) {
    for (const CalendarEntry& entry : add) {
      if (entry.kind == kind) _doc.AddKey(SectionName(kind), CalendarKeyText(entry.first, entry.last), EntryValue(entry));
    }
  }
  Rescan();
}

bool CalendarFile::Add(const CalendarEntry& entry) {
  if (!CanBeWritten(entry)) return false;
  Edit(EntriesWithDates(entry.first, entry.last), {entry});
  return true;
}

bool CalendarFile::Delete(size_t index) {
  if (index >= _entries.size()) return false;
  Edit({index}, {});
  return true;
}

size_t CalendarFile::AddAll(const std::vector<CalendarEntry>& entries) {
  // Of entries with the same dates the last counts.
  std::map<std::pair<int32_t, int32_t>, const CalendarEntry*> byDates;
  for (const CalendarEntry& entry : entries) {
    if (CanBeWritten(entry)) byDates[{DayNumber(entry.first), DayNumber(entry.last)}] = &entry;
  }
  std::vector<size_t> remove;
  for (size_t e = 0; e < _entries.size(); ++e) {
    if (byDates.count({DayNumber(_entries[e].first), DayNumber(_entries[e].last)})) remove.push_back(e);
  }
  std::vector<CalendarEntry> add;
  add.reserve(byDates.size());
  for (const auto& [dates, entry] : byDates) add.push_back(*entry);
  if (!add.empty()) Edit(remove, add);
  return add.size();
}

std::optional<CalendarFile> LoadCalendarFile(FileSystem& fs, const std::string& path) {
  std::string bytes;
  if (!fs.ReadWholeFile(path, bytes)) return std::nullopt;
  return CalendarFile(std::move(bytes));
}

bool SaveCalendarFile(FileSystem& fs, const std::string& path, const CalendarFile& calendar) {
  return fs.ReplaceFileAtomically(path, calendar.Bytes());
}

}  // namespace qom
