// The calendar tab's import and export beside the page: the stamp of an
// exported iCalendar in UTC, and the form an export takes by its name and type.
#include "program/calendar_transfer.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/gbk_literals.h"

namespace qom {
namespace {

// Eight hours are taken off, so a time before 08:00 falls on the previous date: 07:59:59 on 1
// January 2027 becomes 23:59:59 on 31 December 2026, and midnight of 1 March 2028 becomes 16:00 on
// the leap day.
TEST(CalendarTransfer, ChinaTimeIsEightHoursAheadOfUtc) {
  const struct {
    LocalTime china, utc;
  } cases[] = {
      {{2026, 12, 21, 9, 30, 15, 0}, {2026, 12, 21, 1, 30, 15, 0}},
      {{2026, 12, 21, 8, 0, 0, 0}, {2026, 12, 21, 0, 0, 0, 0}},
      {{2027, 1, 1, 7, 59, 59, 0}, {2026, 12, 31, 23, 59, 59, 0}},
      {{2028, 3, 1, 0, 0, 0, 0}, {2028, 2, 29, 16, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const LocalTime utc = ChinaTimeToUtc(c.china);
    EXPECT_EQ(std::vector<int>({utc.year, utc.month, utc.day, utc.hour, utc.minute, utc.second}),
              std::vector<int>({c.utc.year, c.utc.month, c.utc.day, c.utc.hour, c.utc.minute, c.utc.second}));
  }
}

// A known extension wins over the type, in either letter case: "a.ini" with type 1 is still no
// iCalendar. With no extension, or with ".txt", the type index decides, and 1 means iCalendar.
TEST(CalendarTransfer, AnExportIsICalendarByItsNameOrElseByTheTypeChosen) {
  const struct {
    const char* path;
    size_t type;
    bool ics;
  } cases[] = {
      {"E:\\a.ics", 0, true},  {"E:\\a.ICS", 0, true}, {"E:\\a.ini", 1, false},
      {"E:\\a", 1, true},      {"E:\\a", 0, false},    {"E:\\a.txt", 1, true},
  };
  for (const auto& c : cases) EXPECT_EQ(ExportsICalendar({c.path, c.type}), c.ics) << c.path << " " << c.type;
}

TEST(CalendarTransfer, ARefusalNamesItsLineItsReasonAndWhatItCouldNotRead) {
  EXPECT_EQ(RefusalText({3, ImportProblem::BadDate, "2027-13-01"}, ImportForm::Lines), "第3行：日期无效（2027-13-01）");
  // With no text to quote the brackets are left out; for iCalendar the reason names the property
  // instead.
  EXPECT_EQ(RefusalText({2, ImportProblem::NoDate, ""}, ImportForm::ICalendar), "第2行：没有开始日期（DTSTART）");
  EXPECT_EQ(RefusalText({2, ImportProblem::NoDate, ""}, ImportForm::Lines), "第2行：没有日期");
}

TEST(CalendarTransfer, TheResultCountsTheDescriptionsThatLostACharacter) {
  ImportedCalendar imported;
  imported.form = ImportForm::ICalendar;
  imported.lostCharacters = 2;
  // The 5 comes from the second argument, the 2 from lostCharacters.
  EXPECT_EQ(ImportResultText(imported, 5), "已导入 5 条日期。\r\n\r\n2 条说明中有无法显示的字符，已换成“?”。");
}

}  // namespace
}  // namespace qom
