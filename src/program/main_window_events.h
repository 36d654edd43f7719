// Every event of the main window and its controls that the program handles,
// as the window procedure hands it on. Nothing else is handled.
#pragma once

#include <cstdint>

namespace qom {

class MainWindowEvents {
 public:
  virtual ~MainWindowEvents() = default;
  virtual void OnMainWindowCreated() = 0;       // start-up sequence
  virtual void OnMainWindowDestroying() = 0;    // shutdown sequence
  virtual void OnTabChangedByUser() = 0;        // prepares a new task on the Add tab
  virtual void OnTaskMenuRequested() = 0;       // double click or right button on the task list
  virtual void OnTaskMenuCommand(int itemId) = 0;
  virtual void OnAddSaveClicked() = 0;
  virtual void OnSetMusicClicked() = 0;
  virtual void OnVolumeSliderMoved() = 0;
  virtual void OnCleanUpClicked() = 0;
  virtual void OnStartAtBootClicked() = 0;
  // Not events of the design: they keep the scheduler's copies current and
  // the disk in step with the user's ticks.
  virtual void OnPowerOffSettingChanged() = 0;
  virtual void OnTaskFlagChangedByUser() = 0;
  // The user asks to close: close button, Esc or the tray menu's exit. True
  // lets the window go; the end of the Windows session does not ask.
  virtual bool OnCloseRequested() = 0;
  virtual void OnTaskMenuKey() = 0;             // Shift+F10 or the Menu key on the task list
  virtual void OnDeleteTaskKey() = 0;           // the Delete key on the task list
  virtual void OnTrayMenuCommand(int itemId) = 0;
  // The Add tab's day group and the calendar tab; by default nothing, so a
  // window without them needs none.
  virtual void OnAllYearClicked() {}
  virtual void OnSeasonMonthChanged(bool firstMonth) {}
  virtual void OnCalendarButtonClicked(int controlId) {}
  virtual void OnCalendarEntrySelected() {}
  virtual void OnCalendarKindChanged() {}
  // The "指定日期" box (addDate false) or the button that adds the picked date.
  virtual void OnChosenDatesClicked(bool addDate) {}
  // "导出任务表" (exportTable true) or "导入任务表" on the Settings tab.
  virtual void OnTaskTableFileClicked(bool exportTable) {}
  // The zones tab: a button clicked or the list's selection changed.
  virtual void OnZoneCommand(int controlId) {}
  virtual void OnUnmuteSettingChanged() = 0;
};

}  // namespace qom
