/*
 * Turns the bytes of a CSV file into checked tasks, and table rows into such a file, with kColumns
 * as the one list of columns for both ways. Reading brings the bytes to GBK, splits them into
 * records, finds each column's place and then checks the records field by field. A wrong field
 * adds an error text but its task stays in the result, so a caller has to look at the errors
 * before it uses the tasks. Writing takes each value from CsvCell and quotes it with CsvField.
 */
#include "tasks/task_csv.h"

#include <optional>

#include "common/ini_text.h"
#include "common/text.h"
#include "tasks/csv_texts.h"
#include "tasks/day_texts.h"
#include "tasks/time_text.h"

// No Chinese literal here (they are in csv_texts.h as bytes), so the fuzz
// build compiles this file.

namespace qom {
namespace {

// An entry's index is its place in an export and also its index in ColumnPlaces. Zones has to stay
// last, as WriteTaskCsv leaves it out by writing one column fewer.
constexpr CsvColumnSpec kColumns[] = {
    {CsvColumn::Enabled, kCsvEnabledHeader},     {CsvColumn::Id, kCsvIdHeader},
    {CsvColumn::Start, kCsvStartHeader},         {CsvColumn::End, kCsvEndHeader},
    {CsvColumn::Loops, kCsvLoopsHeader},         {CsvColumn::Music, kCsvMusicHeader},
    {CsvColumn::Volume, kCsvVolumeHeader},       {CsvColumn::Weekdays, kCsvWeekdaysHeader},
    {CsvColumn::SkipDaysOff, kCsvSkipDaysOffHeader}, {CsvColumn::Season, kCsvSeasonHeader},
    {CsvColumn::ChosenDates, kCsvChosenDatesHeader}, {CsvColumn::Zones, kCsvZonesHeader},
};
constexpr size_t kCsvColumnCount = std::size(kColumns);
static_assert(kColumns[kCsvColumnCount - 1].column == CsvColumn::Zones, "an export without zones leaves out the last column");

// The file's text in GBK: a UTF-8 or UTF-16 file by its mark, else GBK.
std::string GbkTextOf(std::string_view bytes) {
  IniEncoding encoding = IniEncoding::Gbk;
  size_t mark = 0;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    encoding = IniEncoding::Utf8;
    mark = 3;
  } else if (bytes.substr(0, 2) == "\xFF\xFE") {
    encoding = IniEncoding::Utf16Le;
    mark = 2;
  }
  if (encoding == IniEncoding::Gbk) return std::string(bytes);
  const IniForm form = IniFormOf(bytes, encoding, mark);
  std::string text;
  // Each line keeps its own ending, so a line break inside a quoted field still reaches
  // SplitCsvRecords.
  for (const IniTextLine& line : DecodeUnicodeIniLines(encoding, form.body)) text += line.text + line.ending;
  return text;
}

// Returns a view into s, so the text behind it must outlive the result.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// False for an empty text, so callers that allow one test for it first. The limit of 9 digits for
// IDs and loop counts keeps the number within int32_t.
bool AllDigits(std::string_view s, size_t most) {
  if (s.empty() || s.size() > most) return false;
  for (char c : s) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// Empty counts as ticked, so tasks from a file without this column come in enabled; ReadYesNo
// takes empty as no.
std::optional<int32_t> ReadFlag(std::string_view s) {
  if (s.empty() || s == kCsvYes || s == "1") return 1;
  if (s == kCsvNo || s == "0") return 0;
  return std::nullopt;
}

std::optional<bool> ReadYesNo(std::string_view s) {
  if (s.empty() || s == kCsvNo || s == kFalseText || s == "0") return false;
  if (s == kCsvYes || s == kTrueText || s == "1") return true;
  return std::nullopt;
}

// "12345" (1 Monday ... 7 Sunday), or the day characters the list shows.
std::optional<uint8_t> ReadWeekdays(std::string_view s) {
  if (s == kEveryDay) return kAllWeekdays;
  bool digits = true;
  uint8_t weekdays = 0;
  for (char c : s) {
    if (c < '1' || c > '7') {
      digits = false;
      break;
    }
    // Day 1 is bit 0: "135" sets bits 0, 2 and 4, which makes 21. A repeated digit changes
    // nothing.
    weekdays = static_cast<uint8_t>(weekdays | (1u << (c - '1')));
  }
  // An empty text gets here with digits still true and gives 0, no weekday. One character outside
  // 1 to 7 sends the whole text to ParseWeekdays, not just the rest of it.
  if (digits) return weekdays;
  return ParseWeekdays(s);
}

// The inverse of the digit form in ReadWeekdays: 21 gives "135", and 0 gives an empty text, which
// reads back as 0.
std::string WeekdayDigits(uint8_t weekdays) {
  std::string text;
  for (int d = 0; d < 7; ++d) {
    if ((weekdays >> d) & 1) text += static_cast<char>('1' + d);
  }
  return text;
}

// A leading minus is not counted in the nine digits; "-" alone fails, as AllDigits refuses the
// empty rest.
bool IsLoopCount(std::string_view s) { return AllDigits(s.substr(!s.empty() && s[0] == '-' ? 1 : 0), 9); }

// Three digits allow 0 to 999, so the range is tested on the number: "0" and "101" fail, "100"
// passes.
bool IsVolume(std::string_view s) {
  if (!AllDigits(s, 3)) return false;
  const int32_t v = TextToInt(s);
  return v >= 1 && v <= 100;
}

std::string Error(size_t row, std::string_view header, std::string_view value) {
  std::string text(kCsvRowPrefix);
  text += IntToText(static_cast<int32_t>(row));
  text += kCsvRowSuffix;
  text += header;
  text += kCsvOpenQuote;
  text += value;
  text += kCsvCloseQuote;
  text += kCsvInvalid;
  return text;
}

// Where each column is in the records: by the header's names (a first row
// that names any column is the header), or in export order without one. kCsvColumnCount stands for a column the file lacks.
struct ColumnPlaces {
  size_t of[kCsvColumnCount];
};

std::optional<ColumnPlaces> HeaderPlaces(const CsvRecord& record) {
  ColumnPlaces places;
  bool named = false;
  // SIZE_MAX marks a column not found. It has to lie above every field index, so that ReadTask's
  // test against the field count gives an empty value even for a record with more fields than
  // there are columns.
  for (size_t c = 0; c < kCsvColumnCount; ++c) places.of[c] = SIZE_MAX;
  for (size_t f = 0; f < record.fields.size(); ++f) {
    const std::string_view name = Trimmed(record.fields[f]);
    for (size_t c = 0; c < kCsvColumnCount; ++c) {
      // When a name appears twice in the header, its first field keeps the column.
      if (name == kColumns[c].header && places.of[c] == SIZE_MAX) {
        places.of[c] = f;
        named = true;
      }
    }
  }
  if (!named) return std::nullopt;
  return places;
}

bool IsBlankRecord(const CsvRecord& record) {
  for (const std::string& field : record.fields) {
    if (!Trimmed(field).empty()) return false;
  }
  return true;
}

// One record as a task; errors gets a line for each wrong field.
CsvTask ReadTask(const CsvRecord& record, const ColumnPlaces& places, std::vector<std::string>& errors) {
  CsvTask task;
  task.row = record.row;
  task.days = TaskDays{0, false, std::nullopt, {}};
  for (size_t c = 0; c < kCsvColumnCount; ++c) {
    const size_t at = places.of[c];
    // A record with fewer fields than the header reads as empty in those it lacks, just like a
    // missing column.
    const std::string_view value = at < record.fields.size() ? Trimmed(record.fields[at]) : std::string_view();
    bool ok = true;
    switch (kColumns[c].column) {
      case CsvColumn::Enabled: {
        const std::optional<int32_t> flag = ReadFlag(value);
        ok = flag.has_value();
        // The fallback only fills the task; ok is already false, so the error is still added
        // below.
        task.flag = flag.value_or(1);
        break;
      }
      case CsvColumn::Id:
        ok = value.empty() || AllDigits(value, 9);
        task.id = std::string(value);
        break;
      case CsvColumn::Start:
        ok = TimeTextMinuteOfDay(std::string(value)).has_value();
        task.start = std::string(value);
        break;
      case CsvColumn::End:
        ok = TimeTextMinuteOfDay(std::string(value)).has_value();
        task.end = std::string(value);
        break;
      case CsvColumn::Loops:
        ok = value.empty() || IsLoopCount(value);
        // Empty becomes "0", which PlayerLoopCount turns into -1, endless.
        task.loops = value.empty() ? std::string("0") : std::string(value);
        break;
      case CsvColumn::Music:
        task.music = std::string(value);
        break;
      case CsvColumn::Volume:
        ok = value.empty() || IsVolume(value);
        task.volume = value.empty() ? std::string("100") : std::string(value);
        break;
      case CsvColumn::Weekdays: {
        const std::optional<uint8_t> weekdays = ReadWeekdays(value);
        ok = weekdays.has_value();
        task.days.weekdays = weekdays.value_or(0);
        break;
      }
      case CsvColumn::SkipDaysOff: {
        const std::optional<bool> skip = ReadYesNo(value);
        ok = skip.has_value();
        task.days.skipDaysOff = skip.value_or(false);
        break;
      }
      case CsvColumn::Season:
        if (!value.empty() && value != kCsvAllYear) {
          task.days.season = ParseSeason(value);
          ok = task.days.season.has_value();
        }
        break;
      case CsvColumn::ChosenDates: {
        const std::optional<std::vector<int32_t>> dates = ParseChosenDates(value);
        ok = dates.has_value();
        if (dates) task.days.dates = *dates;
        break;
      }
      case CsvColumn::Zones: {
        // Empty is this PC only, as a row without the key in qomin4.ini.
        if (value.empty()) break;
        const std::optional<TaskZones> zones = ParseTaskZones(value);
        ok = zones.has_value();
        // Zones equal to the default by SameZones leave the task's zones untouched, the same
        // result as an empty cell.
        if (zones && !SameZones(*zones, TaskZones{})) task.zones = *zones;
        break;
      }
    }
    // The errors of one record follow the order of kColumns, whatever order the header has.
    if (!ok) errors.push_back(Error(record.row, kColumns[c].header, value));
  }
  return task;
}

std::string CsvCell(const TaskRow& row, CsvColumn column) {
  switch (column) {
    case CsvColumn::Enabled: return std::string(row.EnabledFlag() != 0 ? kCsvYes : kCsvNo);
    case CsvColumn::Id: return row.Cell(Column::TaskId);
    case CsvColumn::Start: return row.Cell(Column::StartTime);
    case CsvColumn::End: return row.Cell(Column::EndTime);
    case CsvColumn::Loops: return row.Cell(Column::LoopCount);
    case CsvColumn::Music: return row.Cell(Column::MusicPath);
    case CsvColumn::Volume: return row.Cell(Column::Volume);
    case CsvColumn::Weekdays: return WeekdayDigits(row.days.weekdays);
    case CsvColumn::SkipDaysOff: return std::string(row.days.skipDaysOff ? kCsvYes : kCsvNo);
    case CsvColumn::Season: return row.days.season ? SeasonText(*row.days.season) : std::string();
    case CsvColumn::ChosenDates: return ChosenDatesText(row.days.dates);
    case CsvColumn::Zones: return TaskZonesText(row.zones);
  }
  return {};
}

}  // namespace

std::span<const CsvColumnSpec> TaskCsvColumns() { return kColumns; }

// GBK's second bytes are 0x40 and above: a comma, a quote or a line break
// is always a character of its own.
std::vector<CsvRecord> SplitCsvRecords(std::string_view text) {
  std::vector<CsvRecord> records;
  size_t i = 0, row = 1;
  while (i < text.size()) {
    CsvRecord record;
    record.row = row;
    std::string field;
    bool endOfRecord = false;
    while (!endOfRecord) {
      // A quote opens a quoted field only as the field's first character; in a"b it is plain text.
      // After a comma that ends the text, i is at the end here and an empty last field is added.
      if (i < text.size() && text[i] == '"') {
        ++i;
        for (;;) {
          if (i >= text.size()) {
            // The open field has taken all the remaining text, so only the last record can have
            // this set.
            record.unclosedQuote = true;
            break;
          }
          if (text[i] == '"') {
            // A doubled quote stands for one quote of the text, a single one closes the field:
            // "a""b" gives a"b.
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          field += text[i++];
        }
      }
      // Unquoted text, or what follows a closing quote, to the field's end.
      while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') field += text[i++];
      record.fields.push_back(std::move(field));
      // A moved-from string has no promised content, so it is emptied before the next field is
      // added to it.
      field.clear();
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      endOfRecord = true;
      // CR LF counts as one break, a lone CR or LF as one too. A break at the end of the text
      // starts no further record, as the outer loop then stops.
      if (i < text.size() && text[i] == '\r') {
        ++i;
        if (i < text.size() && text[i] == '\n') ++i;
      } else if (i < text.size() && text[i] == '\n') {
        ++i;
      }
    }
    records.push_back(std::move(record));
    // An empty line is a record with one empty field and takes a number as well, so errors for
    // later rows still name the right row.
    ++row;
  }
  return records;
}

std::string CsvField(std::string_view text) {
  bool quote = !text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' || text.back() == '\t');
  for (char c : text) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') quote = true;
  }
  if (!quote) return std::string(text);
  std::string field = "\"";
  for (char c : text) {
    // Together with the outer quotes, a"b becomes "a""b", which SplitCsvRecords turns back into
    // a"b.
    if (c == '"') field += '"';
    field += c;
  }
  return field + "\"";
}

CsvTable ReadTaskCsv(std::string_view fileBytes) {
  const std::string text = GbkTextOf(fileBytes);
  const std::vector<CsvRecord> records = SplitCsvRecords(text);
  CsvTable table;
  ColumnPlaces places;
  // Without a header, column c is field c. A line without zones has 11 fields, so place 11 lies
  // past its end and reads as empty.
  for (size_t c = 0; c < kCsvColumnCount; ++c) places.of[c] = c;
  size_t first = 0;
  if (!records.empty()) {
    if (const std::optional<ColumnPlaces> header = HeaderPlaces(records[0])) {
      places = *header;
      first = 1;
    }
  }
  for (size_t r = first; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    // Such a record gives one error and no task, since the open quote may have drawn several later
    // lines into a single field.
    if (record.unclosedQuote) {
      table.errors.push_back(std::string(kCsvRowPrefix) + IntToText(static_cast<int32_t>(record.row)) +
                             std::string(kCsvRowSuffix) + std::string(kCsvUnclosedQuote));
      continue;
    }
    if (IsBlankRecord(record)) continue;
    table.tasks.push_back(ReadTask(record, places, table.errors));
  }
  return table;
}

namespace {

// The zones' column, the last, is written by the rows, not by whether
// qomzone.ini holds a zone: the file then says all the table holds (a row's
// zones come back even where the zone file is missing or names other
// zones), while a table that rings on this PC alone writes the same file as
// before there were zones, which a spreadsheet or an older copy reads as it
// always did. The reader takes the column whenever the header names it.
bool AnyRowOnZones(const TaskRows& rows) {
  for (const TaskRow& row : rows) {
    if (!SameZones(row.zones, TaskZones{})) return true;
  }
  return false;
}

}  // namespace

std::string WriteTaskCsv(const TaskRows& rows) {
  // Decided once for the whole file, so the header and every line have the same number of columns.
  const size_t columns = AnyRowOnZones(rows) ? kCsvColumnCount : kCsvColumnCount - 1;
  std::string out;
  for (size_t c = 0; c < columns; ++c) {
    if (c > 0) out += ',';
    out += kColumns[c].header;
  }
  out += "\r\n";
  for (const TaskRow& row : rows) {
    for (size_t c = 0; c < columns; ++c) {
      if (c > 0) out += ',';
      out += CsvField(CsvCell(row, kColumns[c].column));
    }
    out += "\r\n";
  }
  return out;
}

// The caller chooses the ID; task.id is not looked at. Nothing is checked here, so the task should
// come from a ReadTaskCsv that gave no errors.
TaskRow TaskRowOfCsv(const CsvTask& task, const std::string& id) {
  TaskRow row;
  row.Cell(Column::Enabled) = "";
  row.Cell(Column::TaskId) = id;
  row.Cell(Column::StartTime) = task.start;
  row.Cell(Column::EndTime) = task.end;
  row.Cell(Column::LoopCount) = task.loops;
  row.Cell(Column::MusicPath) = task.music;
  row.Cell(Column::Volume) = task.volume;
  // The flag goes into the row's state image, while the Enabled cell stays empty.
  row.stateImage = StateImageForFlag(task.flag);
  row.days = task.days;
  row.zones = task.zones;
  return row;
}

}  // namespace qom
