// What "导入日历" reads: which form a file is, in each encoding the program
// knows, which descriptions mark a working day, and which weekday's
// timetable a swapped workday follows.
#include "tasks/calendar_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "common/ini_text.h"

namespace qom {
namespace {

CalendarEntry Off(CivilDate first, CivilDate last, std::string description) {
  return {first, last, DayKind::DayOff, kOwnWeekday, std::move(description)};
}
// A single day fills both ends of the range. Weekdays count from 0 for Monday to 6 for Sunday.
CalendarEntry Work(CivilDate day, int weekday, std::string description) {
  return {day, day, DayKind::Workday, weekday, std::move(description)};
}

// The character 班 alone is not enough: 班会课放假 contains it and stays a day off, and so does 春节调休,
// which speaks of a swap without saying that the day is worked. The last row ends in half a
// character, which must not make the search read past the end.
TEST(CalendarImport, TellsAWorkingDayFromItsDescription) {
  const struct {
    const char* description;
    bool workday;
  } cases[] = {
      {"班", true},          {"补班", true},         {"上班", true},         {"调休上班", true},
      {"春节 班", true},     {"春节（班）", true},   {"春节(班)", true},     {"国庆节补班", true},
      {"春节 班 ", true},    {"春节【班】", true},   {"上班日", true},       {"春节", false},
      {"春节 休", false},    {"春节调休", false},    {"班会课放假", false},  {"", false},
      {"休息日", false},     {"\xb0", false},  // a lead byte alone
  };
  for (const auto& c : cases) EXPECT_EQ(MarksWorkday(c.description), c.workday) << c.description;
}

// Each encoding of the same text: GBK, UTF-8 with and without a mark, UTF-16 LE with and without one.
std::vector<std::pair<const char*, std::string>> Encodings(const std::string& gbk) {
  // The text comes in as GBK, the form in which the program holds its strings, and is re-encoded
  // from there. The marks are put in front by hand below, so that each encoding can be tried with
  // and without one.
  const std::string utf8 = EncodeIniText(IniEncoding::Utf8, gbk);
  const std::string utf16 = EncodeIniText(IniEncoding::Utf16Le, gbk);
  return {{"GBK", gbk},
          {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8},
          {"UTF-8", utf8},
          {"UTF-16 with a mark", "\xFF\xFE" + utf16},
          {"UTF-16", utf16}};
}

TEST(CalendarImport, ReadsLinesAndTheCalendarFileInEveryEncoding) {
  // One expected result serves all the files below, so the form and the encoding of a file must
  // not show in its entries. The 3 is 周四, which is taken off the description.
  const std::vector<CalendarEntry> expected = {Off({2027, 1, 1}, {2027, 1, 3}, "元旦"),
                                               Work({2027, 2, 20}, 3, "春节调休")};
  // The same two entries as plain lines, as CSV under a heading row, and in the calendar file's
  // own sections. The heading row must be neither refused nor counted as ignored.
  const struct {
    ImportForm form;
    std::string text;
  } files[] = {
      {ImportForm::Lines, "2027-01-01~2027-01-03 元旦\r\n2027-02-20 上班日 周四 春节调休\r\n"},
      {ImportForm::Lines, "日期,说明\r\n2027-01-01~2027-01-03,元旦\r\n2027-02-20,上班日 周四 春节调休\r\n"},
      {ImportForm::CalendarFile, "[休息日]\r\n2027-01-01~2027-01-03=元旦\r\n[上班日]\r\n2027-02-20=周四 春节调休\r\n"},
  };
  for (const auto& file : files) {
    // Three texts in five encodings make fifteen reads. Those without a mark have to be recognised
    // from their bytes alone.
    for (const auto& [name, bytes] : Encodings(file.text)) {
      const ImportedCalendar imported = ReadImportedCalendar(bytes, {});
      EXPECT_EQ(imported.form, file.form) << name << ": " << file.text;
      EXPECT_EQ(imported.entries, expected) << name << ": " << file.text;
      EXPECT_TRUE(imported.refused.empty()) << name;
      EXPECT_EQ(imported.ignoredLines, 0u) << name;
    }
  }
}

TEST(CalendarImport, TheCalendarFileCountsTheLinesItCannotRead) {
  // In this form a line that cannot be read only raises ignoredLines. Plain lines are reported one
  // by one in refused instead, with their number and the problem.
  const ImportedCalendar imported = ReadImportedCalendar("[休息日]\r\n2027-01-01=元旦\r\n这一行读不懂\r\n", {});
  EXPECT_EQ(imported.form, ImportForm::CalendarFile);
  EXPECT_EQ(imported.entries, (std::vector<CalendarEntry>{Off({2027, 1, 1}, {2027, 1, 1}, "元旦")}));
  EXPECT_EQ(imported.ignoredLines, 1u);
}

TEST(CalendarImport, OnlyTheCalendarFilesSectionsMakeAFileTheCalendarFile) {
  const ImportedCalendar lines = ReadImportedCalendar("[校历 2027]\r\n2027-09-10 教师节\r\n", {});
  EXPECT_EQ(lines.form, ImportForm::Lines);
  EXPECT_EQ(lines.entries, (std::vector<CalendarEntry>{Off({2027, 9, 10}, {2027, 9, 10}, "教师节")}));
  ASSERT_EQ(lines.refused.size(), 1u);
  EXPECT_EQ(lines.refused[0].line, 1u);
  // Any one of the three headings decides the form, also with blanks around it, as the second one
  // shows.
  for (const char* header : {"[休息日]", " [上班日] ", "[停铃日]"}) {
    EXPECT_EQ(ReadImportedCalendar(std::string(header) + "\r\n2027-06-07=中考\r\n", {}).form, ImportForm::CalendarFile)
        << header;
  }
}

TEST(CalendarImport, AnICalendarIsReadAsOne) {
  // An event with a start and no end covers that one day, and its summary becomes the description.
  const ImportedCalendar imported = ReadImportedCalendar(
      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20270101\r\nSUMMARY:A\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n", {});
  EXPECT_EQ(imported.form, ImportForm::ICalendar);
  EXPECT_EQ(imported.entries, (std::vector<CalendarEntry>{Off({2027, 1, 1}, {2027, 1, 1}, "A")}));
}

// The literal is split after the mark because an a directly behind \xBF would be read as a further
// digit of the escape.
TEST(CalendarImport, DecodedLinesMarkTheCharactersGbkLacks) {
  // U+00E9 has a GBK form, U+0100 none.
  const DecodedLines lines = DecodeTextLines("\xEF\xBB\xBF" "a\xc3\xa9\r\nb\xc4\x80\nc");
  // The two-byte UTF-8 form of U+00E9 becomes GBK's A8 A6, while U+0100 becomes a question mark.
  // The flag in lost tells such a mark from one that was typed. Both kinds of line break end a
  // line, and the last line needs none.
  EXPECT_EQ(lines.lines, (std::vector<std::string>{"a\xa8\xa6", "b?", "c"}));
  EXPECT_EQ(lines.lost, (std::vector<bool>{false, true, false}));
}

TEST(CalendarImport, WorkdaysPayForTheLastWeekdaysOfTheirHolidayInDateOrder) {
  // 2026's Spring Festival: Sunday 02-15 to Monday 02-23, worked on
  // Saturdays 02-14 and 02-28, which the official data pairs with Friday
  // 02-20 and Monday 02-23.
  std::vector<CalendarEntry> entries = {Work({2026, 2, 14}, kOwnWeekday, "春节 班"),
                                        Off({2026, 2, 15}, {2026, 2, 23}, "春节 休"),
                                        Work({2026, 2, 28}, kOwnWeekday, "春节 班"),
                                        // A holiday of a weekend only has no weekday to give.
                                        Work({2026, 6, 17}, kOwnWeekday, "端午 班"),
                                        Off({2026, 6, 20}, {2026, 6, 21}, "端午 休"),
                                        // Far from every holiday: a Saturday takes Monday's
                                        // timetable, a Wednesday its own.
                                        Work({2026, 11, 7}, kOwnWeekday, "补班"),
                                        Work({2026, 11, 11}, kOwnWeekday, "补班")};
  // The positions of the workdays whose weekday is still to be found; the two holidays at 1 and 4
  // are not among them.
  const size_t pending[] = {0, 2, 3, 5, 6};
  AssignWorkdayWeekdays(entries, pending, {});
  // Two workdays belong to the holiday, so its last two weekdays are given out, the earlier to the
  // earlier workday: Friday 02-20 gives 4 to 02-14, and Monday 02-23 gives 0 to 02-28. The weekend
  // of 02-21 and 02-22 is passed over.
  EXPECT_EQ(entries[0].weekday, 4);
  EXPECT_EQ(entries[2].weekday, 0);
  EXPECT_EQ(entries[3].weekday, kOwnWeekday);
  EXPECT_EQ(entries[5].weekday, 0);
  EXPECT_EQ(entries[6].weekday, kOwnWeekday);

  // A known date wins; an entry not pending is left alone.
  std::vector<CalendarEntry> more = {Work({2026, 2, 14}, kOwnWeekday, "班"), Work({2026, 2, 28}, 6, "班"),
                                     Off({2026, 2, 15}, {2026, 2, 23}, "")};
  // The known entry says Wednesday for 02-14, which beats whatever the holiday rule would work
  // out. Only position 0 is pending, so the 6 of the second workday must survive although it lies
  // beside the same holiday.
  const CalendarEntry known[] = {Work({2026, 2, 14}, 2, "")};
  const size_t first[] = {0};
  AssignWorkdayWeekdays(more, first, known);
  EXPECT_EQ(more[0].weekday, 2);
  EXPECT_EQ(more[1].weekday, 6);
}

TEST(CalendarImport, ShortensALongRefusedTextAtAWholeCharacter) {
  const std::string text(30, 'a');
  EXPECT_EQ(ShortenedText(text), text);
  // The first 班 takes bytes 40 and 41, so a cut after 40 bytes would leave half of it. The cut
  // falls back to 39, and the dots come on top of that.
  const std::string longText = std::string(39, 'a') + "班班";
  EXPECT_EQ(ShortenedText(longText), std::string(39, 'a') + "...");
}

}  // namespace
}  // namespace qom
