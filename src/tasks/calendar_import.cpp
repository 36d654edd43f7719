#include "tasks/calendar_import.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "common/ini_text.h"
#include "common/text.h"
#include "tasks/calendar_file.h"
#include "tasks/calendar_lines.h"
#include "tasks/day_texts.h"
#include "tasks/ics_reader.h"

// No Chinese literal here (the texts are GBK bytes), so the fuzz build
// compiles this file.

namespace qom {
namespace {

constexpr std::string_view kBan = "\xb0\xe0";       // 班
constexpr std::string_view kBuBan = "\xb2\xb9\xb0\xe0";  // 补班
constexpr std::string_view kShangBan = "\xc9\xcf\xb0\xe0";  // 上班
// What may follow the mark: blanks and closing brackets.
constexpr std::string_view kTrailers[] = {" ", "\t", ")", "]", "\xa1\xa1" /* 　 */, "\xa3\xa9" /* ） */,
                                          "\xa1\xbf" /* 】 */, "\xa3\xdd" /* ］ */};

// Days off of one holiday lie closer together than this.
constexpr int32_t kHolidayGapDays = 60;
constexpr size_t kShownTextBytes = 40;

// UTF-16 LE saved without a mark: NULs, which text in GBK or UTF-8 never
// holds, mostly as the second byte of a unit (the high byte of ASCII).
bool IsUtf16WithoutMark(std::string_view s) {
  if (s.size() < 2 || s.size() % 2 != 0) return false;
  size_t odd = 0, even = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\0') ++(i % 2 ? odd : even);
  }
  return odd > 4 * even;
}

bool HasHighByte(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The lines of GBK text, a lead byte taking the next byte with it.
std::vector<std::string> GbkLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '\r' && text[i] != '\n') {
      i += GbkCharLength(text, i);
      continue;
    }
    lines.emplace_back(text.substr(start, i - start));
    i += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    start = i;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

// The calendar file's sections; "[停铃日]" too, which a newer calendar file
// may hold, so that such a file is read as one and not as lines.
constexpr std::string_view kQuietDaysSection = "\xcd\xa3\xc1\xe5\xc8\xd5";  // 停铃日

bool HasSectionHeader(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    size_t from = 0;
    SkipFieldBlanks(line, from);
    size_t to = line.size();
    while (to > from && (line[to - 1] == ' ' || line[to - 1] == '\t')) --to;
    if (to - from < 2 || line[from] != '[' || line[to - 1] != ']') continue;
    const std::string_view name = std::string_view(line).substr(from + 1, to - from - 2);
    if (name == kRestDaysSection || name == kWorkdaysSection || name == kQuietDaysSection) return true;
  }
  return false;
}

// The first two characters of a description, which name its holiday
// ("国庆节 班": "国庆"); none when they are the mark itself ("补班", "上班")
// or the description is shorter.
std::string_view HolidayKey(std::string_view description) {
  size_t i = 0;
  SkipFieldBlanks(description, i);
  const size_t from = i;
  for (int n = 0; n < 2; ++n) {
    if (i >= description.size() || GbkCharLength(description, i) != 2) return {};
    i += 2;
  }
  const std::string_view key = description.substr(from, i - from);
  if (key == kBuBan || key == kShangBan) return {};
  return key;
}

}  // namespace

bool MarksWorkday(std::string_view description) {
  // The start of every character, so that a suffix is a whole one.
  std::vector<size_t> starts;
  for (size_t i = 0; i < description.size(); i += GbkCharLength(description, i)) starts.push_back(i);
  size_t end = description.size();
  while (!starts.empty()) {
    const std::string_view last = description.substr(starts.back(), end - starts.back());
    if (std::find(std::begin(kTrailers), std::end(kTrailers), last) == std::end(kTrailers)) break;
    end = starts.back();
    starts.pop_back();
  }
  if (!starts.empty() && description.substr(starts.back(), end - starts.back()) == kBan) return true;
  return FindGbk(description, kBuBan) != std::string_view::npos ||
         FindGbk(description, kShangBan) != std::string_view::npos;
}

void AssignWorkdayWeekdays(std::vector<CalendarEntry>& entries, std::span<const size_t> pending,
                           std::span<const CalendarEntry> knownWorkdays) {
  std::map<int32_t, int> known;
  for (const CalendarEntry& e : knownWorkdays) {
    if (e.kind == DayKind::Workday && !e.IsRange() && IsValidDate(e.first) && e.weekday >= 0) {
      known[DayNumber(e.first)] = e.weekday;
    }
  }
  // The runs of days off that follow each other.
  std::vector<int32_t> off;
  for (const CalendarEntry& e : entries) {
    if (e.kind != DayKind::DayOff || !IsValidDate(e.first) || !IsValidDate(e.last)) continue;
    const int32_t from = DayNumber(e.first), to = DayNumber(e.last);
    if (to < from || to - from >= kLongestImportedDayOff) continue;
    for (int32_t d = from; d <= to; ++d) off.push_back(d);
  }
  std::sort(off.begin(), off.end());
  off.erase(std::unique(off.begin(), off.end()), off.end());
  struct Run {
    int32_t first, last;
    std::vector<size_t> workdays;  // indexes into entries
    std::set<std::string_view> keys;  // HolidayKey of the descriptions of its days off
  };
  std::vector<Run> runs;
  for (int32_t d : off) {
    if (runs.empty() || d != runs.back().last + 1) {
      runs.push_back({d, d, {}, {}});
    } else {
      runs.back().last = d;
    }
  }
  // The runs are in date order and apart: the first that ends on or after a day.
  auto runFrom = [&](int32_t day) {
    return std::lower_bound(runs.begin(), runs.end(), day, [](const Run& run, int32_t d) { return run.last < d; });
  };
  for (const CalendarEntry& e : entries) {
    if (e.kind != DayKind::DayOff || !IsValidDate(e.first)) continue;
    const auto run = runFrom(DayNumber(e.first));
    if (run != runs.end() && run->first <= DayNumber(e.first)) run->keys.insert(HolidayKey(e.description));
  }

  for (size_t index : pending) {
    CalendarEntry& e = entries[index];
    e.weekday = DefaultWorkdayWeekday(e.first, e.last);
    if (e.IsRange() || !IsValidDate(e.first)) continue;
    const int32_t day = DayNumber(e.first);
    if (const auto k = known.find(day); k != known.end()) {
      e.weekday = k->second;
      continue;
    }
    // The nearest run of the same holiday ("国庆节 班" and "国庆节 休"), else the nearest.
    const std::string_view name = HolidayKey(e.description);
    Run* nearest = nullptr;
    Run* nearestNamed = nullptr;
    int32_t distance = kHolidayGapDays + 1, namedDistance = kHolidayGapDays + 1;
    for (auto run = runFrom(day - kHolidayGapDays); run != runs.end() && run->first <= day + kHolidayGapDays; ++run) {
      const int32_t d = day < run->first ? run->first - day : day > run->last ? day - run->last : 0;
      if (d < distance) {
        distance = d;
        nearest = &*run;
      }
      const bool named = !name.empty() && run->keys.count(name) > 0;
      if (named && d < namedDistance) {
        namedDistance = d;
        nearestNamed = &*run;
      }
    }
    if (nearestNamed) nearest = nearestNamed;
    if (nearest) nearest->workdays.push_back(index);
  }
  for (Run& run : runs) {
    if (run.workdays.empty()) continue;
    std::sort(run.workdays.begin(), run.workdays.end(),
              [&](size_t a, size_t b) { return DayNumber(entries[a].first) < DayNumber(entries[b].first); });
    std::vector<int32_t> inLieu;
    for (int32_t d = run.last; d >= run.first && inLieu.size() < run.workdays.size(); --d) {
      if (WeekdayOf(d) < 5) inLieu.insert(inLieu.begin(), d);
    }
    for (size_t w = 0; w < run.workdays.size() && w < inLieu.size(); ++w) {
      entries[run.workdays[w]].weekday = WeekdayOf(inLieu[w]);
    }
  }
}

DecodedLines DecodeTextLines(std::string_view bytes) {
  DecodedLines decoded;
  std::optional<IniForm> form;
  if (bytes.substr(0, 2) == "\xFF\xFE") {
    form = IniFormOf(bytes, IniEncoding::Utf16Le, 2);
  } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    form = IniFormOf(bytes, IniEncoding::Utf8, 3);
  } else if (IsUtf16WithoutMark(bytes)) {
    form = IniFormOf(bytes, IniEncoding::Utf16Le, 0);
  } else if (HasHighByte(bytes) && IsUtf8(bytes)) {
    form = IniFormOf(bytes, IniEncoding::Utf8, 0);
  }
  if (!form) {
    decoded.lines = GbkLines(bytes);
    decoded.lost.assign(decoded.lines.size(), false);
    return decoded;
  }
  for (IniTextLine& line : DecodeUnicodeIniLines(form->encoding, form->body)) {
    decoded.lines.push_back(std::move(line.text));
    decoded.lost.push_back(!line.lost.empty());
  }
  return decoded;
}

std::string ShortenedText(std::string_view gbk) {
  if (gbk.size() <= kShownTextBytes) return std::string(gbk);
  size_t end = 0;
  while (end < gbk.size() && end + GbkCharLength(gbk, end) <= kShownTextBytes) end += GbkCharLength(gbk, end);
  return std::string(gbk.substr(0, end)) + "...";
}

ImportedCalendar ReadImportedCalendar(std::string_view bytes, std::span<const CalendarEntry> knownWorkdays) {
  if (LooksLikeICalendar(bytes)) return ReadICalendar(bytes, knownWorkdays);
  if (HasSectionHeader(DecodeTextLines(bytes).lines)) {
    ImportedCalendar imported;
    imported.form = ImportForm::CalendarFile;
    // The calendar file knows UTF-16 by its mark.
    const bool addMark = bytes.substr(0, 2) != "\xFF\xFE" && IsUtf16WithoutMark(bytes);
    const CalendarFile file{addMark ? "\xFF\xFE" + std::string(bytes) : std::string(bytes)};
    imported.entries = file.Entries();
    imported.ignoredLines = file.IgnoredLineCount();
    return imported;
  }
  return ReadCalendarLines(bytes, knownWorkdays);
}

}  // namespace qom
