// The task editing commands' view of the main window.
#pragma once

#include <windows.h>

#include "app/main_window_win.h"
#include "program/command_ports.h"

namespace qom {

// Reads and writes the Add tab's fields without keeping a copy, so what the user types between two
// calls is seen by the next one. The setters for items, check marks and the slider raise no change
// event, so a command can fill the form without setting off its own handlers.
class EditorViewWin : public EditorView {
 public:
  explicit EditorViewWin(MainWindow& window) : _window(window) {}
  std::string TaskIdText() override;
  void SetTaskIdText(const std::string& text) override;
  std::string SelectedTimeText(TimeBox box) override;
  void SelectTimeItem(TimeBox box, int32_t index) override;
  std::string LoopCountText() override;
  void SetLoopCountText(const std::string& text) override;
  std::string MusicPathText() override;
  void SetMusicPathText(const std::string& text) override;
  void SetMusicNameText(const std::string& text) override;
  void SetEditorModeText(const std::string& text) override;
  int32_t SliderPosition() override;
  void SetSliderPosition(int32_t position) override;
  void SetVolumeLabelText(const std::string& text) override;
  bool DayBoxChecked(DayBox box) override;
  void SetDayBoxChecked(DayBox box, bool checked) override;
  int32_t SelectedSeasonItem(SeasonBox box) override;
  void SelectSeasonItem(SeasonBox box, int32_t index) override;
  void FillSeasonItems(SeasonBox box, int32_t count) override;
  void EnableSeasonBoxes(bool enabled) override;
  std::string ChosenDatesText() override;
  void SetChosenDatesText(const std::string& text) override;
  CivilDate PickedDate() override;
  void EnableChosenDates(bool chosen) override;
  int32_t CurrentTab() override { return _window.CurrentTab(); }
  void SetCurrentTabQuietly(int32_t page) override { _window.SetCurrentTab(page); }

 private:
  // These two map a box to its control for the methods that read, select, fill or enable, so a new
  // box is added in one place.
  HWND TimeCombo(TimeBox box) const;
  HWND SeasonCombo(SeasonBox box) const;
  // Held by reference and not owned: the window must outlive this object. The same goes for the
  // other classes here.
  MainWindow& _window;
};

class SettingsViewWin : public SettingsView {
 public:
  explicit SettingsViewWin(MainWindow& window) : _window(window) {}
  bool SettingBoxChecked(SettingBox box) override;
  std::string PowerOffHourText() override;
  std::string PowerOffMinuteText() override;

 private:
  MainWindow& _window;
};

class WindowPromptsWin : public WindowPrompts {
 public:
  explicit WindowPromptsWin(MainWindow& window) : _window(window) {}
  // MessageBeep queues the system's default sound and returns without waiting for it to end.
  void PlayDefaultBeep() override { MessageBeep(MB_OK); }
  MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& title, MessageBoxKind kind) override;

 private:
  MainWindow& _window;
};

// ChooseFile wraps its one filter in a list and calls ChooseFileOfTypes, so a change to the dialog
// there serves both.
class OpenFileDialogWin : public OpenFileDialog {
 public:
  explicit OpenFileDialogWin(MainWindow& window) : _window(window) {}
  std::optional<std::string> ChooseFile(const std::string& title, const std::string& filterName,
                                        const std::string& filterPattern, const std::string& initialFolder) override;
  std::optional<std::string> ChooseFileOfTypes(const std::string& title, const std::vector<FileDialogType>& types,
                                               const std::string& initialFolder) override;

 private:
  MainWindow& _window;
};

// The two methods fill in their dialogs separately, so a change to flags or buffer that should
// hold for both is made twice.
class SaveFileDialogWin : public SaveFileDialog {
 public:
  explicit SaveFileDialogWin(MainWindow& window) : _window(window) {}
  std::optional<std::string> ChooseSaveFile(const std::string& title, const std::string& filterName,
                                            const std::string& filterPattern, const std::string& defaultName) override;
  // Also gives back the index of the type chosen in the dialog, so the caller can write the file
  // in that format.
  std::optional<ChosenSaveFile> ChooseSaveFileOfTypes(const std::string& title, const std::vector<FileDialogType>& types,
                                                      const std::string& defaultName) override;

 private:
  MainWindow& _window;
};

// A caller takes a place from PointerPosition (mouse) or RowPosition (a row of the list) and hands
// it to PopUpTaskMenu, both in screen coordinates. The caption is set before that, since the
// pop-up call doesn't return until the menu has closed.
class TaskMenuViewWin : public TaskMenuView {
 public:
  explicit TaskMenuViewWin(MainWindow& window) : _window(window) {}
  ScreenPoint PointerPosition() override;
  int PopUpTaskMenu(ScreenPoint at) override;
  void SetTestMusicCaption(const std::string& caption) override;
  ScreenPoint RowPosition(int32_t row) override;

 private:
  MainWindow& _window;
};

// Passes the tray's requests on to the window, which decides how to restore or close itself.
class TrayViewWin : public TrayView {
 public:
  explicit TrayViewWin(MainWindow& window) : _window(window) {}
  void ShowMainWindow() override { _window.RestoreFromTray(); }
  void RequestClose() override { _window.RequestClose(); }

 private:
  MainWindow& _window;
};

class MessagePumpWin : public MessagePump {
 public:
  explicit MessagePumpWin(MainWindow& window) : _window(window) {}
  // False means the program is quitting or the window is closing or gone; the caller then stops
  // instead of going on to its next step.
  bool PumpMessages() override;

 private:
  MainWindow& _window;
};

}  // namespace qom
