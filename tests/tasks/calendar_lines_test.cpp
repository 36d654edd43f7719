// The plain and CSV lines of an imported calendar: each way a line is
// typed or a spreadsheet saves it, and each line refused, one row each.
#include "tasks/calendar_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literals.h"

namespace qom {
namespace {

CalendarEntry Off(CivilDate first, CivilDate last, std::string description) {
  return {first, last, DayKind::DayOff, kOwnWeekday, std::move(description)};
}
// Takes a range, unlike a day off's counterpart with a fixed weekday: the weekday counts from 0
// for Monday, and kOwnWeekday leaves each day its own.
CalendarEntry Work(CivilDate first, CivilDate last, int weekday, std::string description) {
  return {first, last, DayKind::Workday, weekday, std::move(description)};
}

// One line of input and what must come of it. Both lists empty means that the line is passed over
// in silence, as blanks, comments and a heading row are.
struct LineCase {
  const char* line;
  std::vector<CalendarEntry> entries;
  std::vector<ImportProblem> refused;
};

TEST(CalendarLines, ReadsEachFormOfALineAndRefusesTheBadOnes) {
  // A line may carry its kind as a word of its own, which is then taken off the description: 上班日
  // 周四 补课 leaves 补课 and weekday 3. Without that word the description decides and is kept whole, so
  // 补班 on Saturday 2027-01-09 is a workday that follows Monday, 0. Lengths are limited by kind:
  // the 53 days of 暑假 pass as days off, while 60 days marked 上班 are too long. A comma after a
  // blank belongs to the description.
  const std::vector<LineCase> cases = {
      {"2027-01-01 元旦", {Off({2027, 1, 1}, {2027, 1, 1}, "元旦")}, {}},
      {"  2027-1-1\t元旦  ", {Off({2027, 1, 1}, {2027, 1, 1}, "元旦")}, {}},
      {"2027-01-01　元旦　", {Off({2027, 1, 1}, {2027, 1, 1}, "元旦")}, {}},
      {"2027-01-01", {Off({2027, 1, 1}, {2027, 1, 1}, "")}, {}},
      {"2027-01-28~2027-02-03 春节", {Off({2027, 1, 28}, {2027, 2, 3}, "春节")}, {}},
      {"2027-01-28 ~ 2027-02-03 春节", {Off({2027, 1, 28}, {2027, 2, 3}, "春节")}, {}},
      {"2027-01-01=元旦", {Off({2027, 1, 1}, {2027, 1, 1}, "元旦")}, {}},
      {"2027/1/1 元旦", {Off({2027, 1, 1}, {2027, 1, 1}, "元旦")}, {}},
      {"2027-01-01,元旦", {Off({2027, 1, 1}, {2027, 1, 1}, "元旦")}, {}},
      {"2027/1/28,2027/2/3,春节", {Off({2027, 1, 28}, {2027, 2, 3}, "春节")}, {}},
      {"2027-01-28~2027-02-03,春节", {Off({2027, 1, 28}, {2027, 2, 3}, "春节")}, {}},
      {"2027-01-01,,元旦", {Off({2027, 1, 1}, {2027, 1, 1}, "元旦")}, {}},
      {"\"2027-01-01\",\"元旦, 新年 \"\"三天\"\"\"", {Off({2027, 1, 1}, {2027, 1, 1}, "元旦, 新年 \"三天\"")}, {}},
      {"2027-01-01 元旦,新年", {Off({2027, 1, 1}, {2027, 1, 1}, "元旦,新年")}, {}},
      {"2027-01-09 补班", {Work({2027, 1, 9}, {2027, 1, 9}, 0, "补班")}, {}},
      {"2027-01-05 上班日 周四 补课", {Work({2027, 1, 5}, {2027, 1, 5}, 3, "补课")}, {}},
      {"2027-01-05  上班日  周四  补课", {Work({2027, 1, 5}, {2027, 1, 5}, 3, "补课")}, {}},
      {"2027-01-05,上班日,周四 补课", {Work({2027, 1, 5}, {2027, 1, 5}, 3, "补课")}, {}},
      {"2027-01-05 上班日 补课", {Work({2027, 1, 5}, {2027, 1, 5}, kOwnWeekday, "补课")}, {}},
      {"2027-01-20~2027-02-25  休息日  寒假", {Off({2027, 1, 20}, {2027, 2, 25}, "寒假")}, {}},
      {"2027-07-10~2027-08-31 暑假", {Off({2027, 7, 10}, {2027, 8, 31}, "暑假")}, {}},
      {"2027-06-07~2027-06-08  停铃日  期末考试",
       {CalendarEntry{{2027, 6, 7}, {2027, 6, 8}, DayKind::NoBells, kOwnWeekday, "期末考试"}}, {}},
      {"", {}, {}},
      {"; 注释 2027-01-01", {}, {}},
      {"# 2027", {}, {}},
      {"日期,说明", {}, {}},
      {"2027-02-30 不存在", {}, {ImportProblem::BadDate}},
      {"2027-13-01,不存在", {}, {ImportProblem::BadDate}},
      {"27-01-01 元旦", {}, {ImportProblem::BadDate}},
      {"元旦 2027-01-01", {}, {ImportProblem::BadDate}},
      {"2027-01-01元旦", {}, {ImportProblem::BadDate}},
      {"2027-01-01~ 元旦", {}, {ImportProblem::BadDate}},
      {"2027-02-03~2027-01-28 春节", {}, {ImportProblem::EndBeforeStart}},
      {"2027-01-01~2028-02-01 太长", {}, {ImportProblem::TooLong}},
      {"2027-01-01~2027-03-01 上班", {}, {ImportProblem::TooLong}},
      {"2027-01-05 上班日 周八", {}, {ImportProblem::NoWeekday}},
  };
  for (const LineCase& c : cases) {
    // Each line is read as a file of its own, so no other line can lend it a holiday or a form.
    const ImportedCalendar imported = ReadCalendarLines(c.line, {});
    EXPECT_EQ(imported.entries, c.entries) << c.line;
    // Only the problems are compared here; the line numbers and texts of refusals have their own
    // test below.
    std::vector<ImportProblem> refused;
    for (const ImportRefusal& r : imported.refused) refused.push_back(r.problem);
    EXPECT_EQ(refused, c.refused) << c.line;
  }
}

TEST(CalendarLines, NumbersTheRefusedLinesAndKeepsTheRest) {
  const ImportedCalendar imported =
      ReadCalendarLines("日期,说明\r\n2027-01-01,元旦\r\n2027-02-30,坏\r\n\r\n2027-10-01~2027-10-07,国庆节\r\n不是日期 1\r\n", {});
  EXPECT_EQ(imported.form, ImportForm::Lines);
  EXPECT_EQ(imported.entries, (std::vector<CalendarEntry>{Off({2027, 1, 1}, {2027, 1, 1}, "元旦"),
                                                          Off({2027, 10, 1}, {2027, 10, 7}, "国庆节")}));
  // An assertion, because the lines below index into the list and must not run when it is shorter.
  ASSERT_EQ(imported.refused.size(), 2u);
  EXPECT_EQ(imported.refused[0].line, 3u);
  EXPECT_EQ(imported.refused[0].text, "2027-02-30,坏");
  EXPECT_EQ(imported.refused[1].line, 6u);
  EXPECT_EQ(imported.refused[1].text, "不是日期");
}

TEST(CalendarLines, AMarkedWorkdayFollowsADayInLieuOfItsHoliday) {
  // The National Day week of 2027 from Friday 10-01 to Thursday 10-07,
  // worked on Sunday 09-26 and Saturday 10-09: for Wednesday and Thursday.
  const ImportedCalendar imported =
      ReadCalendarLines("2027-09-15 中秋节\n2027-09-26 国庆节补班\n2027-10-01~2027-10-07 国庆节\n2027-10-09 国庆节补班\n", {});
  // The first workday stands before its holiday in the text, so its weekday can only be settled
  // once the later lines are known. The holiday's last two weekdays are Wednesday 10-06 and
  // Thursday 10-07; they go in date order to 09-26, which gets 2, and to 10-09, which gets 3. The
  // single day of 中秋节 takes no part.
  EXPECT_EQ(imported.entries, (std::vector<CalendarEntry>{Off({2027, 9, 15}, {2027, 9, 15}, "中秋节"),
                                                          Work({2027, 9, 26}, {2027, 9, 26}, 2, "国庆节补班"),
                                                          Off({2027, 10, 1}, {2027, 10, 7}, "国庆节"),
                                                          Work({2027, 10, 9}, {2027, 10, 9}, 3, "国庆节补班")}));
}

}  // namespace
}  // namespace qom
