// Every event of the main window and its controls that the program handles,
// as the window procedure hands it on. Nothing else is handled.
#pragma once

#include <cstdint>
#include <vector>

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
  // The window moved to a screen of another scale; its controls are laid
  // out at dpi already (the task list's font and columns follow here).
  virtual void OnDpiChanged(int dpi) {}
  // The month calendar asks which days to show in bold: for count months
  // from year-month on, bit d - 1 for day d. None by default.
  virtual std::vector<uint32_t> BoldDays(int year, int month, int count) { return {}; }
  // A timer of the window ran out (the id it was set with).
  virtual void OnTimer(uintptr_t timerId) {}
  // The system's clock was set, by anyone (the program too).
  virtual void OnSystemTimeChanged() {}
  // The PC woke from sleep (told once per resume message).
  virtual void OnResumedFromSleep() {}
  // The Settings tab's wake box was clicked.
  virtual void OnWakeSettingChanged() {}
  // One of the Settings tab's two true-time boxes was clicked.
  virtual void OnTimeSyncSettingChanged() {}
};

}  // namespace qom
