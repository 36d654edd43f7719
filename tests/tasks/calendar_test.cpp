/*
 * Exercises the school calendar from its bytes to the answer for a single day. CalendarFile reads
 * a text into entries sorted by date, and its changes are checked on the exact bytes they give,
 * because lines that no change touches must come back as they were, in the file's own encoding.
 * Loading and saving run against the in-memory file system. CalendarIndex is built from the
 * entries and says for a day whether it is off and which weekday's timetable it follows;
 * hand-picked days and a plain re-reading of the rules over random calendars check it.
 */
#include "tasks/calendar.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>

#include "common/gbk_literals.h"
#include "support/editor_saved_files.h"
#include "support/memory_file_system.h"

namespace qom {
namespace {

using fakes::MemoryFileSystem;

// The tests put the file straight into the map of the file system, which brings its folder along.
const std::string kPath = "/d/QOMdata/qomcal.ini";

CalendarEntry Entry(CivilDate first, CivilDate last, DayKind kind, int weekday, std::string description) {
  return CalendarEntry{first, last, kind, weekday, std::move(description)};
}

// One calendar text, the entries it must give in sorted order, and how many of its lines must be
// counted as ignored.
struct LineCase {
  const char* what;
  std::string file;
  std::vector<CalendarEntry> entries;
  size_t ignored;
};

// GoogleTest finds this by the type of its argument and prints the name of the case instead of the
// raw bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.what; }

class CalendarLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(CalendarLineTest, ReadsEntriesAndCountsWhatItIgnores) {
  const CalendarFile calendar(GetParam().file);
  EXPECT_EQ(calendar.Entries(), GetParam().entries);
  EXPECT_EQ(calendar.IgnoredLineCount(), GetParam().ignored);
  // Reading alone must not tidy anything: bad lines, odd blanks and a missing last line break all
  // come back unchanged.
  EXPECT_EQ(calendar.Bytes(), GetParam().file);
}

// A Friday; kFeb7 below is a Sunday.
const CivilDate kJan1{2027, 1, 1};
const CivilDate kFeb7{2027, 2, 7};

// A weekday counts only when a blank or the end of the line follows it: 周四 春节调休 gives 3, but 周一调休
// is all description. Where something shaped like a weekday stands there and is none, as 周八, the
// entry is listed and its line counted as well, though only among workdays, hence 5 and not 6. In
// the garbage case the unknown heading and the line under it count too, which leaves only the
// valid heading out of ten lines. Entries that begin on the same day put the shorter first.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalendarLineTest,
    testing::Values(
        LineCase{"the example",
                 "[休息日]\r\n2027-01-01=元旦\r\n2027-01-20~2027-02-25=寒假\r\n[上班日]\r\n2027-02-07=周四 春节调休\r\n",
                 {Entry(kJan1, kJan1, DayKind::DayOff, kOwnWeekday, "元旦"),
                  Entry({2027, 1, 20}, {2027, 2, 25}, DayKind::DayOff, kOwnWeekday, "寒假"),
                  Entry(kFeb7, kFeb7, DayKind::Workday, 3, "春节调休")},
                 0},
        LineCase{"sorted by date, whatever the file order",
                 "[上班日]\n2027-02-07=周日\n[休息日]\n2027-02-07~2027-02-08=\n2027-01-01=a\n",
                 {Entry(kJan1, kJan1, DayKind::DayOff, kOwnWeekday, "a"),
                  Entry(kFeb7, kFeb7, DayKind::Workday, 6, ""),
                  Entry(kFeb7, {2027, 2, 8}, DayKind::DayOff, kOwnWeekday, "")},
                 0},
        LineCase{"blanks, comments and short dates",
                 "; school calendar\r\n\r\n[ 休息日 ]\r\n  2027-1-1 ~ 2027-01-03  =  元旦 \r\n# done\r\n",
                 {Entry(kJan1, {2027, 1, 3}, DayKind::DayOff, kOwnWeekday, "元旦")},
                 0},
        LineCase{"a key without '=' is a day without description", "[休息日]\r\n2027-01-01\r\n",
                 {Entry(kJan1, kJan1, DayKind::DayOff, kOwnWeekday, "")}, 0},
        LineCase{"no weekday first: the day's own, all of it the description",
                 "[上班日]\r\n2027-02-08=周一调休\r\n2027-02-09=春节调休\r\n2027-02-10=周末调休\r\n2027-02-11=\r\n",
                 {Entry({2027, 2, 8}, {2027, 2, 8}, DayKind::Workday, kOwnWeekday, "周一调休"),
                  Entry({2027, 2, 9}, {2027, 2, 9}, DayKind::Workday, kOwnWeekday, "春节调休"),
                  Entry({2027, 2, 10}, {2027, 2, 10}, DayKind::Workday, kOwnWeekday, "周末调休"),
                  Entry({2027, 2, 11}, {2027, 2, 11}, DayKind::Workday, kOwnWeekday, "")},
                 0},
        LineCase{"星期 names the weekday as 周 does",
                 "[上班日]\r\n2027-02-21=星期五 春节调休\r\n2027-02-22=星期一\r\n2027-02-23=星期日\xA1\xA1补课\r\n"
                 "2027-02-24=星期天 补课\r\n",
                 {Entry({2027, 2, 21}, {2027, 2, 21}, DayKind::Workday, 4, "春节调休"),
                  Entry({2027, 2, 22}, {2027, 2, 22}, DayKind::Workday, 0, ""),
                  Entry({2027, 2, 23}, {2027, 2, 23}, DayKind::Workday, 6, "补课"),
                  Entry({2027, 2, 24}, {2027, 2, 24}, DayKind::Workday, 6, "补课")},
                 0},
        LineCase{"a weekday that is none: listed whole and counted, the file as it was",
                 "[上班日]\r\n2027-02-07=周八 调休\r\n2027-02-08=星期八\r\n2027-02-09=周 补课\r\n2027-02-10=星期\r\n"
                 "2027-02-11=周末 补课\r\n[休息日]\r\n2027-02-12=周八 调休\r\n",
                 {Entry(kFeb7, kFeb7, DayKind::Workday, kNoWeekdayNamed, "周八 调休"),
                  Entry({2027, 2, 8}, {2027, 2, 8}, DayKind::Workday, kNoWeekdayNamed, "星期八"),
                  Entry({2027, 2, 9}, {2027, 2, 9}, DayKind::Workday, kNoWeekdayNamed, "周 补课"),
                  Entry({2027, 2, 10}, {2027, 2, 10}, DayKind::Workday, kNoWeekdayNamed, "星期"),
                  Entry({2027, 2, 11}, {2027, 2, 11}, DayKind::Workday, kNoWeekdayNamed, "周末 补课"),
                  Entry({2027, 2, 12}, {2027, 2, 12}, DayKind::DayOff, kOwnWeekday, "周八 调休")},
                 5},
        LineCase{"a full-width blank after the weekday", "[上班日]\r\n2027-02-07=周二\xA1\xA1调休\r\n",
                 {Entry(kFeb7, kFeb7, DayKind::Workday, 1, "调休")}, 0},
        LineCase{"a reversed range is an entry of no day", "[休息日]\r\n2027-02-25~2027-01-20=寒假\r\n",
                 {Entry({2027, 2, 25}, {2027, 1, 20}, DayKind::DayOff, kOwnWeekday, "寒假")}, 0},
        LineCase{"dates that do not exist are ignored",
                 "[休息日]\r\n2027-02-30=x\r\n2027-13-01=x\r\n2027-00-10=x\r\n2027-02-29=x\r\n2028-02-29=leap\r\n"
                 "2027-01-01~2027-02-30=x\r\n",
                 {Entry({2028, 2, 29}, {2028, 2, 29}, DayKind::DayOff, kOwnWeekday, "leap")}, 5},
        LineCase{"garbage is ignored",
                 "2027-01-01=before any section\r\n[休息日]\r\nnonsense\r\n27-01-01=x\r\n2027-01-01x=x\r\n"
                 "2027-01-01~=x\r\n２０２７-01-01=x\r\n[其他]\r\n2027-01-02=x\r\n[休息日\r\n",
                 {}, 9},
        LineCase{"an unterminated last line", "[休息日]\r\n2027-01-01=元旦",
                 {Entry(kJan1, kJan1, DayKind::DayOff, kOwnWeekday, "元旦")}, 0},
        LineCase{"days without bells, single and ranges, in a section of their own",
                 "[休息日]\r\n2027-01-01=元旦\r\n[停铃日]\r\n2027-06-07~2027-06-08=高考\r\n2027-01-20\r\n"
                 "2027-01-21=周一 不是星期\r\n",
                 {Entry(kJan1, kJan1, DayKind::DayOff, kOwnWeekday, "元旦"),
                  Entry({2027, 1, 20}, {2027, 1, 20}, DayKind::NoBells, kOwnWeekday, ""),
                  Entry({2027, 1, 21}, {2027, 1, 21}, DayKind::NoBells, kOwnWeekday, "周一 不是星期"),
                  Entry({2027, 6, 7}, {2027, 6, 8}, DayKind::NoBells, kOwnWeekday, "高考")},
                 0},
        LineCase{"empty", "", {}, 0}));

TEST(CalendarFileTest, AnIgnoredLineIsKeptByteForByteThroughChangesAndASave) {
  const std::string odd = "2027-02-30=\x81\r\n";  // a lead byte takes the CR: one line with the LF
  const std::string file = "[休息日]\r\n" + odd + "garbage \t \x81\r\n[休息日\n2027-01-01=元旦";
  MemoryFileSystem fs;
  // The text mixes CRLF and bare LF and has no break at its end, so a save that normalised
  // anything would show.
  fs.files[kPath] = file;
  std::optional<CalendarFile> calendar = LoadCalendarFile(fs, kPath);
  ASSERT_TRUE(calendar);
  // The three are the date that does not exist, the garbage and the heading without its closing
  // bracket. That broken heading does not end the section, so the line after it is still a day
  // off.
  const size_t ignored = calendar->IgnoredLineCount();
  EXPECT_EQ(ignored, 3u);
  ASSERT_TRUE(calendar->Add(Entry({2027, 5, 1}, {2027, 5, 5}, DayKind::DayOff, kOwnWeekday, "劳动节")));
  ASSERT_TRUE(calendar->Add(Entry({2027, 5, 8}, {2027, 5, 8}, DayKind::Workday, 2, "")));
  // Positions are those of the sorted entries, not of the file or of the order of adding; the two
  // additions lie in May, so 0 is still New Year's Day.
  ASSERT_TRUE(calendar->Delete(0));  // 2027-01-01
  ASSERT_TRUE(SaveCalendarFile(fs, kPath, *calendar));
  // The entry deleted was the unterminated last line. The break it lacked is not left behind as an
  // empty line, and the new section begins right after the holiday. Weekday 2 is written as 周三.
  EXPECT_EQ(fs.files[kPath],
            "[休息日]\r\n" + odd + "garbage \t \x81\r\n[休息日\n2027-05-01~2027-05-05=劳动节\r\n"
            "[上班日]\r\n2027-05-08=周三\r\n");
  // Reading the saved bytes afresh must give what the changed object already held, so that the
  // lines in memory and those on disk cannot drift apart.
  const CalendarFile again(fs.files[kPath]);
  EXPECT_EQ(again.IgnoredLineCount(), ignored);
  EXPECT_EQ(again.Entries(), calendar->Entries());
}


// A u8 literal is made of char8_t since C++20 and does not convert to std::string, so its bytes
// are copied over as they are.
std::string Utf8Text(std::u8string_view text) { return std::string(reinterpret_cast<const char*>(text.data()), text.size()); }

// The same calendar in one encoding, before and after the changes that the test makes to it.
struct EncodedCalendar {
  const char* what;
  std::string before, after;
};

void PrintTo(const EncodedCalendar& c, std::ostream* out) { *out << c.what; }

// Read, changed and saved back: one entry added, one deleted, one replaced.
const char kGbkBefore[] = "; 学校\r\n[休息日]\r\n2027-01-01=元旦\r\n2027-01-20~2027-02-25=寒假\r\n[上班日]\r\n2027-02-07=周四 春节调休\r\n";
// What the three changes leave: 元旦 is gone, 劳动节 stands at the end of the days off, and 周四 春节调休 has
// become a bare 周五. The comment line is untouched.
const char kGbkAfter[] = "; 学校\r\n[休息日]\r\n2027-01-20~2027-02-25=寒假\r\n2027-05-01~2027-05-05=劳动节\r\n[上班日]\r\n2027-02-07=周五\r\n";

class CalendarEncodingTest : public testing::TestWithParam<EncodedCalendar> {};

TEST_P(CalendarEncodingTest, ReadsAsTheGbkFileAndIsWrittenBackInItsOwnEncoding) {
  const EncodedCalendar& c = GetParam();
  MemoryFileSystem fs;
  fs.files[kPath] = c.before;
  std::optional<CalendarFile> calendar = LoadCalendarFile(fs, kPath);
  ASSERT_TRUE(calendar);
  // The GBK text serves as the yardstick: whatever the encoding on disk, the entries in memory
  // must equal those read from it.
  const CalendarFile gbk(kGbkBefore);
  EXPECT_EQ(calendar->Entries(), gbk.Entries());
  EXPECT_EQ(calendar->IgnoredLineCount(), 0u);
  EXPECT_EQ(calendar->Bytes(), c.before) << "nothing changed, nothing rewritten";
  ASSERT_TRUE(calendar->Add(Entry({2027, 5, 1}, {2027, 5, 5}, DayKind::DayOff, kOwnWeekday, "劳动节")));
  ASSERT_TRUE(calendar->Delete(0));
  // The same dates as the entry already there, so this replaces it instead of adding a second one.
  // The new entry has no description, and the old one's is not carried over.
  ASSERT_TRUE(calendar->Add(Entry(kFeb7, kFeb7, DayKind::Workday, 4, "")));
  ASSERT_TRUE(SaveCalendarFile(fs, kPath, *calendar));
  // Compared byte for byte, so the mark, or its absence, and the encoding of the added lines must
  // both be right.
  EXPECT_EQ(fs.files[kPath], c.after);
  // Two different checks: that the expected bytes read back as the GBK result does, and that the
  // object agrees with it without being read again.
  EXPECT_EQ(CalendarFile(c.after).Entries(), CalendarFile(kGbkAfter).Entries());
  EXPECT_EQ(calendar->Entries(), CalendarFile(kGbkAfter).Entries());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CalendarEncodingTest,
    testing::Values(
        EncodedCalendar{"GBK", kGbkBefore, kGbkAfter},
        EncodedCalendar{"UTF-16 with its mark",
                        test::Utf16File(u"; 学校\r\n[休息日]\r\n2027-01-01=元旦\r\n2027-01-20~2027-02-25=寒假\r\n[上班日]\r\n"
                                  u"2027-02-07=周四 春节调休\r\n"),
                        test::Utf16File(u"; 学校\r\n[休息日]\r\n2027-01-20~2027-02-25=寒假\r\n2027-05-01~2027-05-05=劳动节\r\n"
                                  u"[上班日]\r\n2027-02-07=周五\r\n")},
        EncodedCalendar{"UTF-8 with its mark",
                        "\xEF\xBB\xBF" + Utf8Text(u8"; 学校\r\n[休息日]\r\n2027-01-01=元旦\r\n2027-01-20~2027-02-25=寒假\r\n"
                                                  u8"[上班日]\r\n2027-02-07=周四 春节调休\r\n"),
                        "\xEF\xBB\xBF" + Utf8Text(u8"; 学校\r\n[休息日]\r\n2027-01-20~2027-02-25=寒假\r\n"
                                                  u8"2027-05-01~2027-05-05=劳动节\r\n[上班日]\r\n2027-02-07=周五\r\n")},
        EncodedCalendar{"UTF-8 without a mark, told by its sections",
                        Utf8Text(u8"; 学校\r\n[休息日]\r\n2027-01-01=元旦\r\n2027-01-20~2027-02-25=寒假\r\n[上班日]\r\n"
                                 u8"2027-02-07=周四 春节调休\r\n"),
                        Utf8Text(u8"; 学校\r\n[休息日]\r\n2027-01-20~2027-02-25=寒假\r\n2027-05-01~2027-05-05=劳动节\r\n"
                                 u8"[上班日]\r\n2027-02-07=周五\r\n")}));

// Lines an editor gave characters GBK lacks keep them; the first change
// drops only an odd last byte of UTF-16, which is no character.
TEST(CalendarFileTest, UnicodeLinesThatNoChangeTouchesKeepTheirBytes) {
  // The last heading is no known section. It is the one ignored line, while the comment with the
  // same character is not counted.
  const std::u16string lines = u"; 铃 😀\r\n[休息日]\r\n2027-01-01=元旦 😀\r\n2027-01-02=x\r\n[假期😀]\r\n";
  CalendarFile calendar(test::Utf16File(lines) + "\x41");
  ASSERT_EQ(calendar.Entries().size(), 2u);
  // The character outside GBK shows as a single question mark in the entry. Only the entry loses
  // it; the line keeps its bytes, as the checks below show.
  EXPECT_EQ(calendar.Entries()[0].description, "元旦 ?");
  EXPECT_EQ(calendar.IgnoredLineCount(), 1u);
  EXPECT_EQ(calendar.Bytes(), test::Utf16File(lines) + "\x41");
  // Position 1 is 2027-01-02. The line of 元旦 stays in its original bytes although its description
  // in memory has the question mark, so an unchanged line must not be written anew from its entry.
  ASSERT_TRUE(calendar.Delete(1));
  EXPECT_EQ(calendar.Bytes(), test::Utf16File(u"; 铃 😀\r\n[休息日]\r\n2027-01-01=元旦 😀\r\n[假期😀]\r\n"));
  // An unterminated last line gets its break in the file's encoding.
  CalendarFile unterminated("\xEF\xBB\xBF" + Utf8Text(u8"[休息日]\r\n2027-01-01=元旦"));
  // The file has no workday section, so two lines are added after the break: the heading and the
  // entry.
  ASSERT_TRUE(unterminated.Add(Entry(kFeb7, kFeb7, DayKind::Workday, 0, "")));
  EXPECT_EQ(unterminated.Bytes(),
            "\xEF\xBB\xBF" + Utf8Text(u8"[休息日]\r\n2027-01-01=元旦\r\n[上班日]\r\n2027-02-07=周一\r\n"));
}

// A GBK calendar is never read as UTF-8, even where its bytes are valid
// UTF-8: its sections are found as GBK, or in neither reading.
TEST(CalendarFileTest, GbkFilesThatAreValidUtf8StayGbk) {
  const std::string files[] = {
      "; 学校\r\n",                         // "学校" in GBK is valid UTF-8
      "[学校]\r\n2027-01-01=学校\r\n",
      "; 学校\r\n[休息日]\r\n2027-01-01=学校\r\n",  // the GBK header is no UTF-8
  };
  for (const std::string& file : files) {
    CalendarFile calendar(file);
    // In the first two texts no section is known, so the heading has to be added; in the third the
    // entry replaces the one of the same date. All three end with the same heading and line in
    // GBK.
    ASSERT_TRUE(calendar.Add(Entry(kJan1, kJan1, DayKind::DayOff, kOwnWeekday, "元旦")));
    const std::string bytes = calendar.Bytes();
    EXPECT_NE(bytes.find("[休息日]\r\n"), std::string::npos) << file;
    EXPECT_NE(bytes.find("2027-01-01=元旦\r\n"), std::string::npos) << file;
    // Four bytes reach into the GBK characters of each text, so a mark put in front or a
    // conversion to another encoding would change them.
    EXPECT_EQ(bytes.substr(0, 4), file.substr(0, 4)) << file;
  }
}

TEST(CalendarFileTest, AddWritesAtTheEndOfItsSectionAndReplacesTheSameDates) {
  // The blank line between the sections matters: a new day off belongs above it, directly after
  // the last entry of its section.
  CalendarFile calendar("[休息日]\r\n2027-01-01=元旦\r\n\r\n[上班日]\r\n2027-02-07=周四\r\n");
  ASSERT_TRUE(calendar.Add(Entry({2027, 7, 10}, {2027, 8, 31}, DayKind::DayOff, kOwnWeekday, "暑假")));
  EXPECT_EQ(calendar.Bytes(),
            "[休息日]\r\n2027-01-01=元旦\r\n2027-07-10~2027-08-31=暑假\r\n\r\n[上班日]\r\n2027-02-07=周四\r\n");
  // The same dates of the other kind: the old entry goes.
  ASSERT_TRUE(calendar.Add(Entry(kJan1, kJan1, DayKind::Workday, 0, "补课")));
  // The entry leaves the days off and is appended to the workdays, behind 2027-02-07 although its
  // date is earlier. The file keeps the order of adding; only the list of entries is sorted.
  EXPECT_EQ(calendar.Bytes(),
            "[休息日]\r\n2027-07-10~2027-08-31=暑假\r\n\r\n[上班日]\r\n2027-02-07=周四\r\n2027-01-01=周一 补课\r\n");
  EXPECT_EQ(calendar.Entries().size(), 3u);
  // In the list the moved entry comes first, by its date, although its line is the last in the
  // file.
  EXPECT_EQ(calendar.Entries()[0], Entry(kJan1, kJan1, DayKind::Workday, 0, "补课"));
}

// A new kind's section goes after the others when the file has none; an
// entry of the same dates of another kind moves to its section.
TEST(CalendarFileTest, DaysWithoutBellsAreWrittenInTheirOwnSectionAndReadBack) {
  CalendarFile calendar("; 学校\r\n[休息日]\r\n2027-01-01=元旦\r\n\r\n[上班日]\r\n2027-02-07=周四\r\n");
  ASSERT_TRUE(calendar.Add(Entry({2027, 6, 7}, {2027, 6, 8}, DayKind::NoBells, kOwnWeekday, "高考")));
  EXPECT_EQ(calendar.Bytes(), "; 学校\r\n[休息日]\r\n2027-01-01=元旦\r\n\r\n[上班日]\r\n2027-02-07=周四\r\n"
                              "[停铃日]\r\n2027-06-07~2027-06-08=高考\r\n");
  ASSERT_TRUE(calendar.Add(Entry(kJan1, kJan1, DayKind::NoBells, 3, "期末")));  // a weekday is a workday's only
  // The heading of the days off stays although its only entry has moved away, and so does the
  // blank line after it.
  EXPECT_EQ(calendar.Bytes(), "; 学校\r\n[休息日]\r\n\r\n[上班日]\r\n2027-02-07=周四\r\n"
                              "[停铃日]\r\n2027-06-07~2027-06-08=高考\r\n2027-01-01=期末\r\n");
  EXPECT_EQ(CalendarFile(calendar.Bytes()).Entries(), calendar.Entries());
  // The weekday 3 that was passed in is dropped already in memory and not just in the written
  // line, so the object equals what a fresh reading gives.
  EXPECT_EQ(calendar.Entries()[0], Entry(kJan1, kJan1, DayKind::NoBells, kOwnWeekday, "期末"));
  // In date order the entries are 01-01, 02-07 and 06-07, so position 2 is 高考 although its line
  // stands before that of 期末.
  ASSERT_TRUE(calendar.Delete(2));
  EXPECT_EQ(calendar.Bytes(), "; 学校\r\n[休息日]\r\n\r\n[上班日]\r\n2027-02-07=周四\r\n[停铃日]\r\n2027-01-01=期末\r\n");
  // Both new sections at once: the workdays first, as the kinds go.
  CalendarFile empty;
  // The list names the day without bells first, yet its section comes second in the file. The
  // result is the number of entries taken.
  EXPECT_EQ(empty.AddAll({Entry(kJan1, kJan1, DayKind::NoBells, kOwnWeekday, "a"),
                          Entry(kFeb7, kFeb7, DayKind::Workday, 0, "")}),
            2u);
  EXPECT_EQ(empty.Bytes(), "[上班日]\r\n2027-02-07=周一\r\n[停铃日]\r\n2027-01-01=a\r\n");
}

TEST(CalendarFileTest, AnUnterminatedLastLineGetsALineBreakEvenWhenItEndsInALeadByteAndCR) {
  // The lead byte takes the CR: the line has no break of its own.
  CalendarFile calendar("[休息日]\r\nx\xDA\r");
  ASSERT_TRUE(calendar.Add(Entry(kJan1, kJan1, DayKind::DayOff, kOwnWeekday, "元旦")));
  // The CR after the lead byte is the second half of a character, so a full CRLF is added behind
  // it. With only an LF added, the new entry would be joined to the broken line at the next
  // reading.
  EXPECT_EQ(calendar.Bytes(), "[休息日]\r\nx\xDA\r\r\n2027-01-01=元旦\r\n");
  EXPECT_EQ(calendar.Entries().size(), 1u);
  EXPECT_EQ(calendar.IgnoredLineCount(), 1u);
}

TEST(CalendarFileTest, AddCleansTheDescriptionSoTheLineReadsBack) {
  CalendarFile calendar;
  // A line break in a description would split the entry in two, and a lead byte at the end would
  // swallow the CR of the line's own break. So CR, LF and tab each become a blank, which makes two
  // between a and b, the half character goes, and blanks at both ends are cut.
  ASSERT_TRUE(calendar.Add(Entry(kJan1, kJan1, DayKind::DayOff, kOwnWeekday, "  a\r\nb\tc \x81")));
  EXPECT_EQ(calendar.Bytes(), "[休息日]\r\n2027-01-01=a  b c\r\n");
  // With the day's own weekday nothing is written before the description, and 调休 must not be taken
  // for a weekday when it is read back.
  ASSERT_TRUE(calendar.Add(Entry(kFeb7, kFeb7, DayKind::Workday, kOwnWeekday, "调休")));
  EXPECT_EQ(calendar.Entries().back(), Entry(kFeb7, kFeb7, DayKind::Workday, kOwnWeekday, "调休"));
}

TEST(CalendarFileTest, AddRefusesDatesThatDoNotExistAndWeekdaysThatAreNone) {
  CalendarFile calendar("[休息日]\r\n");
  // 2027 is no leap year. Either end of the range is enough to refuse the entry, as the next line
  // shows with 04-31.
  EXPECT_FALSE(calendar.Add(Entry({2027, 2, 29}, {2027, 2, 29}, DayKind::DayOff, kOwnWeekday, "")));
  EXPECT_FALSE(calendar.Add(Entry(kJan1, {2027, 4, 31}, DayKind::DayOff, kOwnWeekday, "")));
  // The weekdays run from 0 to 6, so 7 is just past the end.
  EXPECT_FALSE(calendar.Add(Entry(kFeb7, kFeb7, DayKind::Workday, 7, "")));
  EXPECT_FALSE(calendar.Add(Entry(kFeb7, kFeb7, DayKind::Workday, -2, "")));
  // A refused entry leaves no trace, not even the heading of the workday section that it would
  // have needed.
  EXPECT_EQ(calendar.Bytes(), "[休息日]\r\n");
  // The calendar is empty, so even position 0 is out of range; the call answers false.
  EXPECT_FALSE(calendar.Delete(0));
}

TEST(CalendarFileTest, ImportMergesAndAnImportedEntryReplacesTheSameDates) {
  CalendarFile school("[休息日]\r\n2027-01-01=元旦\r\n2027-01-20~2027-02-25=寒假\r\n; ours\r\n");
  const CalendarFile district(
      "[休息日]\r\n2027-01-20~2027-02-25=寒假（全区）\r\n2027-01-20=不同的日期\r\nbad\r\n"
      "[上班日]\r\n2027-01-01=周五\r\n2027-02-07=周四\r\n2027-02-07=周三 后者为准\r\n");
  // Five lines of the district's file are valid, but two of them name 2027-02-07, and the later
  // one wins: four entries are taken. The bad line is not one of them.
  EXPECT_EQ(school.Import(district), 4u);
  // Only equal dates at both ends count as the same: 2027-01-20 alone stands beside the range that
  // begins on that day. 元旦 gives way to the workday of its date, the comment of the school's file
  // stays, and the imported entries are written in date order.
  EXPECT_EQ(school.Bytes(),
            "[休息日]\r\n; ours\r\n2027-01-20=不同的日期\r\n2027-01-20~2027-02-25=寒假（全区）\r\n"
            "[上班日]\r\n2027-01-01=周五\r\n2027-02-07=周三 后者为准\r\n");
  // Import takes over entries and not lines, so the district's unreadable line is left behind.
  EXPECT_EQ(school.IgnoredLineCount(), 0u);
}

TEST(CalendarFileTest, MissingFileLoadsAsNothingAndAFailedSaveIsFalse) {
  MemoryFileSystem fs;
  // A missing file gives an empty optional and not an empty calendar, so a caller can tell the two
  // apart.
  EXPECT_FALSE(LoadCalendarFile(fs, kPath));
  // Saving goes through the call that this switch fails, and its failure comes back as false with
  // nothing left on the disk.
  fs.failReplace = true;
  EXPECT_FALSE(SaveCalendarFile(fs, kPath, CalendarFile("[休息日]\r\n")));
  EXPECT_TRUE(fs.files.empty());
}

TEST(CalendarKeyTest, KeysAndWeekdayNames) {
  EXPECT_EQ(CalendarKeyText(kJan1, kJan1), "2027-01-01");
  // The year is filled up to four digits, which the reader asks for: a two-digit year is refused
  // in the cases above.
  EXPECT_EQ(CalendarKeyText({999, 1, 2}, {2027, 12, 31}), "0999-01-02~2027-12-31");
  EXPECT_EQ(WeekdayName(0), "周一");
  EXPECT_EQ(WeekdayName(6), "周日");
  // A number outside the week gives an empty name instead of reading past the table.
  EXPECT_EQ(WeekdayName(7), "");
  EXPECT_EQ(ParseCalendarKey("2027-12-31~2028-01-02"), (std::pair<CivilDate, CivilDate>{{2027, 12, 31}, {2028, 1, 2}}));
  EXPECT_FALSE(ParseCalendarKey("2027-12-31~"));
  // A month or day may have one digit or two, as the short dates above show, but not three, even
  // when the number itself would fit; the year must not have five.
  EXPECT_FALSE(ParseCalendarKey("2027-012-31"));
  EXPECT_FALSE(ParseCalendarKey("20270-12-31"));
}

// The facts are, in order, whether the day is off, whose weekday it follows, and whether it is off
// for the bells only, which is false when left out.
struct LookupCase {
  CivilDate date;
  DayFacts facts;
};

TEST(CalendarIndexTest, AnswersForEachDay) {
  // 2027-02-07 Sunday, 2027-02-13 Saturday, 2027-02-20 Saturday.
  const CalendarFile calendar(
      "[休息日]\r\n2027-02-10~2027-02-17=春节\r\n2027-02-14~2027-02-15=重叠\r\n2027-03-05~2027-03-01=反\r\n"
      "[上班日]\r\n2027-02-01~2027-02-28=周一 整月\r\n2027-02-13=周五\r\n2027-02-14=\r\n");
  const CalendarIndex index(calendar.Entries());
  // Several entries cover most of these days. On 02-13 there are three: the holiday, the
  // month-long workday and the single workday. A workday beats the days off, and the shortest
  // workday beats the others, so the day follows Friday, 4. On 02-14 the single workday names no
  // weekday, which means Sunday's own 6 and not the 0 of the longer range.
  const LookupCase cases[] = {
      {{2027, 1, 31}, {false, 6}},  // before everything: its own weekday
      {{2027, 2, 1}, {false, 0}},   // the month-long workday range
      {{2027, 2, 7}, {false, 0}},
      {{2027, 2, 10}, {false, 0}},  // a workday range wins over days off
      {{2027, 2, 13}, {false, 4}},  // the shorter workday wins
      {{2027, 2, 14}, {false, 6}},  // a workday of its own weekday
      {{2027, 2, 28}, {false, 0}},
      {{2027, 3, 1}, {false, 0}},   // reversed range: no day
      {{2027, 3, 3}, {false, 2}},
  };
  for (const LookupCase& c : cases) {
    EXPECT_EQ(index.Lookup(c.date), c.facts) << c.date.month << "-" << c.date.day;
  }
  // Entries made in code with dates that do not exist cover no day.
  const CalendarIndex made({Entry({2027, 2, 30}, {2027, 3, 2}, DayKind::DayOff, kOwnWeekday, ""),
                            Entry({2027, 3, 1}, {2027, 3, 1}, DayKind::Workday, 9, "")});
  EXPECT_EQ(made.Lookup(CivilDate{2027, 3, 1}), (DayFacts{false, 0}));  // a weekday that is none: its own
  // The day lies inside the range that begins on 02-30. One end that does not exist makes the
  // whole entry void, so the day is a plain Tuesday.
  EXPECT_EQ(made.Lookup(CivilDate{2027, 3, 2}), (DayFacts{false, 1}));
  const CalendarIndex offOnly(CalendarFile("[休息日]\r\n2027-02-10~2027-02-17=a\r\n2027-02-14~2027-02-20=b\r\n").Entries());
  // The ranges 02-10 to 02-17 and 02-14 to 02-20 give the same answer and join into one stretch,
  // 02-10 to 02-20. The checks below try its last day and the days just outside it.
  EXPECT_EQ(offOnly.PieceCount(), 1u);  // overlapping days off are one piece
  EXPECT_TRUE(offOnly.IsDayOff({2027, 2, 20}));
  EXPECT_FALSE(offOnly.IsDayOff({2027, 2, 21}));
  EXPECT_FALSE(offOnly.IsDayOff({2027, 2, 9}));
}

// A 停铃日 is a day off for the bells whatever else the day is, and a
// working day for the rest unless it is a day off too.
TEST(CalendarIndexTest, ADayWithoutBellsIsADayOffForTheBellsOnly) {
  // 2027-06-07 Monday, 2027-06-12 Saturday, 2027-06-13 Sunday.
  const CalendarIndex index(CalendarFile("[休息日]\r\n2027-06-10~2027-06-11=端午\r\n[上班日]\r\n2027-06-12=周四\r\n"
                                         "[停铃日]\r\n2027-06-07~2027-06-08=高考\r\n2027-06-11~2027-06-13=考试\r\n")
                                .Entries());
  // In the rows with a third true the day is off for the bells, but the weekday stays that of the
  // timetable: Saturday 06-12 is worked as a Thursday and keeps its 3. On 06-11 the real day off
  // wins, so the mark for the bells alone is not set.
  const LookupCase cases[] = {
      {{2027, 6, 6}, {false, 6, false}},
      {{2027, 6, 7}, {true, 0, true}},
      {{2027, 6, 8}, {true, 1, true}},
      {{2027, 6, 9}, {false, 2, false}},
      {{2027, 6, 10}, {true, 3, false}},  // a day off
      {{2027, 6, 11}, {true, 4, false}},  // a day off and a 停铃日: a day off
      {{2027, 6, 12}, {true, 3, true}},   // a workday's timetable without bells
      {{2027, 6, 13}, {true, 6, true}},
      {{2027, 6, 14}, {false, 0, false}},
  };
  for (const LookupCase& c : cases) {
    EXPECT_EQ(index.Lookup(c.date), c.facts) << c.date.month << "-" << c.date.day;
  }
  // The first of these is true although dayOff is set for that day, so code that does not deal
  // with bells must ask IsWorkingDay and not read dayOff.
  EXPECT_TRUE(index.Lookup(CivilDate{2027, 6, 7}).IsWorkingDay());
  EXPECT_FALSE(index.Lookup(CivilDate{2027, 6, 11}).IsWorkingDay());
  EXPECT_TRUE(index.Lookup(CivilDate{2027, 6, 9}).IsWorkingDay());
}

// A workday whose value names no weekday plays no part: the day is what the
// other entries make it.
TEST(CalendarIndexTest, AWorkdayThatNamesNoWeekdayIsIgnored) {
  // 2027-02-13 is a Saturday, inside the days off.
  const CalendarFile calendar("[休息日]\r\n2027-02-10~2027-02-17=春节\r\n[上班日]\r\n2027-02-13=周八\r\n2027-02-20=星期八\r\n");
  const CalendarIndex index(calendar.Entries());
  // The Saturday inside the holiday stays a day off. Had the workday counted with its own weekday
  // instead, it would have beaten the holiday and the day would be worked.
  EXPECT_EQ(index.Lookup(CivilDate{2027, 2, 13}), (DayFacts{true, 5}));
  // No other entry covers this day, so it is an ordinary Saturday, 5.
  EXPECT_EQ(index.Lookup(CivilDate{2027, 2, 20}), (DayFacts{false, 5}));
  // Both lines are counted for the user to find, although they are also listed as entries.
  EXPECT_EQ(calendar.IgnoredLineCount(), 2u);
}

TEST(CalendarDefaultsTest, AWeekendWorkdayFollowsMondayAndAWeekdayItself) {
  // A range of days and the weekday that a workday entry over it should start out with.
  struct Case {
    CivilDate first, last;
    int weekday;
  };
  // 2027-02-20 is a Saturday.
  const Case cases[] = {
      {{2027, 2, 20}, {2027, 2, 20}, 0},             // Saturday
      {{2027, 2, 21}, {2027, 2, 21}, 0},             // Sunday
      {{2027, 2, 20}, {2027, 2, 21}, 0},             // the whole weekend
      {{2027, 2, 19}, {2027, 2, 19}, kOwnWeekday},   // Friday
      {{2027, 2, 22}, {2027, 2, 22}, kOwnWeekday},   // Monday
      {{2027, 2, 21}, {2027, 2, 22}, kOwnWeekday},   // Sunday and Monday: each its own
      {{2027, 2, 20}, {2027, 3, 31}, kOwnWeekday},   // weeks
      {{2027, 2, 21}, {2027, 2, 20}, kOwnWeekday},   // reversed: no day
      {{2027, 2, 30}, {2027, 2, 30}, kOwnWeekday},   // no date
  };
  // Monday, 0, is the answer only when the range has days and all of them fall on a weekend. 02-20
  // to 02-21 qualifies; 02-21 to 02-22 reaches a Monday, so each day keeps its own.
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultWorkdayWeekday(c.first, c.last), c.weekday) << c.first.month << "-" << c.first.day << "~" << c.last.day;
  }
}

// The index against the plain reading of the rules, over random calendars.
DayFacts Naive(const std::vector<CalendarEntry>& entries, int32_t day) {
  // Starts from a day that no entry touches: not off, and following its own weekday.
  DayFacts facts{false, WeekdayOf(day)};
  const CalendarEntry* workday = nullptr;
  bool off = false, noBells = false;
  for (const CalendarEntry& e : entries) {
    const int32_t first = DayNumber(e.first), last = DayNumber(e.last);
    // Both ends belong to the range. With a reversed one every day is either before first or after
    // last, so it covers nothing without a test of its own.
    if (day < first || day > last) continue;
    if (e.kind == DayKind::DayOff) {
      off = true;
    } else if (e.kind == DayKind::NoBells) {
      noBells = true;
    } else if (!workday || last - first < DayNumber(workday->last) - DayNumber(workday->first)) {
      // The comparison above is strict, so of two workdays of equal length the one that comes
      // first in the list is kept. CalendarIndex has to settle such ties the same way, because the
      // random calendars contain them.
      workday = &e;
    }
  }
  // With a workday on the day, off is not even looked at: that is how a workday beats a day off of
  // any length.
  if (workday) {
    if (workday->weekday != kOwnWeekday) facts.weekday = workday->weekday;
  } else {
    facts.dayOff = off;
  }
  // Comes last because it needs the final dayOff: a real day off is left alone, and any other day,
  // a workday included, is off for the bells only.
  if (noBells && !facts.dayOff) facts.dayOff = facts.bellsOffOnly = true;
  return facts;
}

TEST(CalendarIndexTest, AgreesWithThePlainRuleOverRandomCalendars) {
  // A fixed seed, and the generator's sequence is laid down by the standard, so a failing round
  // fails again at the next run.
  std::mt19937 random(12);
  const int32_t base = DayNumber({2027, 1, 1});
  for (int round = 0; round < 200; ++round) {
    std::vector<CalendarEntry> entries;
    // From 0 to 11 entries, so the empty calendar is among the rounds.
    const int count = static_cast<int>(random() % 12);
    for (int e = 0; e < count; ++e) {
      const int32_t first = base + static_cast<int32_t>(random() % 60);
      // The last day lies from 2 before the first to 12 after it, so 2 in 15 ranges are reversed.
      // Within 60 days such short ranges overlap often, which is where the rules compete.
      const int32_t last = first + static_cast<int32_t>(random() % 15) - 2;  // some reversed
      // Of six values two give workdays, one a day without bells and three a day off.
      const uint32_t pick = random() % 6;
      const DayKind kind = pick < 2 ? DayKind::Workday : pick == 2 ? DayKind::NoBells : DayKind::DayOff;
      // From -1 to 6. Days off and days without bells get a weekday as well, which must not show
      // in the answer.
      const int weekday = static_cast<int>(random() % 8) - 1;
      entries.push_back(Entry(DateOfDayNumber(first), DateOfDayNumber(last), kind, weekday, ""));
    }
    const CalendarIndex index(entries);
    // Entries reach at most to day 59 + 12 = 71 after base, so the loop also looks at days before
    // the first and after the last of them.
    for (int32_t day = base - 3; day < base + 80; ++day) {
      // Stops at the first difference. The day is printed as its distance from base, the same
      // count in which the entries were drawn.
      ASSERT_EQ(index.Lookup(day), Naive(entries, day)) << "round " << round << " day " << day - base;
    }
  }
}

}  // namespace
}  // namespace qom
