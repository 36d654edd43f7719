// Chosen dates and the task table's CSV file in the real window: the Add
// tab's "指定日期" row with its date picker, the list's column, and the
// Settings tab's 导出任务表 and 导入任务表 through their dialogs and boxes.
#include <gtest/gtest.h>

#include "common/gbk_literals.h"
#include "support/app_window_fixture.h"
#include "support/fake_services.h"

namespace qom {
namespace {

using test::Describe;
using test::ReadFileBytes;
using test::WriteFileBytes;

class ChosenDatesAndCsvTest : public test::AppWindowTest {
 protected:
  std::string DaysCell(int row) {
    // Room for 255 characters and the null; a longer text would be cut.
    wchar_t text[256] = {};
    ListView_GetItemText(Control(ControlId::TaskList), row, kDaysColumnIndex, text, 256);
    return NarrowToGbk(text);
  }
  std::string Cell(int row, Column column) {
    wchar_t text[512] = {};
    ListView_GetItemText(Control(ControlId::TaskList), row, ColumnIndex(column), text, 512);
    return NarrowToGbk(text);
  }
  int Rows() { return ListView_GetItemCount(Control(ControlId::TaskList)); }
};

// Follows chosen dates from the input row to the list and the days file, then back into the form
// for the next task.
TEST_F(ChosenDatesAndCsvTest, ChosenDatesAreTypedPickedAndShownInTheList) {
  const std::string ring = LibraryFile("ring.mp3");
  Open();
  ClickTab(kAddPage);
  EXPECT_FALSE(IsWindowEnabled(Control(ControlId::ChosenDatesEdit)));
  EXPECT_FALSE(IsWindowEnabled(Control(ControlId::AddChosenDateButton)));
  Click(ControlId::ChosenDatesBox);
  Pump();
  EXPECT_TRUE(IsWindowEnabled(Control(ControlId::ChosenDatesEdit)));
  EXPECT_TRUE(IsWindowEnabled(Control(ControlId::ChosenDatePicker)));
  EXPECT_FALSE(IsWindowEnabled(Control(ControlId::MondayBox))) << "the weekdays do not count for chosen dates";
  EXPECT_FALSE(IsWindowEnabled(Control(ControlId::AllYearBox)));

  // Typed out of order and with a full-width comma; the picked date is then added to this text.
  SetWindowTextGbk(Control(ControlId::ChosenDatesEdit), "2018-06-08，2018-06-07");
  SYSTEMTIME picked{};
  picked.wYear = 2018;
  picked.wMonth = 6;
  picked.wDay = 9;
  SendMessageW(Control(ControlId::ChosenDatePicker), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&picked));
  Click(ControlId::AddChosenDateButton);
  Pump();
  // Adding a date rewrites the whole field: sorted, with plain commas.
  EXPECT_EQ(Text(ControlId::ChosenDatesEdit), "2018-06-07,2018-06-08,2018-06-09");

  SetWindowTextGbk(Control(ControlId::MusicPathBox), ring);
  SelectItem(ControlId::StartHourBox, 8);
  SelectItem(ControlId::EndHourBox, 9);
  Click(ControlId::AddSaveButton);
  Pump();
  // The list shows month and day without the year, while the file below keeps full dates.
  EXPECT_EQ(DaysCell(0), "指定：06-07、06-08、06-09");
  // The key is the task's row counted from 0, not its number.
  EXPECT_NE(ReadFileBytes(paths.taskDaysFile).find("[指定日期]\r\n0=2018-06-07,2018-06-08,2018-06-09\r\n"),
            std::string::npos)
      << ReadFileBytes(paths.taskDaysFile);

  // The next new task starts from these days: the box ticked, the dates there.
  ClickTab(kHomePage);
  ClickTab(kAddPage);
  EXPECT_EQ(SendMessageW(Control(ControlId::ChosenDatesBox), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(Text(ControlId::ChosenDatesEdit), "2018-06-07,2018-06-08,2018-06-09");
}

// One table goes through four steps that build on each other: export, a refused import, an import
// that appends, and one that replaces everything with the first export.
TEST_F(ChosenDatesAndCsvTest, ATableIsExportedAndImportedThroughTheDialogs) {
  const std::string ring = LibraryFile("ring.mp3");
  Open();
  ClickTab(kAddPage);
  SetWindowTextGbk(Control(ControlId::MusicPathBox), ring);
  SelectItem(ControlId::StartHourBox, 8);
  SelectItem(ControlId::EndHourBox, 9);
  Click(ControlId::AddSaveButton);
  Pump();
  ASSERT_EQ(Rows(), 1);
  ClickTab(kSettingsPage);

  const std::string exported = run + "\\导出任务表.csv";
  const std::vector<std::string> saved = Describe(WithModals(
      {test::OpenFile(WidenGbk(exported)), test::PressButton(IDOK)}, [&] { Click(ControlId::ExportTableButton); }));
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_NE(saved[1].find("任务表已导出：" + exported), std::string::npos) << saved[1];
  const std::string file = ReadFileBytes(exported);
  // The length counts GBK bytes: four for each two-character heading and one for each comma make
  // 10.
  EXPECT_EQ(file.substr(0, 10), "启用,编号,") << file;
  // Times are written without leading zeros, so eight o'clock is 8:0.
  EXPECT_NE(file.find("\r\n否,1,8:0,9:0,0," + ring + ",100,1234567,是,,\r\n"), std::string::npos) << file;

  // A wrong row: one box names it, nothing changes.
  const std::string wrong = run + "\\课表.csv";
  // The second task's start time has a full-width colon. The first task is valid, yet it must not
  // be added either: one bad row refuses the whole file.
  ASSERT_TRUE(WriteFileBytes(wrong, "启用,编号,开始时间,结束时间,音乐文件\r\n是,1,7:50,7:55,a.mp3\r\n是,2,8：6,8:45,a.mp3\r\n"));
  const std::vector<std::string> refused = Describe(WithModals(
      {test::OpenFile(WidenGbk(wrong)), test::PressButton(IDOK)}, [&] { Click(ControlId::ImportTableButton); }));
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_NE(refused[1].find("第3行：开始时间“8：6”无效"), std::string::npos) << refused[1];
  EXPECT_EQ(Rows(), 1);

  // Added after the table, with the next numbers; the music beside the file
  // goes into the library.
  const std::string good = run + "\\考试.csv";
  // The content is just a marker by which the copy in the library is recognised further down.
  ASSERT_TRUE(WriteFileBytes(run + "\\考试铃.mp3", "ID3"));
  // The music path points to another drive, so the file has to be found by its name in the folder
  // of the CSV.
  ASSERT_TRUE(WriteFileBytes(good, "启用,编号,开始时间,结束时间,音乐文件,星期,指定日期\r\n"
                                   "是,1,9:00,9:05,F:\\旧\\考试铃.mp3,,2018-06-07\r\n"
                                   "否,2,11:30,11:35,,12345,\r\n"));
  // IDNO is the answer that appends; the rows already there stay.
  const std::vector<std::string> asked = Describe(WithModals(
      {test::OpenFile(WidenGbk(good)), test::PressButton(IDNO)}, [&] { Click(ControlId::ImportTableButton); }));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(asked[1].find("导入2个任务：\r\n“是”：替换现有任务\r\n“否”：追加到现有任务"), std::string::npos) << asked[1];
  Pump();
  ASSERT_EQ(Rows(), 3);
  // Numbers 1 and 2 in the file become 2 and 3, because number 1 is taken.
  EXPECT_EQ(Cell(1, Column::TaskId), "2");
  EXPECT_EQ(Cell(2, Column::TaskId), "3");
  EXPECT_EQ(DaysCell(1), "指定：06-07");
  EXPECT_EQ(DaysCell(2), "一二三四五");
  const std::string music = Cell(1, Column::MusicPath);
  // Only the folder is compared, so the test doesn't fix the name the copy gets there.
  EXPECT_EQ(music.substr(0, paths.soundLibrary.size()), paths.soundLibrary) << music;
  EXPECT_EQ(ReadFileBytes(music), "ID3");
  // Number 2 stands in row 1, so its dates are stored under key 1.
  EXPECT_NE(ReadFileBytes(paths.taskDaysFile).find("[指定日期]\r\n1=2018-06-07\r\n"), std::string::npos)
      << ReadFileBytes(paths.taskDaysFile);
  EXPECT_NE(Log().find("    导入任务表，任务数：2"), std::string::npos) << Log();

  // Replacing it with the exported file gives the first table back.
  const std::vector<std::string> replaced = Describe(WithModals(
      {test::OpenFile(WidenGbk(exported)), test::PressButton(IDYES)}, [&] { Click(ControlId::ImportTableButton); }));
  ASSERT_EQ(replaced.size(), 2u);
  Pump();
  ASSERT_EQ(Rows(), 1);
  EXPECT_EQ(Cell(0, Column::MusicPath), ring);
  EXPECT_EQ(DaysCell(0), "每天，节假日停");
}

}  // namespace
}  // namespace qom
