// The next-bell line on the Home tab, the wake timer of the Settings tab and
// what the Add tab says, in the real window. The clock reads Wednesday
// 2018-05-09 10:00 when a test starts.
#include <gtest/gtest.h>

#include <cstdio>

#include "common/gbk_literals.h"
#include "support/app_window_fixture.h"

namespace qom {
namespace {

using test::Describe;
using test::Task;

std::string TimeText(const std::optional<LocalTime>& t) {
  if (!t) return "none";
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t->year, t->month, t->day, t->hour, t->minute,
                t->second);
  return text;
}

class NextBellTest : public test::AppWindowTest {
 protected:
  std::string Line() { return Text(ControlId::NextBellLabel); }
  // Space on the focused row ticks its box, as a click on the box does.
  void TickRow(int row) {
    HWND list = Control(ControlId::TaskList);
    SetFocus(list);
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
    SendMessageW(list, WM_KEYUP, VK_SPACE, 0);
    Pump();
  }
  void SetTimes(int startHour, int startMinute, int endHour, int endMinute) {
    SelectItem(ControlId::StartHourBox, startHour);
    SelectItem(ControlId::StartMinuteBox, startMinute);
    SelectItem(ControlId::EndHourBox, endHour);
    SelectItem(ControlId::EndMinuteBox, endMinute);
  }
  std::vector<std::string> SaveAnswering(std::vector<test::ModalStep> steps) {
    return Describe(WithModals(std::move(steps), [&] { Click(ControlId::AddSaveButton); }));
  }
  bool Ticked(ControlId box) { return SendMessageW(Control(box), BM_GETCHECK, 0, 0) == BST_CHECKED; }
};

TEST_F(NextBellTest, TheLineFollowsAddingTickingAndDeletingOfTasks) {
  const std::string bell = LibraryFile("20180101080000上课铃.mp3");
  SeedTasks({Task("1", "9:00", "9:01", "0", bell, "100", 1)});  // earlier today: passed
  Open();
  EXPECT_EQ(Line(), "下次广播：周四 05-10 09:00 任务ID：1 上课铃.mp3");
  EXPECT_EQ(app->NextBellLineText(), Line()) << "the tray's text is the line's";

  ClickTab(kAddPage);
  SetTimes(12, 30, 12, 31);
  SetWindowTextGbk(Control(ControlId::MusicPathBox), bell);
  EXPECT_TRUE(SaveAnswering({test::PressButton(IDOK)}).empty());
  EXPECT_EQ(Line(), "下次广播：周四 05-10 09:00 任务ID：1 上课铃.mp3") << "a new task is not enabled";

  TickRow(1);
  EXPECT_EQ(Line(), "下次广播：周三 12:30 任务ID：2 上课铃.mp3");
  TickRow(1);
  EXPECT_EQ(Line(), "下次广播：周四 05-10 09:00 任务ID：1 上课铃.mp3");
  TickRow(0);
  EXPECT_EQ(Line(), "下次广播：无");
}

// In the last hour before the bell the line counts down with the
// scheduler's seconds.
TEST_F(NextBellTest, TheLineCountsDownInTheLastHour) {
  SeedTasks({Task("1", "10:05", "10:06", "0", LibraryFile("20180101080000上课铃.mp3"), "100", 1)});
  Open();
  EXPECT_EQ(Line(), "下次广播：10:05 任务ID：1 上课铃.mp3（还有 5 分 00 秒）");
  PassSeconds(3);
  EXPECT_TRUE(test::PumpUntil([&] { return Line() == "下次广播：10:05 任务ID：1 上课铃.mp3（还有 4 分 57 秒）"; }))
      << Line();
}

// Opened two seconds before 10:01 with a task at 10:01: once the first
// second of 10:01 has passed, the line names tomorrow's bell by itself.
TEST_F(NextBellTest, TheLineMovesOnWhenTheMinuteOfItsBellHasBegun) {
  SeedTasks({Task("3", "10:01", "10:02", "0", LibraryFile("a.mp3"), "100", 1)});
  StartClockAt(10, 0, 58);
  Open();
  EXPECT_EQ(Line(), "下次广播：10:01 任务ID：3 a.mp3（还有 0 分 02 秒）");
  PassTo(10, 1, 1);
  EXPECT_TRUE(test::PumpUntil([&] { return Line() == "下次广播：周四 05-10 10:01 任务ID：3 a.mp3"; }, 8000)) << Line();
}

TEST_F(NextBellTest, TickingTheWakeBoxSetsTheTimerAMinuteAheadAndClearingItCancels) {
  SeedTasks({Task("1", "12:00", "12:01", "0", LibraryFile("a.mp3"), "100", 1)});
  Open();
  ClickTab(kSettingsPage);
  ASSERT_NE(app->Wake(), nullptr);
  EXPECT_FALSE(Ticked(ControlId::WakeCheckBox)) << "off by default";
  EXPECT_EQ(TimeText(app->Wake()->SetTo()), "none");

  Click(ControlId::WakeCheckBox);
  Pump();
  EXPECT_EQ(TimeText(app->Wake()->SetTo()), "2018-05-09 11:59:00");
  EXPECT_NE(test::ReadFileBytes(paths.checkBoxFile).find("选择框睡眠唤醒=真"), std::string::npos)
      << test::ReadFileBytes(paths.checkBoxFile);

  // A resume sets it again; the time stays.
  SendMessageW(app->Window().Handle(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
  EXPECT_EQ(TimeText(app->Wake()->SetTo()), "2018-05-09 11:59:00");

  Click(ControlId::WakeCheckBox);
  Pump();
  EXPECT_EQ(TimeText(app->Wake()->SetTo()), "none");
  EXPECT_NE(test::ReadFileBytes(paths.checkBoxFile).find("选择框睡眠唤醒=假"), std::string::npos);
}

TEST_F(NextBellTest, ThePowerOffEarlierThanTheBellSetsTheWakeTime) {
  SeedTasks({Task("1", "12:00", "12:01", "0", LibraryFile("a.mp3"), "100", 1)});
  Open();
  SelectItem(ControlId::PowerOffHourBox, 11);
  SelectItem(ControlId::PowerOffMinuteBox, 15);
  Click(ControlId::PowerOffCheckBox);
  Click(ControlId::WakeCheckBox);
  Pump();
  EXPECT_EQ(TimeText(app->Wake()->SetTo()), "2018-05-09 11:14:00");
}

TEST_F(NextBellTest, TheAddTabSaysWhetherItMakesANewTaskOrChangesOne) {
  SeedTasks({Task("4", "8:00", "8:01", "0", LibraryFile("bell.mp3"), "100", 1)});
  Open();
  ClickTab(kAddPage);
  EXPECT_EQ(Text(ControlId::EditorModeLabel), "新建任务");
  EXPECT_EQ(Text(ControlId::MusicNameLabel), "未选择音乐");

  ClickTab(kHomePage);
  WithModals({test::ChooseMenuItem(kMenuEditTask)}, [&] { RightPressOnRow(0); });
  EXPECT_EQ(app->Window().CurrentTab(), kAddPage);
  EXPECT_EQ(Text(ControlId::EditorModeLabel), "修改任务：4");
  EXPECT_EQ(Text(ControlId::MusicNameLabel), "bell.mp3");
}

// The box names the task that is heard: the later row. A new task is not
// enabled yet and rings at no minute, so saving it says nothing.
TEST_F(NextBellTest, SavingAnEnabledTaskOfTheSameMinuteAsAnotherNamesTheOneHeardAndStillSaves) {
  const std::string bell = LibraryFile("bell.mp3");
  SeedTasks({Task("1", "8:00", "8:01", "0", bell, "100", 1), Task("2", "8:00", "8:05", "0", bell, "100", 1),
             Task("3", "9:00", "9:05", "0", bell, "100", 0)});
  Open();
  const struct {
    int row;
    const char* box;  // "" for none
  } cases[] = {
      {0, "box: 注意： / 与任务ID：2 同时开始，届时只播放任务ID：2 / OK / information"},
      {1, "box: 注意： / 与任务ID：1 同时开始，届时只播放任务ID：2 / OK / information"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    ClickTab(kHomePage);
    WithModals({test::ChooseMenuItem(kMenuEditTask)}, [&] { RightPressOnRow(c.row); });
    ASSERT_EQ(app->Window().CurrentTab(), kAddPage);
    EXPECT_EQ(SaveAnswering({test::PressButton(IDOK)}), std::vector<std::string>{c.box});
    EXPECT_EQ(app->Table().RowCount(), 3);
  }

  ClickTab(kAddPage);
  SetTimes(8, 0, 8, 2);
  SetWindowTextGbk(Control(ControlId::MusicPathBox), bell);
  EXPECT_TRUE(SaveAnswering({}).empty()) << "a new task is not enabled: no box";
  ASSERT_EQ(app->Table().RowCount(), 4);
  EXPECT_EQ(app->Table().CellText(3, Column::StartTime), "8:0");
}

TEST_F(NextBellTest, TheMusicAndDaysCellsTipsAreTheirWholeTexts) {
  const std::string bell = LibraryFile("20180101080000一个很长的文件名.mp3");
  SeedTasks({Task("1", "8:00", "8:01", "0", bell, "100", 1)});
  Open();
  HWND list = Control(ControlId::TaskList);
  EXPECT_TRUE(ListView_GetExtendedListViewStyle(list) & LVS_EX_INFOTIP);
  const struct {
    int subItem;
    std::wstring expected;
  } cases[] = {
      {ColumnIndex(Column::MusicPath), WidenGbk(bell)},
      // The short days column: its whole name and the row's days.
      {kDaysColumnIndex, WidenGbk("播放日期：" + TaskDaysColumnText(kTaskDaysOfOldRows))},
      {ColumnIndex(Column::TaskId), L"kept"},  // other cells keep the list's own tip
  };
  for (const auto& c : cases) {
    wchar_t buffer[INFOTIPSIZE] = L"kept";
    NMLVGETINFOTIPW tip{};
    tip.hdr.hwndFrom = list;
    tip.hdr.idFrom = static_cast<UINT_PTR>(ControlId::TaskList);
    tip.hdr.code = LVN_GETINFOTIPW;
    tip.pszText = buffer;
    tip.cchTextMax = INFOTIPSIZE;
    tip.iItem = 0;
    tip.iSubItem = c.subItem;
    SendMessageW(app->Window().Handle(), WM_NOTIFY, tip.hdr.idFrom, reinterpret_cast<LPARAM>(&tip));
    EXPECT_EQ(std::wstring(buffer), c.expected) << c.subItem;
  }
}

}  // namespace
}  // namespace qom
