#include "program/window_design.h"

#include "common/gbk_literals.h"

namespace qom {

const char* const kMainWindowTitle = "QOM定时广播 - 1.0.01";
const char* const kTabTitles[kTabPageCount] = {"主页", "添加", "设置", "日历", "区域"};

namespace {

using K = ControlKind;
using I = ControlId;

// Control order: the order of creation, of the Tab key and of the check-box
// search (the power-off box comes before the start-at-boot box).
constexpr ControlSpec kControls[] = {
    {I::Tabs, "选择夹1", K::Tab, -1, "", 8, 0, 768, 480, "", kNoOption},

    // Home
    {I::TaskList, "超级列表框1", K::ListView, 0, "", 28, 7, 732, 233, "", kNoOption},
    {I::LogBox, "编辑框日志", K::Edit, 0, "", 29, 244, 731, 197, "", kMultiline | kReadOnly},

    // Add
    {I::TaskIdLabel, "透明标签8", K::Label, 1, "", 40, 11, 56, 32, "任务ID", kNoOption},
    {I::TaskIdBox, "编辑框任务ID", K::Edit, 1, "", 92, 15, 28, 24, "", kReadOnly | kDisabled},
    {I::TimeGroup, "分组框1", K::GroupBox, 1, "", 31, 55, 729, 72, "    一丶设置时间", kNoOption},
    {I::StartTimeLabel, "透明标签1", K::Label, 1, "分组框1", 20, 24, 96, 32, "开始播放时间", kNoOption},
    {I::StartHourBox, "组合框1时", K::ComboBox, 1, "分组框1", 100, 30, 64, 20, "", kNoOption},
    {I::StartHourLabel, "透明标签2", K::Label, 1, "分组框1", 168, 24, 16, 32, "时", kNoOption},
    {I::StartMinuteBox, "组合框1分", K::ComboBox, 1, "分组框1", 188, 30, 64, 20, "", kNoOption},
    {I::StartMinuteLabel, "透明标签3", K::Label, 1, "分组框1", 260, 24, 16, 32, "分", kNoOption},
    {I::EndTimeLabel, "透明标签4", K::Label, 1, "分组框1", 284, 26, 96, 32, "结束播放时间", kNoOption},
    {I::EndHourBox, "组合框1时1", K::ComboBox, 1, "分组框1", 364, 32, 64, 20, "", kNoOption},
    {I::EndHourLabel, "透明标签5", K::Label, 1, "分组框1", 436, 26, 16, 32, "时", kNoOption},
    {I::EndMinuteBox, "组合框1分1", K::ComboBox, 1, "分组框1", 452, 32, 64, 20, "", kNoOption},
    {I::EndMinuteLabel, "透明标签6", K::Label, 1, "分组框1", 524, 26, 16, 32, "分", kNoOption},
    {I::MusicGroup, "分组框3", K::GroupBox, 1, "", 31, 135, 729, 72, "    二丶设置音乐", kNoOption},
    {I::SetMusicButton, "按钮1设置音乐", K::Button, 1, "分组框3", 16, 24, 88, 29, "设置音乐", kNoOption},
    {I::LoopCountLabel, "透明标签7", K::Label, 1, "分组框3", 135, 21, 216, 32,
     "是否循环播放（默认0循环到结束播放）\r\n", kNoOption},
    {I::LoopCountBox, "编辑框循环播放次数", K::Edit, 1, "分组框3", 351, 23, 72, 24, "0", kDigitsAndMinus},
    {I::VolumeGroup, "分组框2", K::GroupBox, 1, "", 31, 216, 729, 72, "    三丶设置音量", kNoOption},
    {I::VolumeLabel, "透明标签9", K::Label, 1, "分组框2", 9, 25, 80, 32, "音量大小:", kNoOption},
    {I::VolumeSlider, "滑块条1", K::Slider, 1, "分组框2", 73, 22, 536, 40, "", kNoOption},
    {I::VolumeValueLabel, "透明标签音量大小", K::Label, 1, "分组框2", 625, 18, 80, 32, "", kNoOption},
    {I::AddSaveButton, "按钮2", K::Button, 1, "", 668, 304, 88, 32, "添加保存", kNoOption},
    {I::MusicPathBox, "编辑框音乐路径", K::Edit, 1, "", 42, 420, 38, 20, "", kHidden},
    // Below the volume group, left of the save button.
    {I::DaysGroup, "分组框4", K::GroupBox, 1, "", 31, 296, 625, 100, "    四丶设置日期", kNoOption},
    {I::MondayBox, "选择框周一", K::CheckBox, 1, "分组框4", 20, 24, 40, 24, "一", kEditorState},
    {I::TuesdayBox, "选择框周二", K::CheckBox, 1, "分组框4", 64, 24, 40, 24, "二", kEditorState},
    {I::WednesdayBox, "选择框周三", K::CheckBox, 1, "分组框4", 108, 24, 40, 24, "三", kEditorState},
    {I::ThursdayBox, "选择框周四", K::CheckBox, 1, "分组框4", 152, 24, 40, 24, "四", kEditorState},
    {I::FridayBox, "选择框周五", K::CheckBox, 1, "分组框4", 196, 24, 40, 24, "五", kEditorState},
    {I::SaturdayBox, "选择框周六", K::CheckBox, 1, "分组框4", 240, 24, 40, 24, "六", kEditorState},
    {I::SundayBox, "选择框周日", K::CheckBox, 1, "分组框4", 284, 24, 40, 24, "日", kEditorState},
    {I::SkipDaysOffBox, "选择框节假日不播放", K::CheckBox, 1, "分组框4", 344, 24, 120, 24, "节假日不播放", kEditorState},
    {I::AllYearBox, "选择框全年", K::CheckBox, 1, "分组框4", 20, 60, 56, 24, "全年", kEditorState},
    {I::SeasonFromLabel, "透明标签从", K::Label, 1, "分组框4", 84, 64, 16, 20, "从", kNoOption},
    {I::SeasonFirstMonthBox, "组合框起始月", K::ComboBox, 1, "分组框4", 104, 60, 52, 200, "", kNoOption},
    {I::SeasonFirstMonthLabel, "透明标签起始月", K::Label, 1, "分组框4", 160, 64, 16, 20, "月", kNoOption},
    {I::SeasonFirstDayBox, "组合框起始日", K::ComboBox, 1, "分组框4", 180, 60, 52, 200, "", kNoOption},
    {I::SeasonFirstDayLabel, "透明标签起始日", K::Label, 1, "分组框4", 236, 64, 16, 20, "日", kNoOption},
    {I::SeasonToLabel, "透明标签到", K::Label, 1, "分组框4", 268, 64, 16, 20, "到", kNoOption},
    {I::SeasonLastMonthBox, "组合框结束月", K::ComboBox, 1, "分组框4", 288, 60, 52, 200, "", kNoOption},
    {I::SeasonLastMonthLabel, "透明标签结束月", K::Label, 1, "分组框4", 344, 64, 16, 20, "月", kNoOption},
    {I::SeasonLastDayBox, "组合框结束日", K::ComboBox, 1, "分组框4", 364, 60, 52, 200, "", kNoOption},
    {I::SeasonLastDayLabel, "透明标签结束日", K::Label, 1, "分组框4", 420, 64, 16, 20, "日", kNoOption},

    // Settings
    {I::PowerOffCheckBox, "选择框1定时关机", K::CheckBox, 2, "", 51, 65, 76, 32, "定时关机", kNoOption},
    {I::PowerOffHourBox, "组合框1定时关机时", K::ComboBox, 2, "", 136, 70, 64, 20, "", kNoOption},
    {I::PowerOffMinuteBox, "组合框1定时关机分", K::ComboBox, 2, "", 224, 70, 64, 20, "", kNoOption},
    {I::StartAtBootCheckBox, "选择框开机启动", K::CheckBox, 2, "", 48, 16, 96, 24, "开机启动", kNoOption},
    {I::CleanUpButton, "按钮1清理无用文件", K::Button, 2, "", 139, 10, 112, 32, "清理无用音乐文件", kNoOption},

    // Later additions: the next bell under the log, what the Add tab edits
    // and which music it holds, waking the PC for a bell.
    {I::NextBellLabel, "标签下次广播", K::Label, 0, "", 29, 461, 731, 16, "下次广播：无", kNoOption},
    {I::EditorModeLabel, "标签任务状态", K::Label, 1, "", 136, 17, 240, 24, "新建任务", kNoOption},
    {I::MusicNameLabel, "标签音乐文件名", K::Label, 1, "分组框3", 440, 26, 280, 24, "未选择音乐", kNoOption},
    {I::WakeCheckBox, "选择框睡眠唤醒", K::CheckBox, 2, "", 51, 112, 160, 32, "睡眠时唤醒电脑", kNoOption},
    // Beside the power-off time: the power-off only on days that are not days off.
    {I::WorkdaysOnlyCheckBox, "选择框仅工作日", K::CheckBox, 2, "", 304, 65, 96, 32, "仅工作日", kNoOption},
    // Ticked as designed: a muted PC is unmuted for a broadcast.
    {I::UnmuteCheckBox, "选择框广播时取消静音", K::CheckBox, 2, "", 48, 150, 160, 24, "广播时取消静音", kChecked},
    // True time: the bell on the time servers' time (ticked as designed),
    // and the Windows clock set by it too; the clock line above the next bell's.
    {I::AutoTimeSyncCheckBox, "选择框自动校准时间", K::CheckBox, 2, "", 48, 186, 160, 24, "自动校准时间", kChecked},
    {I::SetPcClockCheckBox, "选择框同时校准电脑时间", K::CheckBox, 2, "", 48, 222, 200, 24, "同时校准电脑时间", kNoOption},
    {I::ClockLabel, "标签时钟", K::Label, 0, "", 29, 443, 731, 16, "", kNoOption},

    // Calendar
    {I::CalendarList, "列表框日历", K::ListBox, 3, "", 28, 10, 460, 300, "", kNoOption},
    {I::MonthCalendar, "月历", K::MonthCalendar, 3, "", 500, 10, 260, 180, "", kNoOption},
    {I::CalendarIgnoredLabel, "透明标签忽略行数", K::Label, 3, "", 500, 200, 260, 48, "", kNoOption},
    {I::EntryFirstDateLabel, "透明标签开始日期", K::Label, 3, "", 28, 324, 64, 20, "开始日期", kNoOption},
    {I::EntryFirstDateBox, "编辑框开始日期", K::Edit, 3, "", 96, 320, 100, 24, "", kNoOption},
    {I::EntryLastDateLabel, "透明标签结束日期", K::Label, 3, "", 208, 324, 64, 20, "结束日期", kNoOption},
    {I::EntryLastDateBox, "编辑框结束日期", K::Edit, 3, "", 276, 320, 100, 24, "", kNoOption},
    {I::EntryKindLabel, "透明标签类型", K::Label, 3, "", 388, 324, 32, 20, "类型", kNoOption},
    {I::EntryKindBox, "组合框类型", K::ComboBox, 3, "", 424, 320, 80, 120, "", kNoOption},
    {I::EntryWeekdayLabel, "透明标签按星期", K::Label, 3, "", 516, 324, 64, 20, "按星期", kNoOption},
    {I::EntryWeekdayBox, "组合框按星期", K::ComboBox, 3, "", 584, 320, 80, 200, "", kNoOption},
    {I::EntryDescriptionLabel, "透明标签说明", K::Label, 3, "", 28, 364, 64, 20, "说明", kNoOption},
    {I::EntryDescriptionBox, "编辑框说明", K::Edit, 3, "", 96, 360, 408, 24, "", kNoOption},
    {I::AddEntryButton, "按钮添加日期", K::Button, 3, "", 516, 358, 72, 28, "添加日期", kNoOption},
    {I::DeleteEntryButton, "按钮删除日期", K::Button, 3, "", 596, 358, 72, 28, "删除日期", kNoOption},
    {I::ImportCalendarButton, "按钮导入日历", K::Button, 3, "", 516, 400, 72, 28, "导入日历", kNoOption},
    {I::ExportCalendarButton, "按钮导出日历", K::Button, 3, "", 596, 400, 72, 28, "导出日历", kNoOption},

    // Home: the line that says the calendar runs out. No room of its own in
    // the design: while it has a text, the window gives it the log box's
    // last line (CalendarWarningWin).
    {I::CalendarWarningLabel, "标签日历提醒", K::Label, 0, "", 29, 459, 731, 0, "", kNoOption},
    // Add: chosen dates. The box closes the day group's first row; the dates
    // as typed, the picker and its button are a row under the group, as wide
    // as it, enabled while the box is ticked (the editor sets it from the start).
    {I::ChosenDatesBox, "选择框指定日期", K::CheckBox, 1, "分组框4", 476, 24, 88, 24, "指定日期", kEditorState},
    {I::ChosenDatesEdit, "编辑框指定日期", K::Edit, 1, "", 43, 404, 440, 24, "", kNoOption},
    {I::ChosenDatePicker, "日期框指定日期", K::DatePicker, 1, "", 491, 404, 104, 24, "", kNoOption},
    {I::AddChosenDateButton, "按钮加入指定日期", K::Button, 1, "", 601, 402, 55, 28, "加入", kNoOption},

    // Settings: beside the clean-up button, the task table to and from CSV.
    {I::ExportTableButton, "按钮导出任务表", K::Button, 2, "", 259, 10, 96, 32, "导出任务表", kNoOption},
    {I::ImportTableButton, "按钮导入任务表", K::Button, 2, "", 363, 10, 96, 32, "导入任务表", kNoOption},
    // Add: where the task rings, under the save button: 本机 and each zone,
    // a click choosing or clearing one.
    {I::TaskZonesLabel, "透明标签播放区域", K::Label, 1, "", 668, 344, 88, 20, "播放区域", kNoOption},
    {I::TaskZonesList, "列表框播放区域", K::ListBox, 1, "", 668, 366, 88, 100, "", kMultiSelect},

    // Zones: the list, the fields of a zone, its buttons.
    {I::ZoneList, "列表框区域", K::ListBox, 4, "", 28, 10, 732, 220, "", kNoOption},
    {I::ZoneNameLabel, "透明标签区域名称", K::Label, 4, "", 28, 248, 40, 20, "名称", kNoOption},
    {I::ZoneNameBox, "编辑框区域名称", K::Edit, 4, "", 72, 244, 160, 24, "", kNoOption},
    {I::ZoneAddressLabel, "透明标签区域地址", K::Label, 4, "", 248, 248, 40, 20, "地址", kNoOption},
    {I::ZoneAddressBox, "编辑框区域地址", K::Edit, 4, "", 292, 244, 136, 24, "", kNoOption},
    {I::ZonePortLabel, "透明标签区域端口", K::Label, 4, "", 444, 248, 40, 20, "端口", kNoOption},
    {I::ZonePortBox, "编辑框区域端口", K::Edit, 4, "", 488, 244, 64, 24, "", kNoOption},
    {I::ZoneCodecLabel, "透明标签区域编码", K::Label, 4, "", 568, 248, 40, 20, "编码", kNoOption},
    {I::ZoneCodecBox, "组合框区域编码", K::ComboBox, 4, "", 612, 244, 80, 120, "", kNoOption},
    {I::ZoneTtlLabel, "透明标签区域TTL", K::Label, 4, "", 28, 288, 40, 20, "TTL", kNoOption},
    {I::ZoneTtlBox, "编辑框区域TTL", K::Edit, 4, "", 72, 284, 48, 24, "", kNoOption},
    {I::ZoneLeadLabel, "透明标签提前毫秒", K::Label, 4, "", 136, 288, 72, 20, "提前毫秒", kNoOption},
    {I::ZoneLeadBox, "编辑框提前毫秒", K::Edit, 4, "", 212, 284, 64, 24, "", kNoOption},
    {I::ZoneEnabledBox, "选择框区域启用", K::CheckBox, 4, "", 292, 284, 64, 24, "启用", kEditorState | kChecked},
    {I::AddZoneButton, "按钮添加区域", K::Button, 4, "", 28, 328, 80, 28, "添加区域", kNoOption},
    {I::ChangeZoneButton, "按钮修改区域", K::Button, 4, "", 116, 328, 80, 28, "修改区域", kNoOption},
    {I::DeleteZoneButton, "按钮删除区域", K::Button, 4, "", 204, 328, 80, 28, "删除区域", kNoOption},
    {I::TestZoneButton, "按钮测试区域", K::Button, 4, "", 292, 328, 72, 28, "测试", kNoOption},
    {I::ZoneNoteLabel, "透明标签区域说明", K::Label, 4, "", 28, 372, 732, 40,
     "测试：向所选区域发送两秒测试音，可用来核对地址、端口和编码，并估计音箱自身的延迟。", kNoOption},
};

constexpr const char* kEntryKinds[] = {"休息日", "上班日", "停铃日"};
constexpr const char* kEntryWeekdays[] = {"本日", "周一", "周二", "周三", "周四", "周五", "周六", "周日"};
constexpr const char* kZoneCodecs[] = {"PCMU", "PCMA", "G722"};

constexpr MenuItemSpec kTaskMenu[] = {
    {kMenuEditTask, "编辑任务"},
    {0, "-"},
    {kMenuTestMusic, kTestMusicCaption},
    {0, "-"},
    {kMenuDeleteTask, "删除任务"},
};

constexpr MenuItemSpec kTrayMenu[] = {
    {kTrayMenuShowWindow, "显示主窗口"},
    {kTrayMenuStopPlayback, "停止当前播放"},
    {0, "-"},
    {kTrayMenuExit, "退出"},
};

// The days column takes what the seven before it leave of the list's
// width, with a short header; its cells' tip holds the whole text.
constexpr ColumnSpec kColumns[] = {
    {"启用", 50},         {"编号", 50},         {"开始播放时间", 115}, {"结束播放时间", 115},
    {"循环播放次数", 115}, {"音乐文件路径", 115}, {"播放音量大小", 115}, {"日期", 50},
};

}  // namespace

std::span<const ControlSpec> MainWindowControls() { return kControls; }

const ControlSpec* FindControlSpec(std::string_view name) {
  for (const ControlSpec& spec : kControls) {
    if (name == spec.name) return &spec;
  }
  return nullptr;
}

const ControlSpec* FindControlSpec(ControlId id) {
  for (const ControlSpec& spec : kControls) {
    if (spec.id == id) return &spec;
  }
  return nullptr;
}

std::span<const MenuItemSpec> TaskMenuItems() { return kTaskMenu; }
std::span<const MenuItemSpec> TrayMenuItems() { return kTrayMenu; }
std::span<const char* const> EntryKindItems() { return kEntryKinds; }
std::span<const char* const> EntryWeekdayItems() { return kEntryWeekdays; }
std::span<const char* const> ZoneCodecItems() { return kZoneCodecs; }
std::span<const ColumnSpec> TaskListColumns() { return kColumns; }

}  // namespace qom
