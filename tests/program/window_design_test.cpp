// The control identifiers name the controls of the design: code that says
// ControlId::EndHourBox reaches the box the design calls "组合框1时1".
#include "program/window_design.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/gbk_literals.h"

namespace qom {
namespace {

// Compares the tables that describe the main window and its menus with the values the rest of the
// program relies on. The tests look controls up by id, check that neither an id nor a name occurs
// twice, fix the order and ids of the tray menu, and list the check boxes whose state is kept in a
// file. The tables are only read, so the tests share no state and can run in any order.
TEST(WindowDesign, EveryIdentifierNamesItsDesignControl) {
  const struct {
    ControlId id;
    // The name in the design, matched character by character. The digits count: 组合框1时 is the start
    // hour and 组合框1时1 the end hour, so swapping the two would make the editor read the wrong box.
    const char* name;
  } cases[] = {
      {ControlId::Tabs, "选择夹1"},
      {ControlId::TaskList, "超级列表框1"},
      {ControlId::LogBox, "编辑框日志"},
      {ControlId::TaskIdLabel, "透明标签8"},
      {ControlId::TaskIdBox, "编辑框任务ID"},
      {ControlId::TimeGroup, "分组框1"},
      {ControlId::StartTimeLabel, "透明标签1"},
      {ControlId::StartHourBox, "组合框1时"},
      {ControlId::StartHourLabel, "透明标签2"},
      {ControlId::StartMinuteBox, "组合框1分"},
      {ControlId::StartMinuteLabel, "透明标签3"},
      {ControlId::EndTimeLabel, "透明标签4"},
      {ControlId::EndHourBox, "组合框1时1"},
      {ControlId::EndHourLabel, "透明标签5"},
      {ControlId::EndMinuteBox, "组合框1分1"},
      {ControlId::EndMinuteLabel, "透明标签6"},
      {ControlId::MusicGroup, "分组框3"},
      {ControlId::SetMusicButton, "按钮1设置音乐"},
      {ControlId::LoopCountLabel, "透明标签7"},
      {ControlId::LoopCountBox, "编辑框循环播放次数"},
      {ControlId::VolumeGroup, "分组框2"},
      {ControlId::VolumeLabel, "透明标签9"},
      {ControlId::VolumeSlider, "滑块条1"},
      {ControlId::VolumeValueLabel, "透明标签音量大小"},
      {ControlId::AddSaveButton, "按钮2"},
      {ControlId::MusicPathBox, "编辑框音乐路径"},
      {ControlId::PowerOffCheckBox, "选择框1定时关机"},
      {ControlId::PowerOffHourBox, "组合框1定时关机时"},
      {ControlId::PowerOffMinuteBox, "组合框1定时关机分"},
      {ControlId::StartAtBootCheckBox, "选择框开机启动"},
      {ControlId::CleanUpButton, "按钮1清理无用文件"},
      {ControlId::NextBellLabel, "标签下次广播"},
      {ControlId::EditorModeLabel, "标签任务状态"},
      {ControlId::MusicNameLabel, "标签音乐文件名"},
      {ControlId::WakeCheckBox, "选择框睡眠唤醒"},
      {ControlId::DaysGroup, "分组框4"},
      {ControlId::MondayBox, "选择框周一"},
      {ControlId::TuesdayBox, "选择框周二"},
      {ControlId::WednesdayBox, "选择框周三"},
      {ControlId::ThursdayBox, "选择框周四"},
      {ControlId::FridayBox, "选择框周五"},
      {ControlId::SaturdayBox, "选择框周六"},
      {ControlId::SundayBox, "选择框周日"},
      {ControlId::SkipDaysOffBox, "选择框节假日不播放"},
      {ControlId::AllYearBox, "选择框全年"},
      {ControlId::SeasonFromLabel, "透明标签从"},
      {ControlId::SeasonFirstMonthBox, "组合框起始月"},
      {ControlId::SeasonFirstMonthLabel, "透明标签起始月"},
      {ControlId::SeasonFirstDayBox, "组合框起始日"},
      {ControlId::SeasonFirstDayLabel, "透明标签起始日"},
      {ControlId::SeasonToLabel, "透明标签到"},
      {ControlId::SeasonLastMonthBox, "组合框结束月"},
      {ControlId::SeasonLastMonthLabel, "透明标签结束月"},
      {ControlId::SeasonLastDayBox, "组合框结束日"},
      {ControlId::SeasonLastDayLabel, "透明标签结束日"},
      {ControlId::WorkdaysOnlyCheckBox, "选择框仅工作日"},
      {ControlId::CalendarList, "列表框日历"},
      {ControlId::MonthCalendar, "月历"},
      {ControlId::CalendarIgnoredLabel, "透明标签忽略行数"},
      {ControlId::EntryFirstDateLabel, "透明标签开始日期"},
      {ControlId::EntryFirstDateBox, "编辑框开始日期"},
      {ControlId::EntryLastDateLabel, "透明标签结束日期"},
      {ControlId::EntryLastDateBox, "编辑框结束日期"},
      {ControlId::EntryKindLabel, "透明标签类型"},
      {ControlId::EntryKindBox, "组合框类型"},
      {ControlId::EntryWeekdayLabel, "透明标签按星期"},
      {ControlId::EntryWeekdayBox, "组合框按星期"},
      {ControlId::EntryDescriptionLabel, "透明标签说明"},
      {ControlId::EntryDescriptionBox, "编辑框说明"},
      {ControlId::AddEntryButton, "按钮添加日期"},
      {ControlId::DeleteEntryButton, "按钮删除日期"},
      {ControlId::ImportCalendarButton, "按钮导入日历"},
      {ControlId::ExportCalendarButton, "按钮导出日历"},
      {ControlId::UnmuteCheckBox, "选择框广播时取消静音"},
      {ControlId::CalendarWarningLabel, "标签日历提醒"},
      {ControlId::ChosenDatesBox, "选择框指定日期"},
      {ControlId::ChosenDatesEdit, "编辑框指定日期"},
      {ControlId::ChosenDatePicker, "日期框指定日期"},
      {ControlId::AddChosenDateButton, "按钮加入指定日期"},
      {ControlId::ExportTableButton, "按钮导出任务表"},
      {ControlId::ImportTableButton, "按钮导入任务表"},
      {ControlId::AutoTimeSyncCheckBox, "选择框自动校准时间"},
      {ControlId::SetPcClockCheckBox, "选择框同时校准电脑时间"},
      {ControlId::ClockLabel, "标签时钟"},
      {ControlId::TaskZonesLabel, "透明标签播放区域"},
      {ControlId::TaskZonesList, "列表框播放区域"},
      {ControlId::ZoneList, "列表框区域"},
      {ControlId::ZoneNameLabel, "透明标签区域名称"},
      {ControlId::ZoneNameBox, "编辑框区域名称"},
      {ControlId::ZoneAddressLabel, "透明标签区域地址"},
      {ControlId::ZoneAddressBox, "编辑框区域地址"},
      {ControlId::ZonePortLabel, "透明标签区域端口"},
      {ControlId::ZonePortBox, "编辑框区域端口"},
      {ControlId::ZoneCodecLabel, "透明标签区域编码"},
      {ControlId::ZoneCodecBox, "组合框区域编码"},
      {ControlId::ZoneTtlLabel, "透明标签区域TTL"},
      {ControlId::ZoneTtlBox, "编辑框区域TTL"},
      {ControlId::ZoneLeadLabel, "透明标签提前毫秒"},
      {ControlId::ZoneLeadBox, "编辑框提前毫秒"},
      {ControlId::ZoneEnabledBox, "选择框区域启用"},
      {ControlId::AddZoneButton, "按钮添加区域"},
      {ControlId::ChangeZoneButton, "按钮修改区域"},
      {ControlId::DeleteZoneButton, "按钮删除区域"},
      {ControlId::TestZoneButton, "按钮测试区域"},
      {ControlId::ZoneNoteLabel, "透明标签区域说明"},
  };
  // A control added to the window without a row here makes the sizes differ and ends the test.
  // Because ids are unique in the window, equal sizes and a successful lookup of each row mean
  // that no control is left out, as long as no row is repeated.
  ASSERT_EQ(std::size(cases), MainWindowControls().size());  // none left without a case
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ControlSpec* spec = FindControlSpec(c.id);
    // ASSERT rather than EXPECT, since the next line dereferences the pointer.
    ASSERT_NE(spec, nullptr);
    // The std::string makes this a comparison of text; EXPECT_EQ on two plain char pointers would
    // compare addresses, which may differ for equal literals.
    EXPECT_EQ(std::string(spec->name), c.name);
  }
}

TEST(WindowDesign, IdentifiersAndNamesAreUniqueInTheWindow) {
  std::set<ControlId> ids;
  std::set<std::string> names;
  for (const ControlSpec& spec : MainWindowControls()) {
    // insert gives false in second when the value is already in the set, so the second holder of
    // an id is the one whose name is printed. With two holders, a lookup by id could reach only
    // one of them.
    EXPECT_TRUE(ids.insert(spec.id).second) << spec.name;
    EXPECT_TRUE(names.insert(spec.name).second) << spec.name;
  }
  // No control has the id 1, and the lookup must answer that with null instead of some other
  // control.
  EXPECT_EQ(FindControlSpec(static_cast<ControlId>(1)), nullptr);
}

TEST(WindowDesign, TheTrayMenuShowsTheWindowStopsThePlayerAndExits) {
  const auto items = TrayMenuItems();
  // Must hold before the entries 0 to 3 are indexed below; a shorter menu would be read past its
  // end.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].id, kTrayMenuShowWindow);
  EXPECT_EQ(std::string(items[0].text), "显示主窗口");
  EXPECT_EQ(items[1].id, kTrayMenuStopPlayback);
  EXPECT_EQ(std::string(items[1].text), "停止当前播放");
  EXPECT_EQ(items[2].id, 0) << "a separator keeps Exit apart";
  EXPECT_EQ(items[3].id, kTrayMenuExit);
  EXPECT_EQ(std::string(items[3].text), "退出");
  // No id of the task menu, which the window's commands tell apart by id.
  for (const MenuItemSpec& tray : items) {
    // Each tray item is compared with each task item. A shared id would let one click be taken for
    // a command of the other menu.
    for (const MenuItemSpec& task : TaskMenuItems()) {
      // Id 0 stands for the separator, which carries no command, so a 0 in both menus does no
      // harm.
      if (tray.id != 0) {
        EXPECT_NE(tray.id, task.id) << tray.text;
      }
    }
  }
}

// The day group's boxes are the editor's, not settings: the check-box file
// keeps every other box, the new "仅工作日" among them.
TEST(WindowDesign, TheCheckBoxFileKeepsEveryBoxButTheEditorsDayGroup) {
  std::set<std::string> kept;
  for (const ControlSpec& spec : MainWindowControls()) {
    // The question is put to every control, not just to check boxes, so a label or button that was
    // accepted by mistake would turn up as an extra name.
    if (IsKeptCheckBox(spec)) kept.insert(spec.name);
  }
  // Comparing whole sets catches a missing box as well as one too many. ZoneEnabledBox is absent
  // like the day boxes, since its value belongs to a zone and is saved with it as 启用. A new check
  // box that is to be remembered has to be added here.
  EXPECT_EQ(kept, (std::set<std::string>{"选择框1定时关机", "选择框开机启动", "选择框睡眠唤醒", "选择框仅工作日",
                                             "选择框广播时取消静音", "选择框自动校准时间", "选择框同时校准电脑时间"}));
}

}  // namespace
}  // namespace qom
