// The calendar tab: the list of the calendar's entries, the month calendar
// with the days off in bold, adding and deleting an entry, importing and
// exporting a calendar file. Every change is saved at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/file_system.h"
#include "program/calendar_store.h"
#include "program/command_ports.h"

namespace qom {

// The controls of the calendar tab. All texts are GBK.
class CalendarView {
 public:
  virtual ~CalendarView() = default;
  // The list's lines, in the order of the entries.
  virtual void ShowEntries(const std::vector<std::string>& lines) = 0;
  // Index of the selected line, -1 for none.
  virtual int32_t SelectedEntry() = 0;
  // "" shows nothing.
  virtual void ShowIgnoredLines(const std::string& text) = 0;
  // The month calendar asks for its bold days again.
  virtual void RefreshMonthCalendar() = 0;

  // The fields of a new entry: the dates as typed, the kind (item 0 休息日,
  // 1 上班日, 2 停铃日), the weekday to follow (item 0 its own, 1-7 周一 to 周日).
  virtual std::string FirstDateText() = 0;
  virtual std::string LastDateText() = 0;
  virtual int32_t KindItem() = 0;
  virtual int32_t WeekdayItem() = 0;
  virtual std::string DescriptionText() = 0;

  // Selects the list's line and scrolls it into sight.
  virtual void SelectEntry(int32_t index) = 0;
  // Puts an entry into the fields, so that 添加日期 writes it back changed.
  virtual void ShowEntryFields(const std::string& first, const std::string& last, int32_t kindItem,
                               int32_t weekdayItem, const std::string& description) = 0;
  // The weekday to follow is a workday's only.
  virtual void EnableWeekdayChoice(bool enabled) = 0;
};

// One line of the list: "2027-01-20~2027-02-25  休息日  寒假",
// "2027-02-07  上班日  周四  春节调休" (the weekday whose tasks play),
// "2027-02-07  上班日  周八 调休" for a value that names no weekday, or
// "2027-06-07~2027-06-08  停铃日  高考".
std::string CalendarEntryText(const CalendarEntry& entry);
// The tab's note on the lines of the file it cannot read; "" for none.
std::string IgnoredLinesText(size_t count);
// For the month calendar: for each of count months from year-month on, bit
// d - 1 set where day d is a day off for the bells (a 停铃日 too).
std::vector<uint32_t> DayOffMasks(const CalendarIndex& calendar, int year, int month, int count);
// The same for the days that are a day off for the bells only (停铃日 that
// are working days), which the month calendar marks apart.
std::vector<uint32_t> NoBellDayMasks(const CalendarIndex& calendar, int year, int month, int count);

class CalendarPage {
 public:
  CalendarPage(CalendarStore& store, CalendarView& view, OpenFileDialog& openDialog, SaveFileDialog& saveDialog,
               WindowPrompts& prompts, FileSystem& files);

  // The list and the note from the calendar as it is.
  void Show();
  // Button "添加日期": the fields as a new entry (in place of one of the same
  // dates); a workday left at "本日" follows DefaultWorkdayWeekday.
  void AddEntry();
  // Button "删除日期": the selected entry.
  void DeleteSelectedEntry();
  // Buttons "导入日历" and "导出日历".
  void ImportCalendar();
  void ExportCalendar();
  // A line of the list selected: its entry into the fields.
  void EntrySelected();
  // Another kind chosen: the weekday box for a workday only.
  void KindChanged();

 private:
  void Change(CalendarFile changed);
  void Tell(const std::string& text);

  CalendarStore& _store;
  CalendarView& _view;
  OpenFileDialog& _openDialog;
  SaveFileDialog& _saveDialog;
  WindowPrompts& _prompts;
  FileSystem& _files;
};

}  // namespace qom
