// The iCalendar writer: a file other programs take (its lines, folds,
// escapes and properties), and the round trip back through the reader.
#include "tasks/ics_writer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "common/ini_text.h"
#include "tasks/ics_reader.h"

namespace qom {
namespace {

std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// The time is passed in rather than taken from the clock, so equal entries give identical bytes.
// It appears in the file as 20261221T010203Z.
constexpr LocalTime kStamp{2026, 12, 21, 1, 2, 3, 0};

CalendarEntry Off(CivilDate first, CivilDate last, std::string description) {
  return {first, last, DayKind::DayOff, kOwnWeekday, std::move(description)};
}
// Weekdays count from Monday as 0 here but from 1 in the file, so 3 is written as X-QOM-WEEKDAY:4.
CalendarEntry Work(CivilDate day, int weekday, std::string description) {
  return {day, day, DayKind::Workday, weekday, std::move(description)};
}

// Splits at CRLF without joining folds, so each result is a line as it stands in the file. Text
// after the last CRLF fails the check below and is not returned.
std::vector<std::string> PhysicalLines(const std::string& file) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Adding 2 steps over the CRLF. For "a\r\nb\r\n" start goes 0, 3, 6 and ends equal to the size.
  for (size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(file.substr(start, end - start));
  }
  EXPECT_EQ(start, file.size()) << "the file ends with CRLF";
  return lines;
}

TEST(ICalendarWriter, WritesAllDayEventsWithTheirPropertiesInUtf8) {
  const CalendarEntry entries[] = {Off({2027, 1, 1}, {2027, 1, 3}, "元旦"), Work({2027, 1, 31}, 3, "春节调休")};
  const std::string file = WriteICalendar(entries, kStamp);
  // DTEND is the day after the last one, which carries 01-31 over to 02-01. The UID is built from
  // the dates and the kind, so exporting the same entry again gives the same UID. A workday's
  // summary gains a suffix for other programs, so X-QOM-DESCRIPTION carries the plain text that
  // the reader restores.
  EXPECT_EQ(file, U8(u8"BEGIN:VCALENDAR\r\n"
                     u8"VERSION:2.0\r\n"
                     u8"PRODID:-//qom//qom bell calendar//ZH\r\n"
                     u8"CALSCALE:GREGORIAN\r\n"
                     u8"METHOD:PUBLISH\r\n"
                     u8"BEGIN:VEVENT\r\n"
                     u8"UID:20270101-20270103-dayoff@qom\r\n"
                     u8"DTSTAMP:20261221T010203Z\r\n"
                     u8"DTSTART;VALUE=DATE:20270101\r\n"
                     u8"DTEND;VALUE=DATE:20270104\r\n"
                     u8"SUMMARY:元旦\r\n"
                     u8"CATEGORIES:休息日\r\n"
                     u8"TRANSP:TRANSPARENT\r\n"
                     u8"X-QOM-KIND:DAYOFF\r\n"
                     u8"END:VEVENT\r\n"
                     u8"BEGIN:VEVENT\r\n"
                     u8"UID:20270131-workday@qom\r\n"
                     u8"DTSTAMP:20261221T010203Z\r\n"
                     u8"DTSTART;VALUE=DATE:20270131\r\n"
                     u8"DTEND;VALUE=DATE:20270201\r\n"
                     u8"SUMMARY:春节调休（上班）\r\n"
                     u8"CATEGORIES:上班日\r\n"
                     u8"TRANSP:OPAQUE\r\n"
                     u8"X-QOM-KIND:WORKDAY\r\n"
                     u8"X-QOM-WEEKDAY:4\r\n"
                     u8"X-QOM-DESCRIPTION:春节调休\r\n"
                     u8"END:VEVENT\r\n"
                     u8"END:VCALENDAR\r\n"));
}

TEST(ICalendarWriter, FoldsLongLinesAt75OctetsWithoutCuttingACharacter) {
  std::string description;
  // Each round adds four octets in UTF-8, three for the character and one for the letter. That
  // makes 160, or 168 with "SUMMARY:", which needs at least three lines and so two continuations.
  for (int i = 0; i < 40; ++i) description += "春a";
  const CalendarEntry entries[] = {Off({2027, 1, 1}, {2027, 1, 1}, description)};
  const std::string file = WriteICalendar(entries, kStamp);
  size_t continued = 0;
  for (const std::string& line : PhysicalLines(file)) {
    // The limit counts the leading blank of a continuation but not the CRLF, which PhysicalLines
    // has removed.
    EXPECT_LE(line.size(), 75u) << line;
    if (line.empty() || line[0] != ' ') continue;
    ++continued;
    // A continuation starts with a whole character.
    EXPECT_NE(static_cast<unsigned char>(line[1]) & 0xC0, 0x80) << line;
  }
  EXPECT_GE(continued, 2u);
  EXPECT_EQ(ReadICalendar(file, {}).entries[0].description, description);
}

TEST(ICalendarWriter, EscapesTextAndKeepsADoubleByteCharacterWhole) {
  // "\x95\x5c" is a GBK character whose second byte is a backslash.
  const CalendarEntry entries[] = {Off({2027, 1, 1}, {2027, 1, 1}, "a,b;c\\d\ne\x95\x5c" "f\tg")};
  // Escaping has to go by characters, not bytes: doubling the second byte of the GBK character
  // would corrupt it. The newline becomes \n, and the tab becomes a blank, so a tab does not
  // survive a round trip.
  const std::string file = WriteICalendar(entries, kStamp);
  EXPECT_NE(file.find("SUMMARY:a\\,b\\;c\\\\d\\ne" + EncodeIniText(IniEncoding::Utf8, "\x95\x5c") + "f g\r\n"),
            std::string::npos)
      << file;
}

TEST(ICalendarWriter, ARoundTripGivesTheSameEntries) {
  // The descriptions include an empty one, ones equal to the category names and one that contains
  // 上班 on a day off. Each would come back changed if the reader relied on the summary instead of
  // the X-QOM properties.
  const std::vector<CalendarEntry> entries = {
      Off({2027, 1, 1}, {2027, 1, 3}, "元旦"),
      Off({2027, 7, 10}, {2027, 8, 31}, "暑假"),
      Off({2027, 3, 1}, {2027, 3, 1}, ""),
      Off({2027, 3, 2}, {2027, 3, 2}, "休息日"),
      Off({2027, 3, 3}, {2027, 3, 3}, "不上班"),
      Work({2027, 1, 31}, 3, "春节调休"),
      Work({2027, 2, 20}, kOwnWeekday, "补课"),
      Work({2027, 2, 21}, 6, ""),
      Work({2027, 2, 22}, 0, "上班日"),
      Work({2027, 2, 23}, 1, "a,b;c\\d"),
      {{2027, 4, 1}, {2027, 4, 3}, DayKind::Workday, 2, "运动会"},
      // Longer than an imported event may be: the program's own come back all the same.
      Off({2030, 1, 1}, {2032, 12, 31}, "停课"),
      {{2030, 3, 1}, {2030, 4, 30}, DayKind::Workday, 0, "补课"},
      {{2027, 6, 7}, {2027, 6, 8}, DayKind::NoBells, kOwnWeekday, "期末考试"},
      {{2027, 6, 9}, {2027, 6, 9}, DayKind::NoBells, kOwnWeekday, ""},
  };
  const std::string first = WriteICalendar(entries, kStamp);
  const ImportedCalendar read = ReadICalendar(first, {});
  EXPECT_TRUE(read.refused.empty());
  EXPECT_EQ(read.entries, entries);
  const std::string second = WriteICalendar(read.entries, kStamp);
  // Writing what was read must give the same bytes, so repeated export and import cannot slowly
  // alter a calendar.
  EXPECT_EQ(second, first);
  EXPECT_EQ(ReadICalendar(second, {}).entries, entries);
}

TEST(ICalendarWriter, ARoundTripOfTheSubscriptionGivesItsEntries) {
  std::string folder = __FILE__;
  folder.erase(folder.find_last_of('/') + 1);
  std::ifstream in(folder + "fixtures/china_holidays_2027.ics", std::ios::binary);
  const std::string fixture{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const ImportedCalendar imported = ReadICalendar(fixture, {});
  // Without this check, a missing fixture would compare two empty lists and pass.
  ASSERT_FALSE(imported.entries.empty());
  // The weekdays found by pairing in the first import are now written out explicitly, and the
  // second import must return the same ones.
  const ImportedCalendar again = ReadICalendar(WriteICalendar(imported.entries, kStamp), {});
  EXPECT_EQ(again.entries, imported.entries);
}

TEST(ICalendarWriter, LeavesOutWorkdaysThatNameNoWeekdayAndDatesThatAreNone) {
  // kNoWeekdayNamed differs from kOwnWeekday, which the round trip above does write. The other two
  // entries have a day that does not exist and an end before the start.
  const CalendarEntry entries[] = {Work({2027, 1, 31}, kNoWeekdayNamed, "周八 调休"),
                                   Off({2027, 2, 30}, {2027, 2, 30}, "x"), Off({2027, 1, 5}, {2027, 1, 4}, "y")};
  EXPECT_EQ(WriteICalendar(entries, kStamp).find("BEGIN:VEVENT"), std::string::npos);
}

}  // namespace
}  // namespace qom
