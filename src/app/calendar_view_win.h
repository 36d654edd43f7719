// The calendar tab's controls as the calendar page's view.
#pragma once

#include <windows.h>

#include "app/main_window_win.h"
#include "program/calendar_page.h"

namespace qom {

class CalendarViewWin : public CalendarView {
 public:
  explicit CalendarViewWin(MainWindow& window) : _window(window) {}
  // Once: the kind and weekday items, the first of each selected, and the
  // date boxes' cue: the form they take, shown while they are empty.
  void FillChoices();

  void ShowEntries(const std::vector<std::string>& lines) override;
  int32_t SelectedEntry() override;
  void ShowIgnoredLines(const std::string& text) override;
  void RefreshMonthCalendar() override;
  std::string FirstDateText() override;
  std::string LastDateText() override;
  int32_t KindItem() override;
  int32_t WeekdayItem() override;
  std::string DescriptionText() override;
  void SelectEntry(int32_t index) override;
  void ShowEntryFields(const std::string& first, const std::string& last, int32_t kindItem, int32_t weekdayItem,
                       const std::string& description) override;
  void EnableWeekdayChoice(bool enabled) override;

 private:
  MainWindow& _window;
};

}  // namespace qom
