// The calendar tab: the list of the calendar's entries, the month calendar
// with the days off in bold, adding and deleting an entry, importing and
// exporting a calendar file. Every change is saved at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/command_ports.h"
#include "common/file_system.h"
#include "program/calendar_store.h"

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
  // 1 上班日), the weekday to follow (item 0 its own, 1-7 周一 to 周日).
  virtual std::string FirstDateText() = 0;
  virtual std::string LastDateText() = 0;
  virtual int32_t KindItem() = 0;
  virtual int32_t WeekdayItem() = 0;
  virtual std::string DescriptionText() = 0;
};

// One line of the list: "2027-01-20~2027-02-25  休息日  寒假",
// "2027-02-07  上班日  周四  春节调休" (the weekday whose tasks play), or
// "2027-02-07  上班日  周八 调休" for a value that names no weekday.
std::string CalendarEntryText(const CalendarEntry& entry);
// The tab's note on the lines of the file it cannot read; "" for none.
std::string IgnoredLinesText(size_t count);
// For the month calendar: for each of count months from year-month on, bit
// d - 1 set where day d is a day off.
std::vector<uint32_t> DayOffMasks(const CalendarIndex& calendar, int year, int month, int count);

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
