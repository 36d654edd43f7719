// The calendar tab's import and export through the real Open and Save
// dialogs: a public holiday subscription saved as .ics comes in with its
// days off and swapped workdays, and the calendar goes out as iCalendar
// that reads back as the same entries.
#include <gtest/gtest.h>

#include <algorithm>

#include "audio_fixtures_win.h"
#include "common/gbk_literals.h"
#include "support/app_window_fixture.h"

namespace qom {
namespace {

using test::Describe;
using test::ReadFileBytes;
using test::WriteFileBytes;

class CalendarImportTest : public test::AppWindowTest {
 protected:
  // Reads the list box row by row in its displayed order. An error count of -1 skips the loop and
  // gives no lines.
  std::vector<std::string> CalendarLines() {
    HWND list = Control(ControlId::CalendarList);
    std::vector<std::string> lines;
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      // LB_GETTEXTLEN leaves out the terminating null that LB_GETTEXT writes, so the buffer gets
      // one more character and loses it again below.
      std::wstring line(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
      SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()));
      line.resize(line.size() - 1);
      lines.push_back(NarrowToGbk(line));
    }
    return lines;
  }
  // Compares the whole line, spaces included, so a line that merely contains the text doesn't
  // count.
  bool HasLine(const std::string& line) {
    const std::vector<std::string> lines = CalendarLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

// Goes in a circle: import a subscription, export the calendar, import that export, and expect the
// list unchanged.
TEST_F(CalendarImportTest, ASubscriptionComesInThroughTheOpenDialogAndGoesOutAsICalendar) {
  Open();
  ClickTab(kCalendarPage);
  const std::string subscription = run + "\\中国节假日.ics";
  const std::string fixture = ReadFileBytes(test::DosPathOf(test::SourceFolder() + "../tasks/fixtures/china_holidays_2027.ics"));
  ASSERT_FALSE(fixture.empty());
  // The fixture is copied to a Chinese file name in the run folder, so the dialog and the reader
  // have to cope with such a path.
  ASSERT_TRUE(WriteFileBytes(subscription, fixture));

  // The answers are listed in the order the windows appear: the file dialog first, then the box
  // with the result. The descriptions in seen follow the same order.
  const std::vector<std::string> seen = Describe(WithModals(
      {test::OpenFile(WidenGbk(subscription)), test::PressButton(IDOK)}, [&] { Click(ControlId::ImportCalendarButton); }));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0].find("导入日历"), std::string::npos) << seen[0];
  EXPECT_NE(seen[0].find("所有日历（.ini、.ics、.txt、.csv）|日历文件（.ini）|iCalendar（.ics）|文本或CSV（.txt、.csv）|所有文件"),
            std::string::npos)
      << seen[0];
  EXPECT_NE(seen[1].find("已导入 13 条日期。"), std::string::npos) << seen[1];
  EXPECT_EQ(seen[1].find("未导入"), std::string::npos) << seen[1];
  // Eight consecutive days off come in as one range on one line.
  EXPECT_TRUE(HasLine("2027-02-05~2027-02-12  休息日  春节 休"));
  // 2027-01-31 is a Sunday, so this line shows a weekend day turned into a workday.
  EXPECT_TRUE(HasLine("2027-01-31  上班日  周四  春节 班"));
  EXPECT_TRUE(HasLine("2027-10-09  上班日  周四  国庆节 班"));
  // The import also reaches the calendar file on disk, not just the list.
  EXPECT_NE(ReadFileBytes(paths.calendarFile).find("2027-02-05~2027-02-12=春节 休"), std::string::npos);

  const std::string exported = run + "\\学校日历.ics";
  const std::vector<std::string> saved =
      Describe(WithModals({test::OpenFile(WidenGbk(exported)), test::PressButton(IDOK)},
                          [&] { Click(ControlId::ExportCalendarButton); }));
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_NE(saved[0].find("日历文件（.ini）|iCalendar（.ics）"), std::string::npos) << saved[0];
  EXPECT_NE(saved[1].find("日历已导出到："), std::string::npos) << saved[1];
  const std::string ics = ReadFileBytes(exported);
  EXPECT_EQ(ics.rfind("BEGIN:VCALENDAR\r\n", 0), 0u) << ics.substr(0, 200);
  // DTEND is exclusive in iCalendar: a holiday whose last day is the 12th ends on the 13th.
  EXPECT_NE(ics.find("DTSTART;VALUE=DATE:20270205\r\nDTEND;VALUE=DATE:20270213\r\n"), std::string::npos);

  // The exported file brings back every entry the calendar has, each in place of itself.
  const std::vector<std::string> before = CalendarLines();
  const std::vector<std::string> again = Describe(WithModals(
      {test::OpenFile(WidenGbk(exported)), test::PressButton(IDOK)}, [&] { Click(ControlId::ImportCalendarButton); }));
  ASSERT_EQ(again.size(), 2u);
  // The count is taken from the list instead of being written as 13, so it holds for whatever
  // entries the calendar has.
  EXPECT_NE(again[1].find("已导入 " + std::to_string(before.size()) + " 条日期。"), std::string::npos) << again[1];
  // Equal lists mean that the second import neither doubled an entry nor changed the order.
  EXPECT_EQ(CalendarLines(), before);
}

TEST_F(CalendarImportTest, ACsvOfDatesComesInAndTheBoxNamesTheLineItRefused) {
  Open();
  ClickTab(kCalendarPage);
  const std::string csv = run + "\\校历.csv";
  // Three forms after the heading: a date with a name, a date that doesn't exist, and two dates
  // with a name, which make a range. The first two use slashes without leading zeros.
  ASSERT_TRUE(WriteFileBytes(csv, "日期,说明\r\n2027/9/10,教师节\r\n2027/2/30,坏日子\r\n2027-07-10,2027-08-31,暑假\r\n"));
  const std::vector<std::string> seen = Describe(
      WithModals({test::OpenFile(WidenGbk(csv)), test::PressButton(IDOK)}, [&] { Click(ControlId::ImportCalendarButton); }));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[1].find("已导入 2 条日期。"), std::string::npos) << seen[1];
  EXPECT_NE(seen[1].find("有 1 行未导入：\r\n第3行：日期无效（2027/2/30,坏日子）"), std::string::npos) << seen[1];
  EXPECT_TRUE(HasLine("2027-09-10  休息日  教师节"));
  EXPECT_TRUE(HasLine("2027-07-10~2027-08-31  休息日  暑假"));
}

}  // namespace
}  // namespace qom
