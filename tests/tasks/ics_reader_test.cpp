// The iCalendar reader: a public holiday subscription as it comes, and each
// way an event is written or gone wrong, one case per row.
#include "tasks/ics_reader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "tasks/official_calendar.h"
#include "tasks/official_holidays.h"

namespace qom {
namespace {

// UTF-8 text for the files; the expected texts are ordinary (GBK) literals.
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Finds fixtures beside this source file through __FILE__. Without a slash in that path, npos + 1
// is 0, so the folder becomes empty and the path relative. Binary mode keeps CRLF and the UTF-8
// bytes as they are. A file that cannot be opened gives an empty string, which the caller has to
// check.
std::string FixtureText(const std::string& name) {
  std::string folder = __FILE__;
  folder.erase(folder.find_last_of('/') + 1);
  std::ifstream in(folder + "fixtures/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Both dates are inclusive, unlike DTEND of an all-day event, which names the day after the last
// one.
CalendarEntry Off(CivilDate first, CivilDate last, std::string description) {
  return {first, last, DayKind::DayOff, kOwnWeekday, std::move(description)};
}
// The weekday whose timetable the day follows counts from Monday as 0, so Friday is 4.
CalendarEntry Work(CivilDate day, int weekday, std::string description) {
  return {day, day, DayKind::Workday, weekday, std::move(description)};
}

// One VEVENT around the given lines, in a calendar.
std::string Calendar(const std::string& eventLines) {
  // Each line passed in must bring its own line break, since END:VEVENT is appended directly after
  // it. The result is a complete calendar, so joining two results gives a file with two VCALENDAR
  // blocks.
  return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//test//ZH\r\nBEGIN:VEVENT\r\nUID:1@test\r\n"
         "DTSTAMP:20261201T000000Z\r\n" +
         eventLines + "END:VEVENT\r\nEND:VCALENDAR\r\n";
}

TEST(ICalendarReader, ASubscriptionOfTheOfficialArrangementImportsCleanly) {
  const std::string file = FixtureText("china_holidays_2027.ics");
  // Stops here if the fixture was not found, before an empty text causes misleading failures
  // further down.
  ASSERT_FALSE(file.empty());
  ASSERT_TRUE(LooksLikeICalendar(file));
  // The empty list of official entries forces the reader to work out the weekdays from the file's
  // own holidays.
  const ImportedCalendar imported = ReadICalendar(file, {});
  EXPECT_EQ(imported.form, ImportForm::ICalendar);
  EXPECT_TRUE(imported.refused.empty());
  EXPECT_EQ(imported.lostCharacters, 0u);
  // Each swapped workday follows a day in lieu of its own holiday: the last
  // weekdays of the holiday's days off, paired in date order.
  EXPECT_EQ(imported.entries, (std::vector<CalendarEntry>{
                                  Off({2027, 1, 1}, {2027, 1, 3}, "元旦 休"),
                                  Work({2027, 1, 31}, 3, "春节 班"),
                                  Off({2027, 2, 5}, {2027, 2, 12}, "春节 休"),
                                  Work({2027, 2, 20}, 4, "春节 班"),
                                  Off({2027, 4, 3}, {2027, 4, 5}, "清明节 休"),
                                  Work({2027, 4, 25}, 1, "劳动节 班"),
                                  Off({2027, 5, 1}, {2027, 5, 5}, "劳动节 休"),
                                  Work({2027, 5, 8}, 2, "劳动节 班"),
                                  Off({2027, 6, 9}, {2027, 6, 9}, "端午节 休"),
                                  Off({2027, 9, 15}, {2027, 9, 15}, "中秋节 休"),
                                  Work({2027, 9, 26}, 2, "国庆节 班"),
                                  Off({2027, 10, 1}, {2027, 10, 7}, "国庆节 休"),
                                  Work({2027, 10, 9}, 3, "国庆节 班"),
                              }));
}

TEST(ICalendarReader, AWorkdayOfADateTheOfficialDataKnowsFollowsItsWeekday) {
  // 2026-09-20 pays for Tuesday 10-06 in the carried data; the nearer
  // Mid-Autumn days would have made it a Friday.
  const std::string file = Calendar(U8(u8"DTSTART;VALUE=DATE:20260920\r\nSUMMARY:调休上班\r\n")) +
                           Calendar(U8(u8"DTSTART;VALUE=DATE:20260925\r\nDTEND;VALUE=DATE:20260928\r\nSUMMARY:中秋节\r\n"));
  // Official entries take precedence over pairing: the same file gives Tuesday (1) with them and
  // Friday (4) without. The only weekday in the Mid-Autumn range 09-25 to 09-27 is that Friday,
  // and it is found although it stands in a second VCALENDAR block.
  const std::vector<CalendarEntry> official = OfficialCalendarEntries(OfficialDays(), OfficialHolidayNames(), 0);
  EXPECT_EQ(ReadICalendar(file, official).entries[0], Work({2026, 9, 20}, 1, "调休上班"));
  EXPECT_EQ(ReadICalendar(file, {}).entries[0], Work({2026, 9, 20}, 4, "调休上班"));
}

TEST(ICalendarReader, ASubscriptionOfOneEventPerDayPairsItsWorkdaysAlike) {
  // The other common shape: every day off an event of its own. The National
  // Day week of 2027 (Friday 10-01 to Thursday 10-07), worked on Sunday
  // 09-26 and Saturday 10-09, beside the Mid-Autumn day 09-15.
  std::string file = "BEGIN:VCALENDAR\r\n";
  // Appends to the shared file text, so the order of the calls is the order of the events. The
  // date must be in the compact form YYYYMMDD.
  auto event = [&](const char* date, const std::string& summary) {
    file += "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:" + std::string(date) + "\r\nSUMMARY:" + summary + "\r\nEND:VEVENT\r\n";
  };
  event("20270915", U8(u8"中秋节"));
  event("20270926", U8(u8"国庆节补班"));
  const char* const days[] = {"20271001", "20271002", "20271003", "20271004", "20271005", "20271006", "20271007"};
  // Each day has a different summary, so the pairing cannot depend on equal texts to see the seven
  // events as one holiday.
  for (int d = 0; d < 7; ++d) event(days[d], U8(u8"国庆节假期 第") + std::to_string(d + 1) + U8(u8"天"));
  event("20271009", U8(u8"国庆节补班"));
  file += "END:VCALENDAR\r\n";
  const ImportedCalendar imported = ReadICalendar(file, {});
  EXPECT_TRUE(imported.refused.empty());
  // One Mid-Autumn day, seven National Day events and two workdays make ten: neighbouring days off
  // are not merged into a range.
  ASSERT_EQ(imported.entries.size(), 10u);
  // The last two weekdays off are Wednesday 10-06 and Thursday 10-07. In date order, 09-26 takes
  // the first (2) and 10-09 the second (3), as with a single ranged event.
  EXPECT_EQ(imported.entries[1], Work({2027, 9, 26}, 2, "国庆节补班"));
  EXPECT_EQ(imported.entries[2], Off({2027, 10, 1}, {2027, 10, 1}, "国庆节假期 第1天"));
  EXPECT_EQ(imported.entries[9], Work({2027, 10, 9}, 3, "国庆节补班"));
}

// One row of the table below. An event gives either an entry or a refusal, so in each row one of
// the two lists is empty.
struct EventCase {
  const char* what;
  std::string lines;  // the event's lines, UTF-8
  std::vector<CalendarEntry> entries;
  // The length limit depends on the kind of day. A holiday of 53 days, 07-10 to 08-31, is
  // accepted, while a workday event of 40 days, 01-01 to 02-09, is too long. A day off of 367 days
  // is refused as well.
  std::vector<ImportProblem> refused;
};

// The text cases fix the order of decoding. Unfolding removes the line break and exactly one blank
// or tab, so a second blank remains in the summary. It has to work on bytes before UTF-8 is
// decoded, or a character split by a fold would be lost. Known escapes are resolved afterwards,
// while an unknown one such as \x keeps its backslash. X-QOM-KIND outranks the wording of the
// summary, so a day off whose text contains 上班 stays a day off.
TEST(ICalendarReader, ReadsEachFormOfAnEventAndRefusesTheBadOnes) {
  // Ends are turned into inclusive dates. An all-day DTEND of 09-01 gives 08-31, and a timed end
  // at midnight on 01-04 gives 01-03, but an end at noon on 01-02 still counts 01-02. P1W2D is
  // nine days, so a start on 01-01 ends on 01-09. An end equal to the start is read as one day,
  // while an earlier end is refused. A UTC time is refused rather than converted, because its
  // calendar date depends on the time zone.
  const std::vector<EventCase> cases = {
      {"a single day without DTEND", U8(u8"DTSTART;VALUE=DATE:20270101\r\nSUMMARY:元旦\r\n"),
       {Off({2027, 1, 1}, {2027, 1, 1}, "元旦")}, {}},
      {"DTEND on the start day counts as one day",
       U8(u8"DTSTART;VALUE=DATE:20270101\r\nDTEND;VALUE=DATE:20270101\r\nSUMMARY:元旦\r\n"),
       {Off({2027, 1, 1}, {2027, 1, 1}, "元旦")}, {}},
      {"a folded summary, cut inside and between characters",
       U8(u8"DTSTART;VALUE=DATE:20270101\r\nSUMMARY:元旦\r\n  假\r\n\t期\r\n"),
       {Off({2027, 1, 1}, {2027, 1, 1}, "元旦 假期")}, {}},
      {"a fold that splits a UTF-8 character",
       "DTSTART;VALUE=DATE:20270101\r\nSUMMARY:\xe5\x85\r\n \x83\xe6\x97\xa6\r\n", {Off({2027, 1, 1}, {2027, 1, 1}, "元旦")}, {}},
      {"LF line ends", U8(u8"DTSTART;VALUE=DATE:20270101\nDTEND;VALUE=DATE:20270103\nSUMMARY:元旦\n"),
       {Off({2027, 1, 1}, {2027, 1, 2}, "元旦")}, {}},
      {"escapes", U8(u8"DTSTART;VALUE=DATE:20270101\r\nSUMMARY:元旦\\, 新年\\; 放假\\\\休息\\n第二行\\x\r\n"),
       {Off({2027, 1, 1}, {2027, 1, 1}, "元旦, 新年; 放假\\休息\n第二行\\x")}, {}},
      {"a summary with parameters and lower-case names",
       U8(u8"dtstart;value=date:20270101\r\nsummary;LANGUAGE=zh-CN;X-A=\"a:b;c\":元旦\r\n"),
       {Off({2027, 1, 1}, {2027, 1, 1}, "元旦")}, {}},
      {"TZID date-times take their dates; midnight ends the day before",
       "DTSTART;TZID=Asia/Shanghai:20270101T000000\r\nDTEND;TZID=Asia/Shanghai:20270104T000000\r\nSUMMARY:A\r\n",
       {Off({2027, 1, 1}, {2027, 1, 3}, "A")}, {}},
      {"a TZID end in the day counts that day",
       "DTSTART;TZID=\"China Standard Time\":20270101T080000\r\nDTEND;TZID=\"China Standard Time\":20270102T120000\r\n"
       "SUMMARY:A\r\n",
       {Off({2027, 1, 1}, {2027, 1, 2}, "A")}, {}},
      {"a floating time", "DTSTART:20270101T080000\r\nDTEND:20270101T170000\r\nSUMMARY:A\r\n",
       {Off({2027, 1, 1}, {2027, 1, 1}, "A")}, {}},
      {"a bare date as DTSTART", "DTSTART:20270101\r\nDTEND:20270102\r\nSUMMARY:A\r\n", {Off({2027, 1, 1}, {2027, 1, 1}, "A")}, {}},
      {"DURATION in days and weeks", "DTSTART;VALUE=DATE:20270101\r\nDURATION:P1W2D\r\nSUMMARY:A\r\n",
       {Off({2027, 1, 1}, {2027, 1, 9}, "A")}, {}},
      {"a workday by its summary", U8(u8"DTSTART;VALUE=DATE:20270109\r\nSUMMARY:补班\r\n"), {Work({2027, 1, 9}, 0, "补班")}, {}},
      {"a summer holiday longer than a month is a range",
       U8(u8"DTSTART;VALUE=DATE:20270710\r\nDTEND;VALUE=DATE:20270901\r\nSUMMARY:暑假\r\n"),
       {Off({2027, 7, 10}, {2027, 8, 31}, "暑假")}, {}},
      {"a VALARM's properties are not the event's",
       U8(u8"DTSTART;VALUE=DATE:20270101\r\nSUMMARY:元旦\r\nBEGIN:VALARM\r\nSUMMARY:上班\r\nDTSTART:20270301\r\nEND:VALARM\r\n"),
       {Off({2027, 1, 1}, {2027, 1, 1}, "元旦")}, {}},
      {"the program's own kind and weekday",
       U8(u8"DTSTART;VALUE=DATE:20270109\r\nSUMMARY:补课（上班）\r\nX-QOM-KIND:WORKDAY\r\nX-QOM-WEEKDAY:5\r\n"
          u8"X-QOM-DESCRIPTION:补课\r\n"),
       {Work({2027, 1, 9}, 4, "补课")}, {}},
      {"the program's day off whose description says 上班",
       U8(u8"DTSTART;VALUE=DATE:20270109\r\nSUMMARY:不上班\r\nX-QOM-KIND:DAYOFF\r\n"), {Off({2027, 1, 9}, {2027, 1, 9}, "不上班")}, {}},
      {"no DTSTART", "SUMMARY:A\r\n", {}, {ImportProblem::NoDate}},
      {"a date that does not exist", "DTSTART;VALUE=DATE:20270230\r\nSUMMARY:A\r\n", {}, {ImportProblem::BadDate}},
      {"a date that is no date", "DTSTART;VALUE=DATE:2027-01-01\r\nSUMMARY:A\r\n", {}, {ImportProblem::BadDate}},
      {"VALUE=DATE with a time", "DTSTART;VALUE=DATE:20270101T000000\r\nSUMMARY:A\r\n", {}, {ImportProblem::BadDate}},
      {"an end before the start", "DTSTART;VALUE=DATE:20270105\r\nDTEND;VALUE=DATE:20270101\r\nSUMMARY:A\r\n", {},
       {ImportProblem::EndBeforeStart}},
      {"a UTC time", "DTSTART:20270101T160000Z\r\nSUMMARY:A\r\n", {}, {ImportProblem::UtcTime}},
      {"a repeating event", "DTSTART;VALUE=DATE:20270101\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:A\r\n", {}, {ImportProblem::Recurring}},
      {"a cancelled event", "DTSTART;VALUE=DATE:20270101\r\nSTATUS:CANCELLED\r\nSUMMARY:A\r\n", {}, {ImportProblem::Cancelled}},
      {"a day off of more than a year", "DTSTART;VALUE=DATE:20270101\r\nDTEND;VALUE=DATE:20280103\r\nSUMMARY:A\r\n", {},
       {ImportProblem::TooLong}},
      {"a workday of more than a month",
       U8(u8"DTSTART;VALUE=DATE:20270101\r\nDTEND;VALUE=DATE:20270210\r\nSUMMARY:上班\r\n"), {}, {ImportProblem::TooLong}},
      {"a bad DURATION", "DTSTART;VALUE=DATE:20270101\r\nDURATION:1D\r\nSUMMARY:A\r\n", {}, {ImportProblem::BadDate}},
  };
  for (const EventCase& c : cases) {
    const ImportedCalendar imported = ReadICalendar(Calendar(c.lines), {});
    // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the row's name
    // tells which one failed.
    EXPECT_EQ(imported.entries, c.entries) << c.what;
    std::vector<ImportProblem> refused;
    // Only the kind of problem is compared here; the line and text of a refusal have a test of
    // their own below.
    for (const ImportRefusal& r : imported.refused) refused.push_back(r.problem);
    EXPECT_EQ(refused, c.refused) << c.what;
  }
}

TEST(ICalendarReader, NamesTheLineOfEachRefusedEventAndKeepsTheGoodOnes) {
  const std::string file = U8(u8"BEGIN:VCALENDAR\r\n"                     // 1
                              u8"BEGIN:VEVENT\r\n"                        // 2
                              u8"DTSTART;VALUE=DATE:20271301\r\n"         // 3
                              u8"SUMMARY:坏日期\r\n"                      // 4
                              u8"END:VEVENT\r\n"                          // 5
                              u8"BEGIN:VEVENT\r\n"                        // 6
                              u8"DTSTART;VALUE=DATE:20270101\r\n"         // 7
                              u8"SUMMARY:元旦\r\n"                        // 8
                              u8"END:VEVENT\r\n"                          // 9
                              u8"BEGIN:VTODO\r\n"                         // 10
                              u8"DTSTART;VALUE=DATE:20270102\r\n"         // 11
                              u8"END:VTODO\r\n"                           // 12
                              u8"BEGIN:VEVENT\r\n"                        // 13
                              u8"SUMMARY:没有开始\r\n"                    // 14
                              u8"END:VEVENT\r\n"                          // 15
                              u8"BEGIN:VEVENT\r\n"                        // 16
                              u8"DTSTART;VALUE=DATE:20270103\r\n"         // 17
                              u8"SUMMARY:没有结尾\r\n");                  // 18
  // The numbers beside the lines are what the refusals are checked against, so inserting a line
  // above an event shifts the expected values. The VTODO has a valid date but is neither imported
  // nor refused.
  const ImportedCalendar imported = ReadICalendar(file, {});
  EXPECT_EQ(imported.entries, (std::vector<CalendarEntry>{Off({2027, 1, 1}, {2027, 1, 1}, "元旦")}));
  ASSERT_EQ(imported.refused.size(), 3u);
  EXPECT_EQ(imported.refused[0].line, 2u);
  EXPECT_EQ(imported.refused[0].problem, ImportProblem::BadDate);
  // For a bad date the refusal quotes the value itself; month 13 does not exist.
  EXPECT_EQ(imported.refused[0].text, "20271301");
  EXPECT_EQ(imported.refused[1].line, 13u);
  // With no date to quote, the summary identifies the event for the user.
  EXPECT_EQ(imported.refused[1].text, "没有开始");
  EXPECT_EQ(imported.refused[2].line, 16u);
  // The text ends before END:VEVENT, so even an event with a valid date and summary gives no
  // entry.
  EXPECT_EQ(imported.refused[2].problem, ImportProblem::Unfinished);
}

TEST(ICalendarReader, ACharacterGbkLacksBecomesAQuestionMarkAndIsCounted) {
  // U+1F3EE (a lantern) and U+20BB7 have no GBK form; a byte that is no UTF-8 neither.
  const ImportedCalendar imported = ReadICalendar(
      Calendar("DTSTART;VALUE=DATE:20270205\r\nSUMMARY:" + U8(u8"春节\U0001F3EE") + "\r\n") +
          Calendar("DTSTART;VALUE=DATE:20270206\r\nSUMMARY:\xff" + U8(u8"假") + "\r\n"),
      {});
  EXPECT_EQ(imported.entries, (std::vector<CalendarEntry>{Off({2027, 2, 5}, {2027, 2, 5}, "春节?"),
                                                          Off({2027, 2, 6}, {2027, 2, 6}, "?假")}));
  // The count is in characters, not bytes: the lantern takes four bytes in UTF-8 but adds one
  // question mark and one to the total.
  EXPECT_EQ(imported.lostCharacters, 2u);
}

TEST(ICalendarReader, TellsAnICalendarFromOtherFilesInEachEncoding) {
  // Leading blank lines, spaces, lower case and byte order marks are accepted, but the text must
  // open a VCALENDAR; a bare VEVENT is not enough. The UTF-16 row passes its length of 36, two
  // bytes of mark and 17 characters of two bytes, because the zero bytes would otherwise end the
  // string. The marks are separate literals since the B after them is a hex digit.
  struct Case {
    std::string bytes;
    bool ics;
  } cases[] = {
      {"BEGIN:VCALENDAR\r\n", true},
      {"\r\n  begin:vcalendar\n", true},
      {"\xEF\xBB\xBF" "BEGIN:VCALENDAR\r\n", true},
      {std::string("\xFF\xFE" "B\0E\0G\0I\0N\0:\0V\0C\0A\0L\0E\0N\0D\0A\0R\0\r\0\n\0", 36), true},
      {"[休息日]\r\n", false},
      {"2027-01-01 元旦\r\n", false},
      {"BEGIN:VEVENT\r\n", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(LooksLikeICalendar(c.bytes), c.ics) << c.bytes;
}

TEST(ICalendarReader, ReadsAFileSavedAsUtf16) {
  // There is no END:VCALENDAR here, yet the event is read: it is complete once its own END:VEVENT
  // has been seen.
  const std::string text = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20270101\r\nSUMMARY:A\r\nEND:VEVENT\r\n";
  std::string utf16 = "\xFF\xFE";
  for (char c : text) {
    utf16 += c;
    // A zero byte after each character gives UTF-16 little-endian, as the mark announces. This
    // works only because the text is plain ASCII.
    utf16 += '\0';
  }
  EXPECT_EQ(ReadICalendar(utf16, {}).entries, (std::vector<CalendarEntry>{Off({2027, 1, 1}, {2027, 1, 1}, "A")}));
}

}  // namespace
}  // namespace qom
