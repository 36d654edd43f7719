#include "tasks/calendar_lines.h"

#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "tasks/day_texts.h"

// No Chinese literal here (the texts are GBK bytes), so the fuzz build
// compiles this file.

namespace qom {
namespace {

std::string_view Trimmed(std::string_view s) {
  size_t from = 0;
  SkipFieldBlanks(s, from);
  s.remove_prefix(from);
  // Trailing blanks: ASCII ones, and the full-width blank where it is a whole character.
  while (true) {
    if (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
      s.remove_suffix(1);
      continue;
    }
    if (s.size() >= 2 && s.substr(s.size() - 2) == "\xa1\xa1") {
      size_t i = 0;
      while (i + GbkCharLength(s, i) < s.size()) i += GbkCharLength(s, i);
      if (i == s.size() - 2) {
        s.remove_suffix(2);
        continue;
      }
    }
    return s;
  }
}

bool HasDigit(std::string_view s) {
  for (char c : s) {
    if (IsDigit(c)) return true;
  }
  return false;
}

// least to most digits at i.
std::optional<int> Digits(std::string_view s, size_t& i, size_t least, size_t most) {
  size_t n = 0;
  int value = 0;
  while (i + n < s.size() && IsDigit(s[i + n]) && n < most) value = value * 10 + (s[i + n++] - '0');
  if (n < least || (i + n < s.size() && IsDigit(s[i + n]))) return std::nullopt;
  i += n;
  return value;
}

// "2027-01-05", "2027-1-5" or "2027/1/5" at i; the date may not exist
// (the caller tells that from a date that cannot be read).
std::optional<CivilDate> ReadDate(std::string_view s, size_t& i) {
  const auto year = Digits(s, i, 4, 4);
  if (!year || i >= s.size() || (s[i] != '-' && s[i] != '/')) return std::nullopt;
  const char separator = s[i++];
  const auto month = Digits(s, i, 1, 2);
  if (!month || i >= s.size() || s[i++] != separator) return std::nullopt;
  const auto day = Digits(s, i, 1, 2);
  if (!day) return std::nullopt;
  return CivilDate{*year, *month, *day};
}

struct Dates {
  CivilDate first, last;
  size_t end = 0;  // where the text after them starts
};

// A date or "date~date" at the start of s (blanks around "~" allowed).
std::optional<Dates> ReadDates(std::string_view s) {
  size_t i = 0;
  const auto first = ReadDate(s, i);
  if (!first) return std::nullopt;
  Dates dates{*first, *first, i};
  size_t j = i;
  SkipFieldBlanks(s, j);
  if (j < s.size() && s[j] == '~') {
    ++j;
    SkipFieldBlanks(s, j);
    const auto last = ReadDate(s, j);
    if (!last) return std::nullopt;
    dates.last = *last;
    dates.end = j;
  }
  return dates;
}

// The fields of a CSV line; quotes as a spreadsheet writes them ("a ""b""").
// Neither ',' nor '"' is ever the second byte of a GBK character.
std::vector<std::string> CsvFields(std::string_view line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        fields.back() += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        fields.back() += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// A description that starts with a kind word: the kind, and the text after it.
bool StartsWithWord(std::string_view text, std::string_view word, std::string_view& rest) {
  if (text.substr(0, word.size()) != word) return false;
  if (text.size() > word.size() && !IsFieldBlankAt(text, word.size())) return false;
  size_t i = word.size();
  SkipFieldBlanks(text, i);
  rest = text.substr(i);
  return true;
}

struct LineResult {
  std::optional<CalendarEntry> entry;
  bool pending = false;
  std::optional<ImportRefusal> refusal;
};

LineResult ReadLine(std::string_view line, size_t number) {
  LineResult result;
  const std::string_view text = Trimmed(line);
  auto refuse = [&](ImportProblem problem, std::string_view shown) {
    result.refusal = ImportRefusal{number, problem, ShortenedText(shown)};
    return result;
  };
  if (text.empty() || text[0] == ';' || text[0] == '#' || !HasDigit(text)) return result;

  // CSV when the first field is all the dates (a quoted one too).
  std::optional<Dates> dates;
  std::string description;
  const std::vector<std::string> fields = CsvFields(text);
  const std::string firstField(Trimmed(fields[0]));
  const std::optional<Dates> csvDates = fields.size() > 1 ? ReadDates(firstField) : std::nullopt;
  if (csvDates && csvDates->end == firstField.size()) {
    dates = csvDates;
    size_t next = 1;
    // "first,last,description": a second field that is a date, or empty, is the last date.
    if (fields.size() > 2 && dates->first == dates->last) {
      const std::string second(Trimmed(fields[1]));
      size_t i = 0;
      const auto last = second.empty() ? std::optional<CivilDate>(dates->first) : ReadDate(second, i);
      if (last && (second.empty() || i == second.size())) {
        dates->last = *last;
        next = 2;
      }
    }
    for (size_t f = next; f < fields.size(); ++f) {
      const std::string_view part = Trimmed(fields[f]);
      if (part.empty()) continue;
      if (!description.empty()) description += ' ';
      description += part;
    }
  } else {
    dates = ReadDates(text);
    if (!dates) {
      size_t end = 0;
      while (end < text.size() && !IsFieldBlankAt(text, end) && text[end] != '=' && text[end] != ',') {
        end += GbkCharLength(text, end);
      }
      return refuse(ImportProblem::BadDate, text.substr(0, end));
    }
    size_t i = dates->end;
    if (i < text.size() && !IsFieldBlankAt(text, i) && text[i] != '=' && text[i] != ',') {
      return refuse(ImportProblem::BadDate, text);
    }
    if (i < text.size() && (text[i] == '=' || text[i] == ',')) ++i;
    description = std::string(Trimmed(text.substr(i)));
  }

  if (!IsValidDate(dates->first) || !IsValidDate(dates->last)) {
    return refuse(ImportProblem::BadDate, text);
  }
  const int32_t first = DayNumber(dates->first), last = DayNumber(dates->last);
  if (last < first) return refuse(ImportProblem::EndBeforeStart, text);

  CalendarEntry entry;
  entry.first = dates->first;
  entry.last = dates->last;
  std::string_view rest;
  if (StartsWithWord(description, kWorkdaysSection, rest)) {
    entry.kind = DayKind::Workday;
    ReadWorkdayValue(rest, entry);
    if (entry.weekday == kNoWeekdayNamed) return refuse(ImportProblem::NoWeekday, text);
    result.pending = entry.weekday == kOwnWeekday;
  } else if (StartsWithWord(description, kRestDaysSection, rest)) {
    entry.description = std::string(rest);
  } else if (StartsWithWord(description, kNoBellsSection, rest)) {
    entry.kind = DayKind::NoBells;
    entry.description = std::string(rest);
  } else {
    entry.description = description;
    if (MarksWorkday(description)) {
      entry.kind = DayKind::Workday;
      result.pending = true;
    }
  }
  const int32_t longest = entry.kind == DayKind::Workday ? kLongestImportedWorkday : kLongestImportedDayOff;
  if (last - first >= longest) return refuse(ImportProblem::TooLong, text);
  result.entry = std::move(entry);
  return result;
}

}  // namespace

ImportedCalendar ReadCalendarLines(std::string_view bytes, std::span<const CalendarEntry> knownWorkdays) {
  ImportedCalendar imported;
  imported.form = ImportForm::Lines;
  const DecodedLines decoded = DecodeTextLines(bytes);
  std::vector<size_t> pending;
  for (size_t n = 0; n < decoded.lines.size(); ++n) {
    LineResult result = ReadLine(decoded.lines[n], n + 1);
    if (result.refusal) imported.refused.push_back(std::move(*result.refusal));
    if (!result.entry) continue;
    if (result.pending) pending.push_back(imported.entries.size());
    if (decoded.lost[n]) ++imported.lostCharacters;
    imported.entries.push_back(std::move(*result.entry));
  }
  AssignWorkdayWeekdays(imported.entries, pending, knownWorkdays);
  return imported;
}

}  // namespace qom
