/*
 * Holds the days a task rings on to their texts and to the INI file that keeps them by row index.
 * The first tests cover parsing and writing of weekdays, seasons, chosen dates and the list
 * column. The file tests run LoadTaskDays and SaveTaskDays on a file system in memory and compare
 * whole files, because a save edits the existing text: it touches only the keys whose meaning
 * changed and leaves other lines as they are. A row without keys reads as kTaskDaysOfOldRows,
 * every weekday with no further limit, and the last test covers the season check by month and day.
 */
#include "tasks/task_days.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "common/civil_date.h"
#include "common/gbk_literals.h"
#include "support/memory_file_system.h"
#include "tasks/day_texts.h"

namespace qom {
namespace {

using fakes::MemoryFileSystem;

// Lies in the directory each MemoryFileSystem below is created with, and is the key under which
// fs.files holds the text.
const std::string kPath = "/d/QOMdata/qomin4.ini";

TEST(DayTextsTest, TheWrittenOutBytesAreTheTexts) {
  EXPECT_EQ(kRestDaysSection, "休息日");
  EXPECT_EQ(kWorkdaysSection, "上班日");
  EXPECT_EQ(kPlayDaysSection, "播放日期");
  EXPECT_EQ(kSkipDaysOffSection, "节假日不播放");
  EXPECT_EQ(kSeasonSection, "有效日期");
  EXPECT_EQ(kTrueText, "真");
  EXPECT_EQ(kFalseText, "假");
  std::string days;
  // The order matters as well as the characters: the place of a character is its bit in the
  // weekday mask, from 一 at bit 0 to 日 at bit 6.
  for (std::string_view c : kDayChars) days += c;
  EXPECT_EQ(days, "一二三四五六日");
  EXPECT_EQ(kWeekPrefix, "周");
  EXPECT_EQ(kEveryDay, "每天");
  EXPECT_EQ(kSkipDaysOffSuffix, "，节假日停");
  EXPECT_EQ(kColumnSeparator, "，");
  EXPECT_EQ(kChosenDatesSection, "指定日期");
  EXPECT_EQ(kChosenDatesPrefix, "指定：");
  EXPECT_EQ(kChosenDatesJoiner, "、");
  EXPECT_EQ(kChosenDatesMore, "等");
  EXPECT_EQ(kChosenDatesDays, "天");
}

int32_t Day(int year, int month, int day) { return DayNumber(CivilDate{year, month, day}); }

// Days off are not skipped and there is no season, so only the dates and the weekdays vary. The
// dates are taken as given and must ascend to equal what the parser returns.
TaskDays Chosen(std::vector<int32_t> dates, uint8_t weekdays = kAllWeekdays) {
  TaskDays days{weekdays, false, std::nullopt};
  days.dates = std::move(dates);
  return days;
}

// No value means the text is refused, while an empty vector means a valid text that names no date.
struct ChosenDatesCase {
  const char* text;
  std::optional<std::vector<int32_t>> dates;
};

TEST(TaskDaysTextTest, ChosenDatesTexts) {
  const int32_t june7 = Day(2027, 6, 7), june8 = Day(2027, 6, 8), leap = Day(2028, 2, 29);
  // Commas and semicolons, blanks, line breaks and the Chinese marks ， and 、 all separate dates,
  // and empty pieces between them are passed over. A year needs four digits, a month or day one or
  // two, and one date must not mix - and /. A single bad date refuses the whole text, so
  // 2027-06-07,x does not give its first date.
  const ChosenDatesCase cases[] = {
      {"2027-06-07,2027-06-08", std::vector{june7, june8}},
      {"2027-06-08,2027-06-07,2027-06-08", std::vector{june7, june8}},  // sorted, each once
      {" 2027-6-7 ， 2027-06-08、", std::vector{june7, june8}},
      {"2027-06-07;2027-06-08\r\n", std::vector{june7, june8}},
      {"2027-06-07 2027-06-08", std::vector{june7, june8}},
      {"2028-02-29", std::vector{leap}},
      {"", std::vector<int32_t>{}},
      {" , ", std::vector<int32_t>{}},
      {"2027-02-29", std::nullopt},
      {"2027-13-01", std::nullopt},
      {"2027-06-07,x", std::nullopt},
      {"06-07", std::nullopt},
      {"27-06-07", std::nullopt},
      {"2027-06-007", std::nullopt},
      {"2027/06/07,2027/6/8", std::vector{june7, june8}},  // as a spreadsheet writes dates
      {"2027/06-07", std::nullopt},
      {"2027-06-07~2027-06-09", std::nullopt},
      {"Ö", std::nullopt},
  };
  for (const ChosenDatesCase& c : cases) EXPECT_EQ(ParseChosenDates(c.text), c.dates) << c.text;
  EXPECT_EQ(ChosenDatesText({june7, june8}), "2027-06-07,2027-06-08");
  EXPECT_EQ(ChosenDatesText({}), "");
  EXPECT_EQ(ParseChosenDates(ChosenDatesText({Day(1999, 1, 2), leap})), (std::vector{Day(1999, 1, 2), leap}));
}

// Zero is a valid answer, a task with no weekday; only a missing value means the text was refused.
struct WeekdaysCase {
  const char* text;
  std::optional<uint8_t> weekdays;
};

TEST(TaskDaysTextTest, WeekdaysTexts) {
  // Each character sets its bit, so order and repeats do not matter: 日一 is 0x40 + 0x01 = 0x41. The
  // bytes A1 A1 are the full-width blank of GBK, and D2 alone is half a character. Digits and 每天
  // are refused here, although the CSV reader takes them in its weekday column.
  const WeekdaysCase cases[] = {
      {"一二三四五六日", kAllWeekdays}, {"一二三四五", 0x1F}, {"日一", 0x41}, {"", 0},
      {"六 日", 0x60}, {"一\xA1\xA1三", 0x05}, {"一一", 0x01}, {"每天", std::nullopt},
      {"1", std::nullopt}, {"一x", std::nullopt}, {"\xD2", std::nullopt},
  };
  for (const WeekdaysCase& c : cases) EXPECT_EQ(ParseWeekdays(c.text), c.weekdays) << c.text;
  EXPECT_EQ(WeekdaysText(kAllWeekdays), "一二三四五六日");
  // Written from Monday on, whatever order the text it came from had.
  EXPECT_EQ(WeekdaysText(0x41), "一日");
  EXPECT_EQ(WeekdaysText(0), "");
}

struct SeasonCase {
  const char* text;
  std::optional<Season> season;
};

TEST(TaskDaysTextTest, SeasonTexts) {
  // Both ends are needed, each a month and a day of one or two digits. 29 February is accepted
  // because a season has no year. The empty text and 全年 give no value here, so a caller that takes
  // them for the whole year must do so itself.
  const SeasonCase cases[] = {
      {"05-01~09-30", Season{5, 1, 9, 30}}, {"10-01~04-30", Season{10, 1, 4, 30}},
      {" 5-1 ~ 9-30 ", Season{5, 1, 9, 30}}, {"02-29~02-29", Season{2, 29, 2, 29}},
      {"02-30~03-01", std::nullopt}, {"13-01~03-01", std::nullopt}, {"05-01", std::nullopt},
      {"05-01~", std::nullopt}, {"05-01~09-30x", std::nullopt}, {"005-01~09-30", std::nullopt},
      {"", std::nullopt}, {"全年", std::nullopt},
  };
  for (const SeasonCase& c : cases) EXPECT_EQ(ParseSeason(c.text), c.season) << c.text;
  EXPECT_EQ(SeasonText({5, 1, 9, 30}), "05-01~09-30");
  EXPECT_EQ(SeasonText({10, 1, 4, 30}), "10-01~04-30");
  // Only the two words are known; a refused text is kept apart from false so that the caller can
  // choose what it means.
  EXPECT_EQ(ParseSkipDaysOff("真"), true);
  EXPECT_EQ(ParseSkipDaysOff("假"), false);
  EXPECT_EQ(ParseSkipDaysOff("1"), std::nullopt);
}

struct ColumnCase {
  TaskDays days;
  const char* text;
};

TEST(TaskDaysTextTest, ListColumn) {
  // Chosen dates take the place of the weekdays, so the mask 0x1F beside two dates does not show.
  // Dates appear without their year, even when they span two years. At most three are listed, and
  // the number after 等 counts all of them: four dates show three and 等4天.
  const ColumnCase cases[] = {
      {kTaskDaysOfOldRows, "每天"},
      {kTaskDaysOfNewTask, "每天，节假日停"},
      {{0x1F, false, std::nullopt}, "一二三四五"},
      {{0x1F, true, Season{5, 1, 9, 30}}, "一二三四五，节假日停，05-01~09-30"},
      {{kAllWeekdays, false, Season{10, 1, 4, 30}}, "每天，10-01~04-30"},
      {{0x60, false, std::nullopt}, "六日"},
      {Chosen({Day(2027, 6, 7)}), "指定：06-07"},
      {Chosen({Day(2027, 6, 7), Day(2027, 6, 8)}, 0x1F), "指定：06-07、06-08"},
      {Chosen({Day(2027, 1, 4), Day(2027, 6, 7), Day(2028, 6, 8)}), "指定：01-04、06-07、06-08"},
      {Chosen({Day(2027, 1, 4), Day(2027, 6, 7), Day(2027, 6, 8), Day(2027, 6, 9)}), "指定：01-04、06-07、06-08等4天"},
  };
  for (const ColumnCase& c : cases) EXPECT_EQ(TaskDaysColumnText(c.days), c.text) << c.text;
}

TEST(TaskDaysFileTest, SavesEachRowUnderItsIndexInTheThreeSections) {
  MemoryFileSystem fs{"/d/QOMdata"};
  const TaskDaysList list{{0x1F, true, Season{5, 1, 9, 30}}, {kAllWeekdays, true, std::nullopt}, {0, false, std::nullopt}};
  ASSERT_TRUE(SaveTaskDays(fs, kPath, list));
  EXPECT_EQ(fs.replacements, 1);
  // Only what differs from kTaskDaysOfOldRows is written. Row 1 rings on every weekday and has no
  // key in the first section, while row 2 rings on none and needs an empty value, since a missing
  // key would read as every day.
  EXPECT_EQ(fs.files.at(kPath),
            "[播放日期]\r\n0=一二三四五\r\n2=\r\n"
            "[节假日不播放]\r\n0=真\r\n1=真\r\n"
            "[有效日期]\r\n0=05-01~09-30\r\n");
  EXPECT_EQ(LoadTaskDays(fs, kPath, 3), list);
  // Saved again unchanged: the file is not replaced.
  ASSERT_TRUE(SaveTaskDays(fs, kPath, list));
  EXPECT_EQ(fs.replacements, 1);
}

// Rows 0 and 2 have chosen dates; deleting row 0 moves row 2's dates up,
// clears the key of the row now without, and sets the row past the end to
// ring as before, in the section of its own.
TEST(TaskDaysFileTest, ChosenDatesAreKeptByRowAndFollowInsertAndDelete) {
  MemoryFileSystem fs{"/d/QOMdata"};
  const TaskDays exam = Chosen({Day(2027, 6, 7), Day(2027, 6, 8)}, 0x1F);
  const TaskDays oneDay = Chosen({Day(2027, 1, 20)});
  const TaskDaysList list{exam, kTaskDaysOfOldRows, oneDay};
  ASSERT_TRUE(SaveTaskDays(fs, kPath, list));
  EXPECT_EQ(fs.files.at(kPath),
            "[播放日期]\r\n0=一二三四五\r\n[指定日期]\r\n0=2027-06-07,2027-06-08\r\n2=2027-01-20\r\n");
  EXPECT_EQ(LoadTaskDays(fs, kPath, 3), list);

  ASSERT_TRUE(SaveTaskDays(fs, kPath, {kTaskDaysOfOldRows, oneDay}));  // row 0 deleted
  // Keys are reset rather than removed: row 0 gets all weekdays and an empty date list, and the
  // old key 2 is emptied. Key 1 is new and goes to the end of its section, which is why it stands
  // after 2.
  EXPECT_EQ(fs.files.at(kPath),
            "[播放日期]\r\n0=一二三四五六日\r\n[指定日期]\r\n0=\r\n2=\r\n1=2027-01-20\r\n");
  // Asks for one row more than was saved, to show that the dates the third row once had do not
  // come back.
  EXPECT_EQ(LoadTaskDays(fs, kPath, 3), (TaskDaysList{kTaskDaysOfOldRows, oneDay, kTaskDaysOfOldRows}));

  ASSERT_TRUE(SaveTaskDays(fs, kPath, {exam, kTaskDaysOfOldRows, oneDay}));  // inserted at the top again
  EXPECT_EQ(LoadTaskDays(fs, kPath, 3), list);
  // Unlike a save, a new file spells out weekdays and box for every row, even where they are the
  // default. Dates are written only for rows that have them, and the season section is absent
  // because no row has a season.
  EXPECT_EQ(NewTaskDaysFile(list),
            "[播放日期]\r\n0=一二三四五\r\n1=一二三四五六日\r\n2=一二三四五六日\r\n"
            "[节假日不播放]\r\n0=假\r\n1=假\r\n2=假\r\n"
            "[指定日期]\r\n0=2027-06-07,2027-06-08\r\n2=2027-01-20\r\n");
  EXPECT_EQ(ReadTaskDays(NewTaskDaysFile(list), 3), list);
}

TEST(TaskDaysFileTest, AnOldTableWithoutTheFileRingsAsBeforeAndMakesNoFile) {
  MemoryFileSystem fs{"/d/QOMdata"};
  const TaskDaysList loaded = LoadTaskDays(fs, kPath, 2);
  EXPECT_EQ(loaded, (TaskDaysList{kTaskDaysOfOldRows, kTaskDaysOfOldRows}));
  // Rows that all have the default leave nothing to write, so no file is created.
  ASSERT_TRUE(SaveTaskDays(fs, kPath, loaded));
  EXPECT_TRUE(fs.files.empty());
}

// The expected days are those of row 0, the only row these cases load.
struct LoadCase {
  const char* what;
  std::string file;
  TaskDays row0;
};

// Found by GoogleTest through the argument's namespace, so it must stay in the namespace of
// LoadCase. A failure then shows the case's name instead of the bytes of its file.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.what; }

class TaskDaysLoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(TaskDaysLoadTest, ReadsTheRow) {
  MemoryFileSystem fs{"/d/QOMdata"};
  fs.files[kPath] = GetParam().file;
  EXPECT_EQ(LoadTaskDays(fs, kPath, 1)[0], GetParam().row0);
  // Nothing read gets lost or rewritten by a save of what was read.
  ASSERT_TRUE(SaveTaskDays(fs, kPath, LoadTaskDays(fs, kPath, 1)));
  // The save compares meanings, not spellings, so an unreadable value stays in the file while the
  // row keeps the days it was read as.
  EXPECT_EQ(fs.files.at(kPath), GetParam().file);
}

// A missing key and an empty one differ for weekdays: without a key the row rings every day, with
// an empty value on none. A value that cannot be read falls back to the default of its own field.
// Blanks around section names, keys and values are ignored. When a name is repeated only the first
// counts, even if that first section is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaskDaysLoadTest,
    testing::Values(
        LoadCase{"no keys of its row", "[其他]\r\n0=一\r\n[播放日期]\r\nx=一\r\n", kTaskDaysOfOldRows},
        LoadCase{"empty value: no day", "[播放日期]\r\n0=\r\n", {0, false, std::nullopt}},
        LoadCase{"a key without '=': no day", "[播放日期]\r\n0\r\n", {0, false, std::nullopt}},
        LoadCase{"garbage days: every day", "[播放日期]\r\n0=周一到周五\r\n", kTaskDaysOfOldRows},
        LoadCase{"garbage box: days off too", "[节假日不播放]\r\n0=是\r\n", kTaskDaysOfOldRows},
        LoadCase{"garbage season: all year", "[有效日期]\r\n0=02-30~03-01\r\n", kTaskDaysOfOldRows},
        LoadCase{"empty season: all year", "[有效日期]\r\n0=\r\n", kTaskDaysOfOldRows},
        LoadCase{"blanks and case", "; x\r\n[ 播放日期 ]\r\n 0 = 六日 \r\n[节假日不播放]\r\n0=真\r\n",
                 {0x60, true, std::nullopt}},
        LoadCase{"only the first section of a name is read", "[播放日期]\r\n[播放日期]\r\n0=一\r\n", kTaskDaysOfOldRows},
        LoadCase{"only the first key of a name is read", "[播放日期]\r\n0=一\r\n0=二\r\n", {0x01, false, std::nullopt}},
        LoadCase{"a season over the new year", "[有效日期]\r\n0=10-01~04-30\r\n",
                 {kAllWeekdays, false, Season{10, 1, 4, 30}}},
        LoadCase{"unterminated", "[节假日不播放]\r\n0=真", {kAllWeekdays, true, std::nullopt}},
        LoadCase{"chosen dates", "[指定日期]\r\n0=2027-06-08, 2027-06-07\r\n[播放日期]\r\n0=一\r\n",
                 Chosen({Day(2027, 6, 7), Day(2027, 6, 8)}, 0x01)},
        LoadCase{"empty chosen dates: none", "[指定日期]\r\n0=\r\n", kTaskDaysOfOldRows},
        LoadCase{"garbage chosen dates: none", "[指定日期]\r\n0=2027-02-30\r\n", kTaskDaysOfOldRows}));

// Saved by an editor as UTF-8 with a mark: the same days as the GBK file.
TEST(TaskDaysFileTest, AFileSavedAsUtf8ReadsAsItsGbkText) {
  MemoryFileSystem fs{"/d/QOMdata"};
  // U+FEFF in a u8 literal becomes the three bytes EF BB BF, the UTF-8 mark.
  const std::u8string utf8 = u8"\uFEFF[播放日期]\r\n0=六日\r\n[节假日不播放]\r\n0=真\r\n";
  fs.files[kPath] = std::string(utf8.begin(), utf8.end());
  EXPECT_EQ(LoadTaskDays(fs, kPath, 1)[0], (TaskDays{0x60, true, std::nullopt}));
}

// Reads the char8_t data through a char pointer, which the language allows for any object, and
// copies it, so the result does not depend on the literal.
std::string Utf8Text(std::u8string_view text) { return std::string(reinterpret_cast<const char*>(text.data()), text.size()); }

// Saved by Notepad as UTF-8 without a mark: read as UTF-8, since only then
// its sections are the file's, and a save writes UTF-8 into it. A GBK file
// whose bytes happen to be valid UTF-8 stays GBK.
TEST(TaskDaysFileTest, AFileSavedAsUtf8WithoutAMarkIsReadAndWrittenAsUtf8) {
  struct Case {
    const char* what;
    std::string file;
    TaskDays row0;
    std::string saved;  // after row 1 gets Saturday only
  };
  // 学校 in GBK is D1 A7 D0 A3, which is also valid UTF-8, so valid bytes alone do not decide the
  // encoding. What decides is whether a known section name appears when the text is read as UTF-8.
  // The third case has none in either reading and stays GBK.
  const Case cases[] = {
      {"UTF-8", Utf8Text(u8"[播放日期]\r\n0=六日\r\n[节假日不播放]\r\n0=真\r\n"), {0x60, true, std::nullopt},
       Utf8Text(u8"[播放日期]\r\n0=六日\r\n1=六\r\n[节假日不播放]\r\n0=真\r\n")},
      {"UTF-8 behind a comment that GBK would read too",
       Utf8Text(u8"; 学校\r\n[有效日期]\r\n0=05-01~09-30\r\n"), {kAllWeekdays, false, Season{5, 1, 9, 30}},
       Utf8Text(u8"; 学校\r\n[有效日期]\r\n0=05-01~09-30\r\n[播放日期]\r\n1=六\r\n")},
      {"GBK valid as UTF-8, no section in either", "; 学校\r\n[学校]\r\n0=学校\r\n", kTaskDaysOfOldRows,
       "; 学校\r\n[学校]\r\n0=学校\r\n[播放日期]\r\n1=六\r\n"},
      {"GBK", "; 学校\r\n[播放日期]\r\n0=六日\r\n", {0x60, false, std::nullopt},
       "; 学校\r\n[播放日期]\r\n0=六日\r\n1=六\r\n"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs{"/d/QOMdata"};
    fs.files[kPath] = c.file;
    TaskDaysList list = LoadTaskDays(fs, kPath, 2);
    EXPECT_EQ(list[0], c.row0) << c.what;
    // Row 1 has no key in any case, so this change makes the save add one; 0x20 is bit 5,
    // Saturday. The new text has to be in the encoding of the file around it.
    list[1] = {0x20, false, std::nullopt};
    ASSERT_TRUE(SaveTaskDays(fs, kPath, list));
    EXPECT_EQ(fs.files.at(kPath), c.saved) << c.what;
    EXPECT_EQ(LoadTaskDays(fs, kPath, 2), list) << c.what;
  }
}

TEST(TaskDaysFileTest, AChangedRowOverwritesItsUnreadableValue) {
  MemoryFileSystem fs{"/d/QOMdata"};
  fs.files[kPath] = "[播放日期]\r\n0=周一\r\n1=x\r\n";
  // Both old values are unreadable and read as every day. Row 0 now differs from that and is
  // overwritten, while row 1 is saved as every day, so its x stays.
  ASSERT_TRUE(SaveTaskDays(fs, kPath, {{0x01, false, std::nullopt}, kTaskDaysOfOldRows}));
  EXPECT_EQ(fs.files.at(kPath), "[播放日期]\r\n0=一\r\n1=x\r\n");
}

TEST(TaskDaysFileTest, RowsPastTheEndAreSetToRingAsBefore) {
  MemoryFileSystem fs{"/d/QOMdata"};
  fs.files[kPath] =
      "[播放日期]\r\n0=一\r\n1=二\r\n2=三\r\n07=四\r\nx=五\r\n[节假日不播放]\r\n2=真\r\n[有效日期]\r\n2=05-01~09-30\r\n";
  // Row 0 was deleted: the rows moved up by one.
  ASSERT_TRUE(SaveTaskDays(fs, kPath, {{0x02, false, std::nullopt}, {0x04, true, Season{5, 1, 9, 30}}}));
  // Rows 0 and 1 take the values of the old rows 1 and 2. Key 2 is now past the end and is reset
  // in all three sections; otherwise a task added there later would take over the old days. 07 and
  // x are not spelled as row numbers and stay.
  EXPECT_EQ(fs.files.at(kPath),
            "[播放日期]\r\n0=二\r\n1=三\r\n2=一二三四五六日\r\n07=四\r\nx=五\r\n"
            "[节假日不播放]\r\n2=假\r\n1=真\r\n[有效日期]\r\n2=\r\n1=05-01~09-30\r\n");
  const TaskDaysList three = LoadTaskDays(fs, kPath, 3);
  EXPECT_EQ(three[2], kTaskDaysOfOldRows);
}

TEST(TaskDaysFileTest, AHugeRowNumberCostsOneKeyNotAllRowsBeforeIt) {
  MemoryFileSystem fs{"/d/QOMdata"};
  fs.files[kPath] = "[播放日期]\r\n999999999=一\r\n";
  ASSERT_TRUE(SaveTaskDays(fs, kPath, {kTaskDaysOfNewTask}));
  // The save visits the keys that exist and does not count up to the largest. Row 0 rings every
  // day, so it gets no weekday key, only the one for its box.
  EXPECT_EQ(fs.files.at(kPath), "[播放日期]\r\n999999999=一二三四五六日\r\n[节假日不播放]\r\n0=真\r\n");
}

// Keys of rows past the end are the row numbers of nine digits at most,
// written as a row's key is; longer or other spellings are no rows, left
// as they are, however the table's own rows are looked up.
TEST(TaskDaysFileTest, KeysThatAreNoRowNumbersPastTheEndStayAsTheyAre) {
  MemoryFileSystem fs{"/d/QOMdata"};
  // The key 0 with blanks around it is still row 0, because keys are trimmed before they are
  // looked up, and gives Wednesday. The others have ten digits, a leading zero or a sign.
  const std::string file = "[播放日期]\r\n1000000000=一\r\n01=二\r\n 0 =三\r\n[有效日期]\r\n+2=05-01~09-30\r\n";
  fs.files[kPath] = file;
  const TaskDaysList one = LoadTaskDays(fs, kPath, 1);
  EXPECT_EQ(one[0], (TaskDays{0x04, false, std::nullopt}));
  ASSERT_TRUE(SaveTaskDays(fs, kPath, one));
  EXPECT_EQ(fs.files.at(kPath), file);
  EXPECT_EQ(fs.replacements, 0);
}

TEST(TaskDaysFileTest, AFailedReplacementIsFalse) {
  MemoryFileSystem fs{"/d/QOMdata"};
  fs.failReplace = true;
  // The row must differ from the default: with kTaskDaysOfOldRows there would be nothing to write,
  // and the failing replacement would not be reached.
  EXPECT_FALSE(SaveTaskDays(fs, kPath, {kTaskDaysOfNewTask}));
}

TEST(TaskDaysSeasonTest, InSeason) {
  // Both ends belong to the season. When the start is later in the year than the end, the season
  // runs over the new year: winter holds 12-31 and 1-1 but not 5-1. Equal ends make a season of
  // one day.
  const Season summer{5, 1, 9, 30}, winter{10, 1, 4, 30}, oneDay{7, 4, 7, 4};
  EXPECT_TRUE(InSeason(summer, 5, 1));
  EXPECT_TRUE(InSeason(summer, 9, 30));
  EXPECT_FALSE(InSeason(summer, 4, 30));
  EXPECT_FALSE(InSeason(summer, 10, 1));
  EXPECT_TRUE(InSeason(winter, 12, 31));
  EXPECT_TRUE(InSeason(winter, 1, 1));
  EXPECT_FALSE(InSeason(winter, 9, 30));
  EXPECT_FALSE(InSeason(winter, 5, 1));
  EXPECT_TRUE(InSeason(oneDay, 7, 4));
  EXPECT_FALSE(InSeason(oneDay, 7, 5));
  EXPECT_TRUE(IsValidSeasonDay(2, 29));
  EXPECT_FALSE(IsValidSeasonDay(2, 30));
  EXPECT_FALSE(IsValidSeasonDay(4, 31));
  EXPECT_FALSE(IsValidSeasonDay(0, 1));
}

}  // namespace
}  // namespace qom
