#include "tasks/calendar.h"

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

CalendarIndex::CalendarIndex(const std::vector<CalendarEntry>& entries) {
  // A sweep over the starts and ends of the entries, in day order.
  struct Event {
    int32_t day;
    bool start;
    size_t entry;
  };
  std::vector<Event> events;
  events.reserve(entries.size() * 2);
  for (size_t e = 0; e < entries.size(); ++e) {
    if (!IsValidDate(entries[e].first) || !IsValidDate(entries[e].last)) continue;
    const int32_t first = DayNumber(entries[e].first), last = DayNumber(entries[e].last);
    if (first > last) continue;  // reversed: no day
    if (entries[e].kind == DayKind::Workday && entries[e].weekday == kNoWeekdayNamed) continue;  // ignored
    events.push_back({first, true, e});
    events.push_back({last + 1, false, e});
  }
  std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.day < b.day; });

  int dayOffs = 0;
  std::set<std::pair<int32_t, size_t>> workdays;  // (length, entry): the first counts
  for (size_t i = 0; i < events.size();) {
    const int32_t day = events[i].day;
    for (; i < events.size() && events[i].day == day; ++i) {
      const CalendarEntry& entry = entries[events[i].entry];
      if (entry.kind == DayKind::DayOff) {
        dayOffs += events[i].start ? 1 : -1;
      } else {
        const std::pair<int32_t, size_t> key{DayNumber(entry.last) - DayNumber(entry.first), events[i].entry};
        if (events[i].start) workdays.insert(key);
        else workdays.erase(key);
      }
    }
    if (i == events.size() || (dayOffs == 0 && workdays.empty())) continue;
    Piece piece;
    piece.first = day;
    piece.last = events[i].day - 1;
    piece.dayOff = dayOffs > 0;
    if (!workdays.empty()) {
      const int weekday = entries[workdays.begin()->second].weekday;
      piece.workday = static_cast<int8_t>(weekday >= 0 && weekday <= 6 ? weekday : kOwnWeekday);
    }
    if (!_pieces.empty() && _pieces.back().last + 1 == piece.first && _pieces.back().dayOff == piece.dayOff &&
        _pieces.back().workday == piece.workday) {
      _pieces.back().last = piece.last;
    } else {
      _pieces.push_back(piece);
    }
  }
}

DayFacts CalendarIndex::Lookup(int32_t dayNumber) const {
  DayFacts facts;
  facts.weekday = WeekdayOf(dayNumber);
  auto it = std::upper_bound(_pieces.begin(), _pieces.end(), dayNumber,
                             [](int32_t day, const Piece& p) { return day < p.first; });
  if (it == _pieces.begin()) return facts;
  --it;
  if (it->last < dayNumber) return facts;
  if (it->workday != kNoWorkday) {
    if (it->workday != kOwnWeekday) facts.weekday = it->workday;
    return facts;
  }
  facts.dayOff = it->dayOff;
  return facts;
}

}  // namespace qom
