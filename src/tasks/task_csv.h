// The task table as a spreadsheet's CSV file, as a spreadsheet opens it on a
// Chinese Windows: GBK, comma-separated, fields quoted where they need it,
// one header row naming the columns. A file saved as UTF-8 or UTF-16 with a
// byte-order mark is read too. The reader checks every row and says what is
// wrong with each, so nothing is imported from a file with a wrong row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tasks/task_days.h"
#include "tasks/task_row.h"
#include "tasks/task_zones.h"

namespace qom {

// The columns, in the order an export writes them. A column added later
// gets a value here, a header in TaskCsvColumns and its read and write in
// task_csv.cpp; a file without it reads as before.
enum class CsvColumn { Enabled, Id, Start, End, Loops, Music, Volume, Weekdays, SkipDaysOff, Season, ChosenDates, Zones };

struct CsvColumnSpec {
  CsvColumn column;
  std::string_view header;  // GBK: "启用", "编号", ...
};
std::span<const CsvColumnSpec> TaskCsvColumns();

// One record of the file: its fields and the spreadsheet's row number of it
// (the header is row 1; a quoted line break does not start a new row).
struct CsvRecord {
  std::vector<std::string> fields;
  size_t row = 0;
  bool unclosedQuote = false;  // the file ended inside a quoted field
};

// The records of GBK text; a line break ends a record unless it is quoted.
std::vector<CsvRecord> SplitCsvRecords(std::string_view gbk);
// The field as written: quoted, with quotes doubled, when it holds a comma,
// a quote, a line break or a blank at either end.
std::string CsvField(std::string_view text);

// A task row of the file, checked: the cells as the table keeps them.
struct CsvTask {
  size_t row = 0;
  int32_t flag = 1;       // 启用: 1 ticked, 0 clear
  std::string id;         // 编号 as written, "" for none
  std::string start, end, loops, music, volume;
  TaskDays days;
  TaskZones zones;        // 播放区域 ("0,1,3"); none: this PC only
};

struct CsvTable {
  std::vector<CsvTask> tasks;
  // "第3行：开始时间“8：6”无效", one for each wrong field, in file order.
  std::vector<std::string> errors;
};

// The file's bytes read and checked. Rows with no text in any field are
// passed over. A first row that names any column is the header, and the
// columns are found by their names in any order (a column it lacks reads as
// empty, one it names that is no column is passed over); without a header
// the columns are taken in export order.
CsvTable ReadTaskCsv(std::string_view fileBytes);

// The table's rows as a file: the header, then one line per row, in GBK
// with CRLF line ends. Reading it gives the same rows back (a flag other
// than 0 is written as ticked). The column 播放区域 is written only when a
// row rings anywhere but on this PC.
std::string WriteTaskCsv(const TaskRows& rows);

// The row of the table a task of the file makes, its ID given.
TaskRow TaskRowOfCsv(const CsvTask& task, const std::string& id);

}  // namespace qom
