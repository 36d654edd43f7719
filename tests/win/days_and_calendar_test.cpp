// The days a task plays and the calendar, in the real window: the Add tab's
// day group, the list's column "播放日期", the calendar tab's buttons with
// their dialogs, and a minute at which one task plays and another does not.
#include <gtest/gtest.h>

#include "common/civil_date.h"
#include "common/gbk_literals.h"
#include "support/app_window_fixture.h"
#include "support/fake_services.h"
#include "support/process_support.h"

namespace qom {
namespace {

using test::Describe;
using test::ReadFileBytes;
using test::Task;
using test::WriteFileBytes;

class DaysAndCalendarTest : public test::AppWindowTest {
 protected:
  bool Checked(ControlId box) { return SendMessageW(Control(box), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  // A click on a check box, as the user makes it: it toggles and reports.
  void Toggle(ControlId box) { Click(box); }
  std::string DaysCell(int row) {
    wchar_t text[256] = {};
    ListView_GetItemText(Control(ControlId::TaskList), row, kDaysColumnIndex, text, 256);
    return NarrowToGbk(text);
  }
  std::vector<std::string> CalendarLines() {
    HWND list = Control(ControlId::CalendarList);
    std::vector<std::string> lines;
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::wstring line(static_cast<size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
      SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(line.data()));
      line.resize(line.size() - 1);
      lines.push_back(NarrowToGbk(line));
    }
    return lines;
  }
  bool HasLine(const std::string& line) {
    const std::vector<std::string> lines = CalendarLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The user picks an item: the selection, then the box's notice.
  void Choose(ControlId combo, int32_t index) {
    SelectItem(combo, index);
    SendMessageW(app->Window().Handle(), WM_COMMAND, MAKEWPARAM(static_cast<int>(combo), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Control(combo)));
  }
};

TEST_F(DaysAndCalendarTest, ATasksDaysAreMadeOnTheAddTabShownInTheListAndEditedBack) {
  const std::string ring = LibraryFile("ring.mp3");
  Open();
  ClickTab(kAddPage);
  for (ControlId box : {ControlId::MondayBox, ControlId::SundayBox, ControlId::SkipDaysOffBox, ControlId::AllYearBox}) {
    EXPECT_TRUE(Checked(box)) << "a new task starts with every day, no broadcast on days off, all year";
  }
  EXPECT_FALSE(IsWindowEnabled(Control(ControlId::SeasonFirstMonthBox)));

  Toggle(ControlId::SaturdayBox);
  Toggle(ControlId::SundayBox);
  Toggle(ControlId::AllYearBox);
  EXPECT_TRUE(IsWindowEnabled(Control(ControlId::SeasonFirstMonthBox)));
  Choose(ControlId::SeasonFirstMonthBox, 4);  // May
  Choose(ControlId::SeasonLastMonthBox, 1);   // February: 29 days offered
  EXPECT_EQ(SendMessageW(Control(ControlId::SeasonLastDayBox), CB_GETCOUNT, 0, 0), 29);
  SelectItem(ControlId::SeasonLastDayBox, 28);
  SetWindowTextGbk(Control(ControlId::MusicPathBox), ring);
  SelectItem(ControlId::StartHourBox, 8);  // a short run: no question about its length
  SelectItem(ControlId::EndHourBox, 9);
  Click(ControlId::AddSaveButton);
  Pump();

  EXPECT_EQ(DaysCell(0), "一二三四五，节假日停，05-01~02-29");
  EXPECT_EQ(ReadFileBytes(paths.taskDaysFile),
            "[播放日期]\r\n0=一二三四五\r\n[节假日不播放]\r\n0=真\r\n[有效日期]\r\n0=05-01~02-29\r\n");

  ClickRow(0);
  ChooseFromTaskMenu(kMenuEditTask);
  EXPECT_FALSE(Checked(ControlId::SaturdayBox));
  EXPECT_TRUE(Checked(ControlId::FridayBox));
  EXPECT_FALSE(Checked(ControlId::AllYearBox));
  EXPECT_EQ(SelectedItem(ControlId::SeasonFirstMonthBox), 4);
  EXPECT_EQ(SelectedItem(ControlId::SeasonLastDayBox), 28);
  Toggle(ControlId::AllYearBox);
  Toggle(ControlId::SkipDaysOffBox);
  Click(ControlId::AddSaveButton);
  Pump();
  EXPECT_EQ(DaysCell(0), "一二三四五");

  // The day boxes are the editor's: the check-box file keeps the settings only.
  Close();
  const std::string boxes = ReadFileBytes(paths.checkBoxFile);
  EXPECT_NE(boxes.find("选择框仅工作日=假"), std::string::npos) << boxes;
  EXPECT_EQ(boxes.find("选择框周一"), std::string::npos) << boxes;
}

TEST_F(DaysAndCalendarTest, CalendarEntriesAreAddedDeletedExportedAndImported) {
  Open();
  EXPECT_NE(ReadFileBytes(paths.calendarFile).find("[休息日]"), std::string::npos) << "a first start writes one";
  ClickTab(kCalendarPage);
  EXPECT_TRUE(IsWindowVisible(Control(ControlId::MonthCalendar)));

  SetWindowTextGbk(Control(ControlId::EntryFirstDateBox), "2018-07-10");
  SetWindowTextGbk(Control(ControlId::EntryLastDateBox), "2018-08-31");
  SetWindowTextGbk(Control(ControlId::EntryDescriptionBox), "暑假");
  Click(ControlId::AddEntryButton);
  Pump();
  EXPECT_TRUE(HasLine("2018-07-10~2018-08-31  休息日  暑假"));
  EXPECT_NE(ReadFileBytes(paths.calendarFile).find("2018-07-10~2018-08-31=暑假\r\n"), std::string::npos);

  SetWindowTextGbk(Control(ControlId::EntryFirstDateBox), "2018-08-04");
  SetWindowTextGbk(Control(ControlId::EntryLastDateBox), "");
  SelectItem(ControlId::EntryKindBox, 1);
  SelectItem(ControlId::EntryWeekdayBox, 1);
  SetWindowTextGbk(Control(ControlId::EntryDescriptionBox), "补课");
  Click(ControlId::AddEntryButton);
  Pump();
  EXPECT_TRUE(HasLine("2018-08-04  上班日  周一  补课"));

  const std::string exported = run + "\\导出.ini";
  const std::vector<std::string> told = Describe(WithModals({test::OpenFile(WidenGbk(exported)), test::PressButton(IDOK)},
                                                            [&] { Click(ControlId::ExportCalendarButton); }));
  ASSERT_EQ(told.size(), 2u);
  EXPECT_NE(told[1].find("日历已导出到：" + exported), std::string::npos) << told[1];
  EXPECT_EQ(ReadFileBytes(exported), ReadFileBytes(paths.calendarFile));

  const std::vector<std::string> before = CalendarLines();
  const auto at = std::find(before.begin(), before.end(), "2018-07-10~2018-08-31  休息日  暑假");
  ASSERT_NE(at, before.end());
  SendMessageW(Control(ControlId::CalendarList), LB_SETCURSEL, at - before.begin(), 0);
  Click(ControlId::DeleteEntryButton);
  Pump();
  EXPECT_FALSE(HasLine("2018-07-10~2018-08-31  休息日  暑假"));
  EXPECT_EQ(ReadFileBytes(paths.calendarFile).find("暑假"), std::string::npos);

  const std::string other = run + "\\区里.ini";
  ASSERT_TRUE(WriteFileBytes(other, "[休息日]\r\n2018-08-04=台风\r\n2018-09-10=教师节\r\n"));
  const std::vector<std::string> seen =
      Describe(WithModals({test::OpenFile(WidenGbk(other)), test::PressButton(IDOK)},
                          [&] { Click(ControlId::ImportCalendarButton); }));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[1].find("已导入 2 条日期。"), std::string::npos) << seen[1];
  EXPECT_TRUE(HasLine("2018-09-10  休息日  教师节"));
  EXPECT_TRUE(HasLine("2018-08-04  休息日  台风")) << "the entry of the same date is replaced";
  EXPECT_FALSE(HasLine("2018-08-04  上班日  周一  补课"));
  EXPECT_NE(ReadFileBytes(paths.calendarFile).find("2018-09-10=教师节"), std::string::npos);
}

// The tab as a user meets it: the date boxes show the form they take, the
// weekday box is a workday's only, an added entry is selected, a selected
// one fills the fields; a day without bells is listed as such.
TEST_F(DaysAndCalendarTest, TheBoxesShowTheirFormAndFollowTheSelectedEntry) {
  // The window made as qom.exe makes it: with the common controls of its
  // manifest (version 6), whose edit boxes show a cue.
  ACTCTXW manifest{};
  manifest.cbSize = sizeof manifest;
  const std::wstring exe = test::BuiltExePath();
  manifest.lpSource = exe.c_str();
  manifest.lpResourceName = MAKEINTRESOURCEW(1);
  manifest.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  HANDLE context = CreateActCtxW(&manifest);
  ASSERT_NE(context, INVALID_HANDLE_VALUE);
  ULONG_PTR cookie = 0;
  ASSERT_TRUE(ActivateActCtx(context, &cookie));
  Open();
  DeactivateActCtx(0, cookie);
  ReleaseActCtx(context);
  ClickTab(kCalendarPage);
  for (const ControlId box : {ControlId::EntryFirstDateBox, ControlId::EntryLastDateBox}) {
    wchar_t cue[32] = {};
    EXPECT_TRUE(SendMessageW(Control(box), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(cue), std::size(cue)));
    EXPECT_STREQ(cue, L"2027-07-10");
  }
  EXPECT_FALSE(IsWindowEnabled(Control(ControlId::EntryWeekdayBox)));
  Choose(ControlId::EntryKindBox, 1);
  EXPECT_TRUE(IsWindowEnabled(Control(ControlId::EntryWeekdayBox)));
  Choose(ControlId::EntryKindBox, 2);
  EXPECT_FALSE(IsWindowEnabled(Control(ControlId::EntryWeekdayBox)));

  SetWindowTextGbk(Control(ControlId::EntryFirstDateBox), "2018-06-07");
  SetWindowTextGbk(Control(ControlId::EntryLastDateBox), "2018-06-08");
  SetWindowTextGbk(Control(ControlId::EntryDescriptionBox), "高考");
  Click(ControlId::AddEntryButton);
  Pump();
  const std::vector<std::string> lines = CalendarLines();
  const auto added = std::find(lines.begin(), lines.end(), "2018-06-07~2018-06-08  停铃日  高考");
  ASSERT_NE(added, lines.end());
  EXPECT_EQ(SendMessageW(Control(ControlId::CalendarList), LB_GETCURSEL, 0, 0), added - lines.begin());
  EXPECT_NE(ReadFileBytes(paths.calendarFile).find("[停铃日]\r\n2018-06-07~2018-06-08=高考\r\n"), std::string::npos);

  // A workday of the official calendar, chosen in the list as the user does.
  const auto workday = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("  上班日  ") != std::string::npos;
  });
  ASSERT_NE(workday, lines.end());
  HWND list = Control(ControlId::CalendarList);
  SendMessageW(list, LB_SETCURSEL, workday - lines.begin(), 0);
  SendMessageW(app->Window().Handle(), WM_COMMAND,
               MAKEWPARAM(static_cast<int>(ControlId::CalendarList), LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  EXPECT_EQ(GetWindowTextGbk(Control(ControlId::EntryFirstDateBox)), workday->substr(0, 10));
  EXPECT_EQ(GetWindowTextGbk(Control(ControlId::EntryLastDateBox)), "");
  EXPECT_EQ(SendMessageW(Control(ControlId::EntryKindBox), CB_GETCURSEL, 0, 0), 1);
  EXPECT_TRUE(IsWindowEnabled(Control(ControlId::EntryWeekdayBox)));
}

// A calendar without a day off this year: the Home tab says so in a line
// of its own under the log, which goes once the year has one.
TEST_F(DaysAndCalendarTest, TheHomeTabSaysWhenTheCalendarRunsOut) {
  ASSERT_TRUE(EnsureDirectory(paths.dataFolder));
  ASSERT_TRUE(WriteFileBytes(paths.calendarFile, "[休息日]\r\n2017-10-01~2017-10-08=国庆节\r\n"));
  Open();
  HWND label = Control(ControlId::CalendarWarningLabel);
  HWND log = Control(ControlId::LogBox);
  EXPECT_EQ(GetWindowTextGbk(label), "日历：没有2018年的节假日安排，节假日会照常播放，请在“日历”页导入");
  EXPECT_TRUE(IsWindowVisible(label));
  RECT labelRect{}, logRect{};
  GetWindowRect(label, &labelRect);
  GetWindowRect(log, &logRect);
  EXPECT_GT(labelRect.bottom - labelRect.top, 0);
  EXPECT_LE(logRect.bottom, labelRect.top) << "the line is no part of the log box";
  EXPECT_NE(Log().find("    日历中没有2018年的节假日安排\r\n"), std::string::npos);

  ClickTab(kCalendarPage);
  SetWindowTextGbk(Control(ControlId::EntryFirstDateBox), "2018-10-01");
  SetWindowTextGbk(Control(ControlId::EntryDescriptionBox), "国庆节");
  Click(ControlId::AddEntryButton);
  Pump();
  EXPECT_EQ(GetWindowTextGbk(label), "");
  GetWindowRect(label, &labelRect);
  GetWindowRect(log, &logRect);
  EXPECT_EQ(labelRect.bottom - labelRect.top, 0);
}

// Two tasks due at the next minute: one whose day box of today's weekday is
// clear, one that plays every day. The first is skipped with its line and
// plays nothing; the second starts with its line and its music.
class DaysAtTheMinute : public test::AppWindowTest {};

TEST_F(DaysAtTheMinute, ATaskThatDoesNotPlayTodayIsSkippedBesideOneThatPlays) {
  StartClockAt(10, 0, 57);
  const int weekday = WeekdayOf(DayNumber(DateOf(clock.Now())));

  const std::string skipped = paths.soundLibrary + "\\skipped.mp3";
  const std::string played = paths.soundLibrary + "\\played.mp3";
  SeedTasks({Task("1", "10:1", "", "1", skipped, "100", 1), Task("2", "10:1", "", "1", played, "100", 1)});
  const uint8_t otherDays = static_cast<uint8_t>(kAllWeekdays & ~(1u << weekday));
  ASSERT_TRUE(WriteFileBytes(paths.taskDaysFile, "[播放日期]\r\n0=" + WeekdaysText(otherDays) + "\r\n"));
  ASSERT_TRUE(WriteFileBytes(paths.calendarFile, "[休息日]\r\n"));

  Open();
  PassTo(10, 1, 0);
  const std::string play = fakes::PlayCall(1, played);
  ASSERT_NE(services.calls.IndexOf(play), -1) << "the task of the day did not start";
  test::PumpUntil([&] { return Log().find("任务ID：2\r\n") != std::string::npos; });

  EXPECT_EQ(services.calls.IndexOf(fakes::PlayCall(1, skipped)), -1) << "nothing of the skipped task plays";
  const std::string log = Log();
  EXPECT_NE(log.find("    今日不播放，自动跳过，任务ID：1\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("    任务开始播放，任务ID：2\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("    任务开始播放，任务ID：1\r\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace qom
