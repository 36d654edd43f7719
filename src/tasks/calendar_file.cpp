#include "tasks/calendar_file.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "common/ini_lines.h"
#include "common/ini_text.h"
#include "common/text.h"
#include "tasks/day_texts.h"

// No Chinese literal here (they are in day_texts.h as bytes), so the fuzz
// build compiles this file.

namespace qom {
namespace {

// The file's sections, by which a file saved as UTF-8 without a mark is told.
constexpr std::string_view kCalendarSections[] = {kRestDaysSection, kWorkdaysSection};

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

std::string EntryLine(const CalendarEntry& entry) {
  std::string value = CleanDescription(entry.description);
  if (entry.kind == DayKind::Workday && entry.weekday != kOwnWeekday) {
    value = WeekdayName(entry.weekday) + (value.empty() ? "" : " " + value);
  }
  return CalendarKeyText(entry.first, entry.last) + "=" + value + "\r\n";
}

std::string_view SectionName(DayKind kind) { return kind == DayKind::DayOff ? kRestDaysSection : kWorkdaysSection; }

bool CanBeWritten(const CalendarEntry& entry) {
  return IsValidDate(entry.first) && IsValidDate(entry.last) && entry.weekday >= kOwnWeekday && entry.weekday <= 6;
}

bool IsComment(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i < text.size() && (text[i] == ';' || text[i] == '#');
}

}  // namespace

CalendarFile::CalendarFile(std::string bytes) {
  const IniForm form = DetectIniForm(bytes, kCalendarSections);
  if (form.encoding == IniEncoding::Gbk) {
    _text = std::move(bytes);
    Rescan();
    return;
  }
  const size_t markSize = form.mark.size();
  Decode(std::move(bytes), form.encoding, markSize);
}

// A file in a Unicode encoding: its lines in GBK, each line's own bytes
// kept for the rewrite.
void CalendarFile::Decode(std::string bytes, IniEncoding encoding, size_t markSize) {
  const IniForm form = IniFormOf(bytes, encoding, markSize);
  _encoding = encoding;
  _mark = std::string(form.mark);
  _text.clear();
  _encodedLines.clear();
  for (const IniTextLine& line : DecodeUnicodeIniLines(encoding, form.body)) {
    _text += line.text;
    _text += line.ending;
    _encodedLines.push_back(line.original + EncodeIniText(encoding, line.ending));
  }
  _bytes = std::move(bytes);
  Rescan();
}

const std::string& CalendarFile::Bytes() const { return _encoding == IniEncoding::Gbk ? _text : _bytes; }

void CalendarFile::Rescan() {
  struct Found {
    CalendarEntry entry;
    Located line;
  };
  std::vector<Found> found;
  _ignored = 0;
  enum class In { Nothing, DayOff, Workday, Other } in = In::Nothing;
  for (const IniLine& line : ScanIniLines(_text)) {
    const std::string_view text = std::string_view(_text).substr(line.offset, line.textSize);
    if (line.kind == IniLineKind::Blank || IsComment(text)) continue;
    if (line.kind == IniLineKind::Header) {
      in = IniNamesMatch(line.name, kRestDaysSection)   ? In::DayOff
           : IniNamesMatch(line.name, kWorkdaysSection) ? In::Workday
                                                        : In::Other;
      if (in == In::Other) ++_ignored;
      continue;
    }
    const auto dates = in == In::DayOff || in == In::Workday ? ParseCalendarKey(line.name) : std::nullopt;
    if (!dates) {
      ++_ignored;
      continue;
    }
    CalendarEntry entry;
    entry.first = dates->first;
    entry.last = dates->second;
    if (in == In::DayOff) {
      entry.description = std::string(line.value);
    } else {
      entry.kind = DayKind::Workday;
      ReadWorkdayValue(line.value, entry);
      if (entry.weekday == kNoWeekdayNamed) ++_ignored;
    }
    found.push_back({std::move(entry), {line.offset, line.size}});
  }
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

// One rebuild of the bytes: the lines of removeEntries go, the new lines
// go after the last line of the first section of their kind that is not
// blank, or into a new section at the end. A file in a Unicode encoding
// keeps it: its lines that stay keep their own bytes, and the result is
// read again as the file would be.
void CalendarFile::Edit(const std::vector<size_t>& removeEntries, const std::vector<CalendarEntry>& add) {
  std::set<size_t> removed;
  for (size_t e : removeEntries) removed.insert(_lines[e].offset);
  std::vector<std::string> newLines[2];
  for (const CalendarEntry& entry : add) newLines[entry.kind == DayKind::DayOff ? 0 : 1].push_back(EntryLine(entry));

  const std::vector<IniLine> lines = ScanIniLines(_text);
  // Per kind: the line after which its new lines go (npos: no section).
  size_t after[2] = {std::string::npos, std::string::npos};
  for (int k = 0; k < 2; ++k) {
    const std::string_view name = SectionName(k == 0 ? DayKind::DayOff : DayKind::Workday);
    for (size_t l = 0; l < lines.size(); ++l) {
      if (lines[l].kind != IniLineKind::Header || !IniNamesMatch(lines[l].name, name)) continue;
      after[k] = l;
      for (size_t m = l + 1; m < lines.size() && lines[m].kind != IniLineKind::Header; ++m) {
        if (lines[m].kind != IniLineKind::Blank && !removed.count(lines[m].offset)) after[k] = m;
      }
      break;
    }
  }

  const bool gbk = _encoding == IniEncoding::Gbk;
  std::string out = gbk ? std::string() : _mark;
  auto put = [&](std::string_view gbkLine) { out += gbk ? std::string(gbkLine) : EncodeIniText(_encoding, gbkLine); };
  // A line that ends the file without a line break gets one before a line
  // is put after it (its last byte may be a CR that a lead byte took).
  bool unterminated = false;
  auto terminate = [&] {
    if (unterminated) put("\r\n");
    unterminated = false;
  };
  for (size_t l = 0; l < lines.size(); ++l) {
    if (!removed.count(lines[l].offset)) {
      if (gbk) {
        out.append(_text, lines[l].offset, lines[l].size);
      } else {
        out += _encodedLines[l];
      }
      unterminated = lines[l].size == lines[l].textSize;
    }
    for (int k = 0; k < 2; ++k) {
      if (after[k] != l || newLines[k].empty()) continue;
      terminate();
      for (const std::string& line : newLines[k]) put(line);
    }
  }
  for (int k = 0; k < 2; ++k) {
    if (after[k] != std::string::npos || newLines[k].empty()) continue;
    terminate();
    put("[" + std::string(SectionName(k == 0 ? DayKind::DayOff : DayKind::Workday)) + "]\r\n");
    for (const std::string& line : newLines[k]) put(line);
  }
  if (gbk) {
    _text = std::move(out);
    Rescan();
  } else {
    // An odd last byte of UTF-16, no character, goes with the first change.
    const size_t markSize = _mark.size();
    Decode(std::move(out), _encoding, markSize);
  }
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
