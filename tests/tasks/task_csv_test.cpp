/*
 * Holds the CSV form of the task table to exact bytes in both directions. WriteTaskCsv turns rows
 * into text, ReadTaskCsv turns text into tasks plus a list of error texts, and RowsOf makes rows
 * of those tasks again so that ExpectSameRows can compare them with the rows that went in. Other
 * tests feed hand-written text to the reader or to its record splitter, to fix the accepted
 * spellings and the wording of each error. Narrow literals stand for GBK text here, and the other
 * encodings are built byte by byte where a test needs them.
 */
#include "tasks/task_csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/civil_date.h"
#include "common/gbk_literals.h"
#include "tasks/csv_texts.h"

namespace qom {
namespace {

// The eleven columns that are written whatever the rows hold, in export order and with their line
// end, so a test can append rows directly. 播放区域 is left out because it is written only when some
// row needs it. With this line in front, the first task is row 2 of the file, which is the number
// the error texts carry.
const std::string kHeader = "启用,编号,开始时间,结束时间,循环次数,音乐文件,音量,星期,节假日不播放,有效日期,指定日期\r\n";

// Times, loop count and volume stay text, since a row keeps them as typed. The flag is stored as a
// state image, and EnabledFlag() turns it back for the comparison. Zones stay empty, which means
// this PC only.
TaskRow Row(const char* id, int32_t flag, const char* start, const char* end, const char* music, TaskDays days,
            const char* loops = "1", const char* volume = "100") {
  TaskRow row;
  row.Cell(Column::TaskId) = id;
  row.Cell(Column::StartTime) = start;
  row.Cell(Column::EndTime) = end;
  row.Cell(Column::LoopCount) = loops;
  row.Cell(Column::MusicPath) = music;
  row.Cell(Column::Volume) = volume;
  row.stateImage = StateImageForFlag(flag);
  row.days = std::move(days);
  return row;
}

// Appends the dates in the order given and does not sort them. The reader returns dates in
// ascending order, so callers must list them that way for the comparison to hold.
TaskDays WithDates(TaskDays days, std::vector<CivilDate> dates) {
  for (const CivilDate& d : dates) days.dates.push_back(DayNumber(d));
  return days;
}

// Rows as the file gives them back: the table's rows made again from the
// tasks, under the IDs the file holds.
TaskRows RowsOf(const CsvTable& table) {
  TaskRows rows;
  // TaskRowOfCsv takes the row's ID from its caller, so passing task.id is what keeps the IDs of
  // the file.
  for (const CsvTask& task : table.tasks) rows.push_back(TaskRowOfCsv(task, task.id));
  return rows;
}

// Zones go through SameZones because an empty list and {0} both mean this PC, and the file does
// not tell them apart. The size check keeps the index in range; when it fails it leaves only this
// helper, and the calling test runs on.
void ExpectSameRows(const TaskRows& got, const TaskRows& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t r = 0; r < got.size(); ++r) {
    EXPECT_EQ(got[r].cells, want[r].cells) << "row " << r;
    EXPECT_EQ(got[r].EnabledFlag(), want[r].EnabledFlag()) << "row " << r;
    EXPECT_EQ(got[r].days, want[r].days) << "row " << r;
    EXPECT_TRUE(SameZones(got[r].zones, want[r].zones)) << "row " << r;
  }
}

// All headers are joined into one string, so a wrong order fails as well as a wrong text. The loop
// adds a comma after the last one too, hence the comma at the end.
TEST(TaskCsvTextsTest, TheWrittenOutBytesAreTheTexts) {
  std::string headers;
  for (const CsvColumnSpec& spec : TaskCsvColumns()) headers += std::string(spec.header) + ",";
  EXPECT_EQ(headers, "启用,编号,开始时间,结束时间,循环次数,音乐文件,音量,星期,节假日不播放,有效日期,指定日期,播放区域,");
  EXPECT_EQ(std::string(kCsvYes) + std::string(kCsvNo) + std::string(kCsvAllYear), "是否全年");
  // Error texts are put together from these pieces: prefix, row number, suffix, column header, the
  // quoted value and 无效, as in 第2行：音量“0”无效.
  EXPECT_EQ(std::string(kCsvRowPrefix) + "3" + std::string(kCsvRowSuffix) + std::string(kCsvOpenQuote) +
                std::string(kCsvCloseQuote) + std::string(kCsvInvalid) + std::string(kCsvUnclosedQuote),
            "第3行：“”无效引号没有结束");
}

// Every kind of field and day a table holds comes back as it was: quotes,
// commas and line breaks in a path, times as typed, seasons over the new
// year, chosen dates, a row of no weekday, a clear box.
TEST(TaskCsvTest, AnExportedTableReadsBackAsTheSameRows) {
  // In the weekday mask bit 0 is Monday and bit 6 is Sunday, so 0x1F is written as 12345 and 0x60
  // as 67.
  const TaskRows rows = {
      Row("1", 1, "7:50", "7:55", "D:\\广播\\QOMdata\\sound\\20260105074512上课铃.mp3", kTaskDaysOfNewTask),
      Row("2", 0, "08:00", "8:45", "C:\\a,b \"quoted\".mp3", TaskDays{0x1F, true, Season{5, 1, 9, 30}}, "0", "35"),
      Row("7", 1, "12:0", "13:0", "", TaskDays{0x60, false, Season{10, 1, 4, 30}}, "-1", "1"),
      Row("8", 1, "9:00", "9:05", "C:\\line\r\nbreak.mp3",
          WithDates(TaskDays{0x1F, true, std::nullopt}, {{2027, 6, 7}, {2027, 6, 8}})),
      Row("9", 1, "23:59", "0:10", " C:\\blank.mp3 ", TaskDays{0, false, std::nullopt}),
  };
  const std::string file = WriteTaskCsv(rows);
  EXPECT_EQ(file.substr(0, kHeader.size()), kHeader);
  // The search text starts with the line end of the header and finishes with its own, so it
  // matches only a whole line. The two empty fields at the end are no season and no chosen dates.
  EXPECT_NE(file.find("\r\n是,1,7:50,7:55,1,D:\\广播\\QOMdata\\sound\\20260105074512上课铃.mp3,100,1234567,是,,\r\n"),
            std::string::npos)
      << file;
  // A field with a comma or a quote is wrapped in quotes and each quote inside is doubled; without
  // that the path would split at its comma.
  EXPECT_NE(file.find(",\"C:\\a,b \"\"quoted\"\".mp3\","), std::string::npos) << file;
  // Chosen dates are joined by commas, so two dates need quotes to stay one field.
  EXPECT_NE(file.find(",12345,是,,\"2027-06-07,2027-06-08\"\r\n"), std::string::npos) << file;
  const CsvTable read = ReadTaskCsv(file);
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(read.errors.empty()) << read.errors.front();
  // The path with blanks at its ends is trimmed like every field: the one
  // cell that does not come back byte for byte.
  TaskRows want = rows;
  want[4].Cell(Column::MusicPath) = "C:\\blank.mp3";
  ExpectSameRows(RowsOf(read), want);
  // Compared with the text of the trimmed rows, not with the first file: there the path had blanks
  // at its ends and was quoted, and once trimmed it needs no quotes.
  EXPECT_EQ(WriteTaskCsv(RowsOf(read)), WriteTaskCsv(want));
}

// Works on a copy, so one base row can serve several cases.
TaskRow OnZones(TaskRow row, TaskZones zones) {
  row.zones = std::move(zones);
  return row;
}

// The column 播放区域 is written when a row rings anywhere but on this PC
// alone (a row of "0" is this PC), and the zones come back from it.
TEST(TaskCsvTest, ZonesAreWrittenWhenARowHasThemAndReadBack) {
  const TaskRow here = Row("1", 1, "8:00", "8:45", "a.mp3", TaskDays{0x1F, true, std::nullopt});
  // Once one row needs the column, every row gets a value in it. In the last case the first row
  // rings here only and is written with 0, although its own zone list is empty.
  const struct {
    const char* what;
    TaskRows rows;
    bool column;
    const char* line;  // the first task's line, or none
  } cases[] = {
      {"this PC only", {here, OnZones(here, {0})}, false, "是,1,8:00,8:45,1,a.mp3,100,12345,是,,\r\n"},
      {"a zone and this PC", {OnZones(here, {0, 1, 3}), here}, true, "是,1,8:00,8:45,1,a.mp3,100,12345,是,,,\"0,1,3\"\r\n"},
      {"zones without this PC", {here, OnZones(here, {2, 64})}, true, "是,1,8:00,8:45,1,a.mp3,100,12345,是,,,0\r\n"},
  };
  for (const auto& c : cases) {
    const std::string file = WriteTaskCsv(c.rows);
    // Includes the line end, so the first task's line begins exactly at header.size().
    const std::string header = file.substr(0, file.find("\r\n") + 2);
    // The last two characters of kHeader are its line end; they are cut off to put the extra
    // column name before them.
    EXPECT_EQ(header, c.column ? kHeader.substr(0, kHeader.size() - 2) + ",播放区域\r\n" : kHeader) << c.what;
    EXPECT_EQ(file.substr(header.size(), std::string(c.line).size()), c.line) << c.what;
    const CsvTable read = ReadTaskCsv(file);
    // Both rows of a case carry the ID 1, and reading them gives no error: a repeated ID is
    // accepted here.
    ASSERT_TRUE(read.errors.empty()) << c.what << ": " << read.errors.front();
    ExpectSameRows(RowsOf(read), c.rows);
    EXPECT_EQ(WriteTaskCsv(RowsOf(read)), file) << c.what;
  }
}

// A header that names 播放区域 is always read: the numbers in any order and
// spacing, empty or "0" for this PC only; anything else is the row's error.
TEST(TaskCsvTest, TheZonesColumnIsReadWhenTheHeaderNamesIt) {
  // The zones come first and most columns are missing, so the field is found by its name and not
  // by its place.
  const std::string header = "播放区域,开始时间,结束时间\r\n";
  const struct {
    const char* field;
    TaskZones zones;
    const char* error;
  } cases[] = {
      {"\"0,1,3\"", {0, 1, 3}, ""},
      {"\" 3 , 1,3 \"", {1, 3}, ""},
      {"64", {64}, ""},
      {"0", {}, ""},
      {"", {}, ""},
      {"x", {}, "第2行：播放区域“x”无效"},
      {"65", {}, "第2行：播放区域“65”无效"},
      {"1;2", {}, "第2行：播放区域“1;2”无效"},
      {"\"1,\"", {}, "第2行：播放区域“1,”无效"},
      {"-1", {}, "第2行：播放区域“-1”无效"},
      {"本机", {}, "第2行：播放区域“本机”无效"},
  };
  for (const auto& c : cases) {
    const CsvTable table = ReadTaskCsv(header + c.field + ",8:00,8:45\r\n");
    // A row with a bad field still gives its task, so callers must look at errors before they use
    // tasks.
    ASSERT_EQ(table.tasks.size(), 1u) << c.field;
    if (*c.error == '\0') {
      EXPECT_TRUE(table.errors.empty()) << c.field << ": " << table.errors.front();
      // Compared exactly here, unlike in ExpectSameRows: the zones come back sorted and each once,
      // so " 3 , 1,3 " gives {1, 3}. A lone 0 becomes the empty list, but 0 beside other zones is
      // kept. 64 is the highest number accepted.
      EXPECT_EQ(table.tasks[0].zones, c.zones) << c.field;
      EXPECT_EQ(TaskRowOfCsv(table.tasks[0], "1").zones, c.zones) << c.field;
    } else {
      EXPECT_EQ(table.errors, std::vector<std::string>{c.error}) << c.field;
    }
  }
}

TEST(TaskCsvTest, QuotedFieldsAndLineEnds) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::vector<std::string>> records;
  } cases[] = {
      {"plain", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"LF only, no last line end", "a,b\nc", {{"a", "b"}, {"c"}}},
      {"CR only", "a\rb\r", {{"a"}, {"b"}}},
      {"empty fields", ",,\r\n", {{"", "", ""}}},
      {"quoted comma and doubled quote", "\"a,\"\"b\"\"\",c\r\n", {{"a,\"b\"", "c"}}},
      {"quoted line break", "\"a\r\nb\",c\r\nd\r\n", {{"a\r\nb", "c"}, {"d"}}},
      {"text after a closing quote", "\"a\"b,c\r\n", {{"ab", "c"}}},
      {"a quote inside unquoted text", "a\"b,c\r\n", {{"a\"b", "c"}}},
      {"GBK whose second byte is a backslash or '|'", "表,\xb1\x7c\r\n", {{"表", "\xb1\x7c"}}},
  };
  for (const auto& c : cases) {
    const std::vector<CsvRecord> records = SplitCsvRecords(c.text);
    ASSERT_EQ(records.size(), c.records.size()) << c.what;
    for (size_t r = 0; r < records.size(); ++r) EXPECT_EQ(records[r].fields, c.records[r]) << c.what;
  }
  // The records are a, the quoted b and c, an empty one, and d. The splitter keeps the blank row
  // so that later row numbers still match the spreadsheet. d stands on the fifth line of the text
  // but is row 4, because the quoted break belongs to row 2.
  const std::vector<CsvRecord> spread = SplitCsvRecords("a\r\n\"b\r\nc\"\r\n\r\nd");
  ASSERT_EQ(spread.size(), 4u);
  EXPECT_EQ(spread[3].row, 4u) << "a quoted break is no row of its own";
  EXPECT_EQ(CsvField("plain"), "plain");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"x\""), "\"say \"\"x\"\"\"");
  // A blank at the start is a reason to quote, just as a comma or a quote is.
  EXPECT_EQ(CsvField(" x"), "\" x\"");
  EXPECT_EQ(CsvField(""), "");
}

// A spreadsheet saves in GBK, or in UTF-8 or UTF-16 with a mark: the same tasks.
TEST(TaskCsvTest, GbkUtf8AndUtf16FilesReadAlike) {
  const std::string gbk = kHeader + "是,1,8:00,8:45,0,D:\\铃声\\上课铃.mp3,80,12345,是,,\r\n";
  const std::u8string utf8Body =
      u8"启用,编号,开始时间,结束时间,循环次数,音乐文件,音量,星期,节假日不播放,有效日期,指定日期\r\n"
      u8"是,1,8:00,8:45,0,D:\\铃声\\上课铃.mp3,80,12345,是,,\r\n";
  // A u8 literal has char8_t elements and cannot be joined to a std::string, so its bytes are
  // copied one by one behind the UTF-8 mark.
  const std::string utf8 = "\xEF\xBB\xBF" + std::string(utf8Body.begin(), utf8Body.end());
  const std::u16string utf16Body =
      u"启用,编号,开始时间,结束时间,循环次数,音乐文件,音量,星期,节假日不播放,有效日期,指定日期\r\n"
      u"是,1,8:00,8:45,0,D:\\铃声\\上课铃.mp3,80,12345,是,,\r\n";
  // The little-endian mark, so the low byte of each unit goes first: 是 is U+662F and becomes 2F
  // 66.
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : utf16Body) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  for (const std::string* file : std::vector<const std::string*>{&gbk, &utf8, &utf16}) {
    const CsvTable table = ReadTaskCsv(*file);
    ASSERT_TRUE(table.errors.empty()) << table.errors.front();
    ASSERT_EQ(table.tasks.size(), 1u);
    // Expected as GBK for all three files, since the reader converts whatever encoding it found.
    EXPECT_EQ(table.tasks[0].music, "D:\\铃声\\上课铃.mp3");
    EXPECT_EQ(table.tasks[0].days, (TaskDays{0x1F, true, std::nullopt}));
    EXPECT_EQ(table.tasks[0].volume, "80");
  }
}

// A file of the columns in another order, some left out, one unknown:
// taken by the header's names, the missing ones as their defaults. Without
// a header the columns are in export order.
TEST(TaskCsvTest, ColumnsAreTakenByTheHeadersNames) {
  const CsvTable header = ReadTaskCsv("开始时间,音乐文件,备注,结束时间,启用\r\n7:30,铃.mp3,第一节,7:35,否\r\n\r\n,,,,\r\n");
  ASSERT_TRUE(header.errors.empty()) << header.errors.front();
  ASSERT_EQ(header.tasks.size(), 1u) << "blank rows are passed over";
  const CsvTask& task = header.tasks[0];
  EXPECT_EQ(task.flag, 0);
  EXPECT_EQ(task.start, "7:30");
  EXPECT_EQ(task.end, "7:35");
  EXPECT_EQ(task.music, "铃.mp3");
  EXPECT_EQ(task.loops, "0");
  EXPECT_EQ(task.volume, "100");
  EXPECT_EQ(task.id, "");
  EXPECT_EQ(task.days, (TaskDays{0, false, std::nullopt})) << "no 星期 column: no weekday";
  // The first line is no header, so it is read as a task and not skipped. 全年 in the season column
  // means no season, the same as an empty field.
  const CsvTable positional = ReadTaskCsv("是,3,8:00,8:40,2,a.mp3,50,67,否,全年,\r\n");
  ASSERT_TRUE(positional.errors.empty()) << positional.errors.front();
  ASSERT_EQ(positional.tasks.size(), 1u);
  EXPECT_EQ(positional.tasks[0].id, "3");
  EXPECT_EQ(positional.tasks[0].days, (TaskDays{0x60, false, std::nullopt}));
}

// Every wrong field of every row, with its row number as the spreadsheet
// shows it, in one list.
TEST(TaskCsvTest, EveryKindOfBadRowIsNamed) {
  // An empty error marks a line that must be accepted. Fields missing at the end of a line are no
  // error either: the line that stops after a.mp3 is blamed only for its loop count. An unclosed
  // quote swallows the rest of the text and is reported once, without errors for the fields it
  // swallowed.
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"是,1,8：6,8:45,0,a.mp3,100,12345,是,,", "第2行：开始时间“8：6”无效"},
      {"是,1,8:00,25:00,0,a.mp3,100,12345,是,,", "第2行：结束时间“25:00”无效"},
      {"是,1,,8:45,0,a.mp3,100,12345,是,,", "第2行：开始时间“”无效"},
      {"对,1,8:00,8:45,0,a.mp3,100,12345,是,,", "第2行：启用“对”无效"},
      {"是,A1,8:00,8:45,0,a.mp3,100,12345,是,,", "第2行：编号“A1”无效"},
      {"是,1,8:00,8:45,0,a.mp3,100,12345,是,,,", ""},
      {"是,1,8:00,8:45,x,a.mp3", "第2行：循环次数“x”无效"},
      {"是,1,8:00,8:45,1.5,a.mp3,100,12345,是,,", "第2行：循环次数“1.5”无效"},
      {"是,1,8:00,8:45,0,a.mp3,0,12345,是,,", "第2行：音量“0”无效"},
      {"是,1,8:00,8:45,0,a.mp3,101,12345,是,,", "第2行：音量“101”无效"},
      {"是,1,8:00,8:45,0,a.mp3,100,12348,是,,", "第2行：星期“12348”无效"},
      {"是,1,8:00,8:45,0,a.mp3,100,12345,可能,,", "第2行：节假日不播放“可能”无效"},
      {"是,1,8:00,8:45,0,a.mp3,100,12345,是,05-01~09-31,", "第2行：有效日期“05-01~09-31”无效"},
      {"是,1,8:00,8:45,0,a.mp3,100,12345,是,,2027-06-31", "第2行：指定日期“2027-06-31”无效"},
      {"是,1,8:00,8:45,0,\"a.mp3,100,12345,是,,", "第2行：引号没有结束"},
  };
  for (const auto& c : cases) {
    const CsvTable table = ReadTaskCsv(kHeader + c.line + "\r\n");
    if (*c.error == '\0') {
      EXPECT_TRUE(table.errors.empty()) << c.line << ": a field past the columns is no error";
      continue;
    }
    ASSERT_EQ(table.errors.size(), 1u) << c.line;
    EXPECT_EQ(table.errors[0], c.error);
  }
  // Several rows and fields: all of them, in order.
  const CsvTable many = ReadTaskCsv(kHeader + "是,1,8:00,8:45,0,a.mp3,100,12345,是,,\r\n" +
                                    "是,2,8：6,8:45,0,a.mp3,100,12345,是,,\r\n\r\n" +
                                    "否,3,9:00,9:99,0,a.mp3,0,12345,是,,\r\n");
  EXPECT_EQ(many.errors, (std::vector<std::string>{"第3行：开始时间“8：6”无效", "第5行：结束时间“9:99”无效",
                                                   "第5行：音量“0”无效"}));
}

TEST(TaskCsvTest, FieldsAreReadInTheirFriendlyForms) {
  // The first row has blanks around its fields, 1 for 是, no loop count or volume, weekdays in
  // characters, and dates with slashes, a blank between them and the later one first. The second
  // has no ID, a time with seconds, and 每天 for all weekdays.
  const CsvTable table = ReadTaskCsv(kHeader +
                                     " 1 , 4 , 8:00 , 8:45 ,,a.mp3,,一二三四五,真,全年,2027/6/8 2027-06-07\r\n" +
                                     "0,,8:00:00,8:45,5,a.mp3,1,每天,否,10-01~04-30,\r\n");
  ASSERT_TRUE(table.errors.empty()) << table.errors.front();
  ASSERT_EQ(table.tasks.size(), 2u);
  EXPECT_EQ(table.tasks[0].flag, 1);
  EXPECT_EQ(table.tasks[0].id, "4");
  EXPECT_EQ(table.tasks[0].start, "8:00");
  EXPECT_EQ(table.tasks[0].days,
            WithDates(TaskDays{0x1F, true, std::nullopt}, {{2027, 6, 7}, {2027, 6, 8}}));
  EXPECT_EQ(table.tasks[1].flag, 0);
  EXPECT_EQ(table.tasks[1].loops, "5");
  EXPECT_EQ(table.tasks[1].days, (TaskDays{kAllWeekdays, false, Season{10, 1, 4, 30}}));
  EXPECT_TRUE(ReadTaskCsv("").tasks.empty());
  EXPECT_TRUE(ReadTaskCsv(kHeader).tasks.empty());
}

}  // namespace
}  // namespace qom
