// The main window's design: every control with its name, kind, page,
// position, size and text, in control order. The Windows layer builds the
// window from this table; nothing else creates controls.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "program/ui_names.h"

namespace qom {

enum class ControlKind { Tab, ListView, Edit, Label, GroupBox, Button, ComboBox, Slider, CheckBox, ListBox, MonthCalendar, DatePicker };

enum ControlOption : uint32_t {
  kNoOption = 0,
  kReadOnly = 1u << 0,
  kDisabled = 1u << 1,
  kHidden = 1u << 2,
  kMultiline = 1u << 3,
  kDigitsAndMinus = 1u << 4,  // typed characters other than 0-9 and '-' are dropped
  kEditorState = 1u << 5,     // a check box of the task editor: not kept in the check-box file
  kChecked = 1u << 6,         // a check box ticked as designed
  kMultiSelect = 1u << 7,     // a list box whose lines a click chooses and clears one by one
};

// Every control's identifier. Code reaches a control by these: a misspelt
// constant does not compile, where a misspelt design name would find nothing.
enum class ControlId : int {
  Tabs = 1000,
  TaskList = 1001,
  LogBox = 1002,
  // Add
  TaskIdLabel = 1101,
  TaskIdBox = 1102,
  TimeGroup = 1110,
  StartTimeLabel = 1111,
  StartHourBox = 1112,
  StartHourLabel = 1113,
  StartMinuteBox = 1114,
  StartMinuteLabel = 1115,
  EndTimeLabel = 1116,
  EndHourBox = 1117,
  EndHourLabel = 1118,
  EndMinuteBox = 1119,
  EndMinuteLabel = 1120,
  MusicGroup = 1130,
  SetMusicButton = 1131,
  LoopCountLabel = 1132,
  LoopCountBox = 1133,
  VolumeGroup = 1140,
  VolumeLabel = 1141,
  VolumeSlider = 1142,
  VolumeValueLabel = 1143,
  AddSaveButton = 1150,
  MusicPathBox = 1151,
  // Settings
  PowerOffCheckBox = 1201,
  PowerOffHourBox = 1202,
  PowerOffMinuteBox = 1203,
  StartAtBootCheckBox = 1204,
  CleanUpButton = 1205,
  // Later additions
  NextBellLabel = 1301,
  EditorModeLabel = 1302,
  MusicNameLabel = 1303,
  WakeCheckBox = 1304,
  WorkdaysOnlyCheckBox = 1206,
  // Add: the day group
  DaysGroup = 1160,
  MondayBox = 1161,  // to SundayBox = 1167, Monday first
  TuesdayBox = 1162,
  WednesdayBox = 1163,
  ThursdayBox = 1164,
  FridayBox = 1165,
  SaturdayBox = 1166,
  SundayBox = 1167,
  SkipDaysOffBox = 1168,
  AllYearBox = 1169,
  SeasonFromLabel = 1170,
  SeasonFirstMonthBox = 1171,
  SeasonFirstMonthLabel = 1172,
  SeasonFirstDayBox = 1173,
  SeasonFirstDayLabel = 1174,
  SeasonToLabel = 1175,
  SeasonLastMonthBox = 1176,
  SeasonLastMonthLabel = 1177,
  SeasonLastDayBox = 1178,
  SeasonLastDayLabel = 1179,
  // Calendar
  CalendarList = 1401,
  MonthCalendar = 1402,
  CalendarIgnoredLabel = 1403,
  EntryFirstDateLabel = 1410,
  EntryFirstDateBox = 1411,
  EntryLastDateLabel = 1412,
  EntryLastDateBox = 1413,
  EntryKindLabel = 1414,
  EntryKindBox = 1415,
  EntryWeekdayLabel = 1416,
  EntryWeekdayBox = 1417,
  EntryDescriptionLabel = 1418,
  EntryDescriptionBox = 1419,
  AddEntryButton = 1420,
  DeleteEntryButton = 1421,
  ImportCalendarButton = 1422,
  ExportCalendarButton = 1423,
  UnmuteCheckBox = 1207,
  CalendarWarningLabel = 1430,
  // Add: chosen dates
  ChosenDatesBox = 1180,
  ChosenDatesEdit = 1181,
  ChosenDatePicker = 1182,
  AddChosenDateButton = 1183,
  // Settings: the task table to and from a CSV file
  ExportTableButton = 1210,
  ImportTableButton = 1211,
  // True time: the sync's two boxes and the Home tab's clock line
  AutoTimeSyncCheckBox = 1208,
  SetPcClockCheckBox = 1209,
  ClockLabel = 1305,
  // Add: where the task rings
  TaskZonesLabel = 1190,
  TaskZonesList = 1191,
  // Zones
  ZoneList = 1501,
  ZoneNameLabel = 1502,
  ZoneNameBox = 1503,
  ZoneAddressLabel = 1504,
  ZoneAddressBox = 1505,
  ZonePortLabel = 1506,
  ZonePortBox = 1507,
  ZoneCodecLabel = 1508,
  ZoneCodecBox = 1509,
  ZoneTtlLabel = 1510,
  ZoneTtlBox = 1511,
  ZoneLeadLabel = 1512,
  ZoneLeadBox = 1513,
  ZoneEnabledBox = 1514,
  AddZoneButton = 1515,
  ChangeZoneButton = 1516,
  DeleteZoneButton = 1517,
  TestZoneButton = 1518,
  ZoneNoteLabel = 1519,
};

struct ControlSpec {
  ControlId id;             // unique in the window
  const char* name;         // design name, GBK: the check-box settings file keys its boxes by it
  ControlKind kind;
  int page;                 // tab page 0..4, or -1 for the tab control itself
  const char* parent;       // group box name, or "" for a control on its page
  int x, y, width, height;  // relative to the tab control or the group box
  const char* text;         // design-time text, GBK
  uint32_t options;
};

inline constexpr int kMainWindowWidth = 780;
inline constexpr int kMainWindowHeight = 517;
extern const char* const kMainWindowTitle;

extern const char* const kTabTitles[kTabPageCount];

std::span<const ControlSpec> MainWindowControls();
// A check box whose state the check-box settings file keeps.
inline bool IsKeptCheckBox(const ControlSpec& spec) {
  return spec.kind == ControlKind::CheckBox && !(spec.options & kEditorState);
}
// The items of the calendar tab's kind and weekday combo boxes.
std::span<const char* const> EntryKindItems();
std::span<const char* const> EntryWeekdayItems();
// The items of the zones tab's codec box, in the order of ZoneCodec.
std::span<const char* const> ZoneCodecItems();
const ControlSpec* FindControlSpec(std::string_view name);
const ControlSpec* FindControlSpec(ControlId id);

// The task list's pop-up menu: item 3 is the test-playback toggle.
struct MenuItemSpec {
  int id;           // 0 for a separator
  const char* text;
};
std::span<const MenuItemSpec> TaskMenuItems();
// The notification-area icon's menu.
std::span<const MenuItemSpec> TrayMenuItems();

// The task list's columns: header and width.
struct ColumnSpec {
  const char* header;
  int width;
};
std::span<const ColumnSpec> TaskListColumns();
// The tip of a cell of the days column: "播放日期：" and the cell's text.
inline constexpr const char* kDaysTipPrefix = "播放日期：";
// And, for a task that does not ring on this PC only, a line of its zones.
inline constexpr const char* kZonesTipPrefix = "播放区域：";

}  // namespace qom
