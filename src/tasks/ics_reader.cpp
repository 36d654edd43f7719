/*
 * Turns iCalendar bytes into calendar entries and a list of refusals. ReadICalendar brings the
 * text to UTF-8, joins folded lines and walks them once with at most one event open: each line is
 * parsed, its property kept in the event, and at END:VEVENT Finish makes an entry or names the
 * problem. A refused event does not stop the walk. Workdays recognised by their summary are
 * remembered by index and get their weekday after the walk, when the entries are complete.
 * LooksLikeICalendar is a separate test of the first text in the file.
 */
#include "tasks/ics_reader.h"

#include <optional>
#include <string>
#include <vector>

#include "common/ini_text.h"
#include "common/text.h"

// No Chinese literal here, so the fuzz build compiles this file.

namespace qom {
namespace {

// One content line, unfolded: NAME;PARAM=VALUE:value.
struct ContentLine {
  size_t number = 0;  // the physical line it starts on, 1-based
  std::string name;   // upper case
  std::vector<std::pair<std::string, std::string>> params;  // names upper case, values unquoted
  // Holds the whole raw line from Unfold until Parse cuts it down to the part after the ':'.
  std::string value;

  // The first parameter of that name, or null. The wanted name must be upper case, as Parse stores
  // them.
  const std::string* Param(std::string_view wanted) const {
    for (const auto& [n, v] : params) {
      if (n == wanted) return &v;
    }
    return nullptr;
  }
};

std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

// The file as UTF-8: a UTF-8 mark dropped, UTF-16 LE brought over line by line.
std::string Utf8Text(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return std::string(bytes.substr(3));
  if (bytes.substr(0, 2) != "\xFF\xFE") return std::string(bytes);
  const IniForm form = IniFormOf(bytes, IniEncoding::Utf16Le, 2);
  std::string text;
  // Each line gets its own line break again, so the line numbers Unfold counts still match those
  // of the UTF-16 file.
  for (const IniTextLine& line : DecodeUnicodeIniLines(IniEncoding::Utf16Le, form.body)) {
    text += EncodeIniText(IniEncoding::Utf8, line.text) + "\r\n";
  }
  return text;
}

// Physical lines joined where the next begins with a blank (RFC 5545 3.1).
std::vector<ContentLine> Unfold(std::string_view text) {
  std::vector<ContentLine> lines;
  std::string current;
  size_t currentNumber = 0, number = 0;
  bool open = false;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    const std::string_view physical = text.substr(start, end - start);
    ++number;
    // A blank at the start continues a line only when one is open, so a file that begins with a
    // blank still yields a first line. Just one blank is dropped: "SUMMARY:New" followed by "
    // Year" gives "SUMMARY:New Year".
    if (open && !physical.empty() && (physical[0] == ' ' || physical[0] == '\t')) {
      current.append(physical.substr(1));
    } else {
      if (open) lines.push_back({currentNumber, {}, {}, std::move(current)});
      current = std::string(physical);
      currentNumber = number;
      open = true;
    }
    if (end == text.size()) break;
    // CR LF counts as one break, a lone CR or LF as one too. Counting CR LF twice would put an
    // empty line between a line and its continuation, and double the reported line numbers.
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    if (start == text.size()) break;
  }
  if (open) lines.push_back({currentNumber, {}, {}, std::move(current)});
  return lines;
}

// Splits the raw text of a line into its name, parameters and value; false
// when it has no ':' outside quotes.
bool Parse(ContentLine& line) {
  const std::string raw = std::move(line.value);
  line.value.clear();
  size_t i = 0;
  while (i < raw.size() && raw[i] != ';' && raw[i] != ':') ++i;
  line.name = AsciiUpper(raw.substr(0, i));
  while (i < raw.size() && raw[i] == ';') {
    ++i;
    size_t eq = i;
    while (eq < raw.size() && raw[eq] != '=' && raw[eq] != ';' && raw[eq] != ':') ++eq;
    std::string name = AsciiUpper(raw.substr(i, eq - i));
    std::string value;
    i = eq;
    if (i < raw.size() && raw[i] == '=') {
      ++i;
      while (i < raw.size() && raw[i] != ';' && raw[i] != ':') {
        // Quoted text is taken whole, so a ':' or ';' inside it does not end the parameter:
        // DTSTART;TZID="A:B":20270101 gives TZID A:B and the value 20270101. A quote that is never
        // closed makes the line unparsable, and ReadICalendar passes over it.
        if (raw[i] == '"') {
          const size_t close = raw.find('"', i + 1);
          if (close == std::string::npos) return false;
          value += raw.substr(i + 1, close - i - 1);
          i = close + 1;
        } else {
          value += raw[i++];
        }
      }
    }
    line.params.emplace_back(std::move(name), std::move(value));
  }
  if (i >= raw.size() || raw[i] != ':') return false;
  line.value = raw.substr(i + 1);
  return true;
}

// TEXT escapes: \\ \; \, \n \N; a backslash before anything else stays.
std::string Unescape(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    // A backslash as the last character has nothing to escape and is kept.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    if (next == 'n' || next == 'N') {
      out += '\n';
    } else if (next == '\\' || next == ';' || next == ',') {
      out += next;
    } else {
      out += '\\';
      out += next;
    }
  }
  return out;
}

// UTF-8 text to GBK; lost tells whether a character GBK has not became "?".
// Line breaks become "\n", other control characters blanks, as the
// calendar file takes a description on one line anyway.
std::string ToGbk(std::string_view utf8, bool& lost) {
  std::string gbk;
  for (const IniTextLine& line : DecodeUnicodeIniLines(IniEncoding::Utf8, utf8)) {
    // Working byte by byte does not split a GBK character: its second byte is never below 0x40 nor
    // 0x7F.
    for (char c : line.text) gbk += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    if (!line.ending.empty()) gbk += '\n';
    lost = lost || !line.lost.empty();
  }
  return gbk;
}

// True for an empty text, so callers check the length themselves.
bool AllDigits(std::string_view s) {
  for (char c : s) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// A day with what its time part said; midnight and utc are set only for a value that has a time.
struct When {
  CivilDate date;
  bool hasTime = false, midnight = false, utc = false;
};

// "20270101", "20270101T080000", "20270101T080000Z".
std::optional<When> ReadWhen(std::string_view value) {
  if (value.size() < 8 || !AllDigits(value.substr(0, 8))) return std::nullopt;
  When when;
  when.date = {TextToInt(value.substr(0, 4)), TextToInt(value.substr(4, 2)), TextToInt(value.substr(6, 2))};
  if (!IsValidDate(when.date)) return std::nullopt;
  if (value.size() == 8) return when;
  std::string_view time = value.substr(8);
  if (time[0] != 'T' && time[0] != 't') return std::nullopt;
  time.remove_prefix(1);
  if (!time.empty() && (time.back() == 'Z' || time.back() == 'z')) {
    when.utc = true;
    time.remove_suffix(1);
  }
  // The time must have its seconds: "T080000" is read, "T0800" makes the whole value invalid.
  if (time.size() != 6 || !AllDigits(time)) return std::nullopt;
  when.hasTime = true;
  when.midnight = time == "000000";
  return when;
}

// Whole days of a DURATION ("P1D", "P2W", "PT24H", "P1DT12H"); none for
// one that is no duration or negative.
std::optional<int32_t> ReadDurationDays(std::string_view value) {
  if (!value.empty() && value[0] == '+') value.remove_prefix(1);
  if (value.empty() || (value[0] != 'P' && value[0] != 'p')) return std::nullopt;
  int64_t days = 0, hours = 0;
  bool inTime = false, any = false;
  // -1 means that no digits are waiting for their unit. It tells "P0D", a duration of zero days,
  // from "PD", which is none.
  int64_t number = -1;
  for (size_t i = 1; i < value.size(); ++i) {
    const char c = static_cast<char>(value[i] & ~0x20);  // upper case
    if (IsDigit(value[i])) {
      number = (number < 0 ? 0 : number) * 10 + (value[i] - '0');
      // The bound keeps number small enough that the next digit cannot overflow it.
      if (number > 100000) return std::nullopt;
      continue;
    }
    if (c == 'T' && number < 0) {
      inTime = true;
      continue;
    }
    if (number < 0) return std::nullopt;
    if (!inTime && c == 'W') days += 7 * number;
    else if (!inTime && c == 'D') days += number;
    else if (inTime && c == 'H') hours += number;
    else if (!(inTime && (c == 'M' || c == 'S'))) return std::nullopt;
    number = -1;
    any = true;
  }
  // Refuses a duration without any part ("P", "PT") and one whose last number has no unit ("P3").
  if (!any || number >= 0) return std::nullopt;
  // Hours count only in full days, and minutes and seconds are accepted but add nothing: "PT36H"
  // is 1 day, "P1DT12H" is 1 + 12 / 24 = 1.
  return static_cast<int32_t>(days + hours / 24);
}

// What has been gathered of the open event. The pointers lead into the vector of lines in
// ReadICalendar, which must not grow or shrink while an event is open.
struct Event {
  size_t line = 0;
  const ContentLine* start = nullptr;
  const ContentLine* end = nullptr;
  const ContentLine* duration = nullptr;
  std::string summary, ownDescription, kind, weekday;
  bool hasOwnDescription = false, recurring = false, cancelled = false, lost = false;
};

bool IsDateValue(const ContentLine& line) {
  const std::string* type = line.Param("VALUE");
  return type && AsciiUpper(*type) == "DATE";
}

// The event's entry, or why it is none.
std::optional<ImportProblem> Finish(const Event& event, CalendarEntry& entry, bool& pending) {
  if (event.recurring) return ImportProblem::Recurring;
  if (event.cancelled) return ImportProblem::Cancelled;
  if (!event.start) return ImportProblem::NoDate;
  const std::optional<When> start = ReadWhen(event.start->value);
  // A bare date passes without VALUE=DATE; a start declared as DATE that still carries a time
  // contradicts itself.
  if (!start || (IsDateValue(*event.start) && start->hasTime)) return ImportProblem::BadDate;
  // A UTC time may belong to another local day: 20270101T200000Z is already 2 January at UTC+8.
  if (start->utc) return ImportProblem::UtcTime;
  const int32_t first = DayNumber(start->date);
  int32_t last = first;
  if (event.end) {
    const std::optional<When> end = ReadWhen(event.end->value);
    if (!end) return ImportProblem::BadDate;
    if (end->utc) return ImportProblem::UtcTime;
    last = DayNumber(end->date);
    // Compared before the end is moved back, so an end on the start day stays a one-day event.
    // From 20270128 to 20270204 the last day becomes 3 February.
    if (last < first) return ImportProblem::EndBeforeStart;
    // The end lies after the event: a date, or midnight, is the day after its last.
    if (last > first && (!end->hasTime || end->midnight)) --last;
  } else if (event.duration) {
    const std::optional<int32_t> days = ReadDurationDays(event.duration->value);
    if (!days) return ImportProblem::BadDate;
    if (*days > kLongestImportedDayOff) return ImportProblem::TooLong;
    // The first day counts as part of the duration: P3D from 1 January ends on 3 January, and zero
    // days or one both give a single day.
    last = first + (*days > 1 ? *days - 1 : 0);
  }

  entry = CalendarEntry{};
  entry.first = start->date;
  entry.last = DateOfDayNumber(last);
  entry.description = event.hasOwnDescription ? event.ownDescription : event.summary;
  pending = false;
  const std::string kind = AsciiUpper(event.kind);
  if (kind == "WORKDAY") {
    entry.kind = DayKind::Workday;
    // The file's weekdays 1 to 7 become 0 to 6 here; a missing, longer or out-of-range value gives
    // kOwnWeekday.
    const int32_t weekday = event.weekday.size() == 1 ? TextToInt(event.weekday) : 0;
    entry.weekday = weekday >= 1 && weekday <= 7 ? weekday - 1 : kOwnWeekday;
  } else if (kind == "DAYOFF") {
    entry.kind = DayKind::DayOff;
  } else if (kind == "NOBELLS") {
    entry.kind = DayKind::NoBells;
  } else if (MarksWorkday(event.summary)) {
    // The summary tells that it is a workday but not whose timetable it follows, so pending asks
    // the caller to have a weekday assigned.
    entry.kind = DayKind::Workday;
    pending = true;
  }
  // The program's own export brings back what its calendar holds, however long.
  const int32_t longest = entry.kind == DayKind::Workday ? kLongestImportedWorkday : kLongestImportedDayOff;
  // last - first is one less than the number of days, so >= lets exactly longest days through and
  // refuses one more.
  if (kind != "WORKDAY" && kind != "DAYOFF" && kind != "NOBELLS" && last - first >= longest) return ImportProblem::TooLong;
  return std::nullopt;
}

}  // namespace

bool LooksLikeICalendar(std::string_view bytes) {
  std::string_view text = bytes;
  std::string converted;
  if (bytes.substr(0, 2) == "\xFF\xFE") {
    // After the two-byte mark, 128 bytes hold 64 UTF-16 units, so only the start of a large file
    // is converted. The 15 characters looked for fit after up to 49 blanks or line breaks.
    converted = Utf8Text(bytes.substr(0, 2 + 128));
    text = converted;
  } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    text.remove_prefix(3);
  }
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  constexpr std::string_view kBegin = "BEGIN:VCALENDAR";
  return EqualsAsciiNoCase(text.substr(i, kBegin.size()), kBegin);
}

ImportedCalendar ReadICalendar(std::string_view bytes, std::span<const CalendarEntry> knownWorkdays) {
  ImportedCalendar imported;
  imported.form = ImportForm::ICalendar;
  std::vector<ContentLine> lines = Unfold(Utf8Text(bytes));
  std::vector<size_t> pending;
  std::optional<Event> event;
  size_t nested = 0;  // components open inside the event (VALARM)

  auto refuse = [&](size_t line, ImportProblem problem, const std::string& text) {
    imported.refused.push_back({line, problem, ShortenedText(text)});
  };
  for (ContentLine& line : lines) {
    if (!Parse(line)) continue;
    const std::string upperValue = line.name == "BEGIN" || line.name == "END" ? AsciiUpper(line.value) : "";
    if (!event) {
      if (line.name == "BEGIN" && upperValue == "VEVENT") {
        event.emplace();
        event->line = line.number;
      }
      continue;
    }
    if (line.name == "BEGIN") {
      ++nested;
      continue;
    }
    if (line.name == "END" && nested > 0) {
      --nested;
      continue;
    }
    // Properties of an inner component are skipped, otherwise the DURATION or SUMMARY of an alarm
    // would replace that of the event.
    if (nested > 0) continue;
    if (line.name == "END") {
      if (upperValue != "VEVENT") continue;
      CalendarEntry entry;
      bool needsWeekday = false;
      const std::optional<ImportProblem> problem = Finish(*event, entry, needsWeekday);
      if (problem) {
        const bool dateProblem = *problem == ImportProblem::BadDate || *problem == ImportProblem::UtcTime;
        std::string shown = event->summary;
        if (dateProblem && event->start) shown = event->start->value;
        refuse(event->line, *problem, shown);
      } else {
        // Taken before the entry is appended, so the size is the index the entry is about to get.
        if (needsWeekday) pending.push_back(imported.entries.size());
        // Goes up by one per accepted event, however many characters it lost; refused events do
        // not count.
        if (event->lost) ++imported.lostCharacters;
        imported.entries.push_back(std::move(entry));
      }
      event.reset();
      continue;
    }
    const std::string& n = line.name;
    if (n == "DTSTART") event->start = &line;
    else if (n == "DTEND") event->end = &line;
    else if (n == "DURATION") event->duration = &line;
    else if (n == "SUMMARY") event->summary = ToGbk(Unescape(line.value), event->lost);
    else if (n == "X-QOM-DESCRIPTION") {
      // Escapes are undone while the text is still UTF-8, where a backslash byte is always a real
      // backslash. In GBK the same byte can be the second half of a character.
      event->ownDescription = ToGbk(Unescape(line.value), event->lost);
      event->hasOwnDescription = true;
    } else if (n == "X-QOM-KIND") event->kind = line.value;
    else if (n == "X-QOM-WEEKDAY") event->weekday = line.value;
    else if (n == "RRULE" || n == "RDATE") event->recurring = true;
    else if (n == "STATUS") event->cancelled = AsciiUpper(line.value) == "CANCELLED";
  }
  // An event still open when the lines run out never reached Finish, so it is refused here under
  // the line of its BEGIN.
  if (event) refuse(event->line, ImportProblem::Unfinished, event->summary);
  AssignWorkdayWeekdays(imported.entries, pending, knownWorkdays);
  return imported;
}

}  // namespace qom
