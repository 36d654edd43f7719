// What the task editing commands need from the window and the system. The
// Windows layer implements each port thinly over its controls and Win32
// calls; the tests implement them with fakes. All texts are GBK. Files
// are reached through FileSystem.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/civil_date.h"
#include "common/data_paths.h"
#include "common/file_system.h"

namespace qom {

// The four time combo boxes of the Add tab. The item at index i shows i.
enum class TimeBox { StartHour, StartMinute, EndHour, EndMinute };

// The Add tab's day group: the seven day boxes (Monday first), the
// holiday box, the all-year box and the "指定日期" box.
enum class DayBox { Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, Sunday, SkipDaysOff, AllYear, ChosenDates };
// The season's combo boxes; item i of a month box is month i + 1, item i of
// a day box is day i + 1.
enum class SeasonBox { FirstMonth, FirstDay, LastMonth, LastDay };

// The controls of the Add tab and the tab control that holds it.
class EditorView {
 public:
  virtual ~EditorView() = default;

  virtual std::string TaskIdText() = 0;
  virtual void SetTaskIdText(const std::string& text) = 0;

  // The selected item's text; "" when the box has no selection.
  virtual std::string SelectedTimeText(TimeBox box) = 0;
  // Selects the item at index; -1 (or any index without an item) selects nothing.
  virtual void SelectTimeItem(TimeBox box, int32_t index) = 0;

  virtual std::string LoopCountText() = 0;
  virtual void SetLoopCountText(const std::string& text) = 0;

  // The hidden music path box.
  virtual std::string MusicPathText() = 0;
  virtual void SetMusicPathText(const std::string& text) = 0;
  // The label with the chosen music file's name.
  virtual void SetMusicNameText(const std::string& text) = 0;
  // The text that says whether the tab makes a new task or changes one.
  virtual void SetEditorModeText(const std::string& text) = 0;

  // The volume slider (range 1 to 100). Setting it raises no event.
  virtual int32_t SliderPosition() = 0;
  virtual void SetSliderPosition(int32_t position) = 0;
  virtual void SetVolumeLabelText(const std::string& text) = 0;

  // Setting a box or a selection from code raises no event.
  virtual bool DayBoxChecked(DayBox box) = 0;
  virtual void SetDayBoxChecked(DayBox box, bool checked) = 0;
  // The selected item's index, -1 for none.
  virtual int32_t SelectedSeasonItem(SeasonBox box) = 0;
  virtual void SelectSeasonItem(SeasonBox box, int32_t index) = 0;
  // Replaces the box's items with the numbers 1 to count.
  virtual void FillSeasonItems(SeasonBox box, int32_t count) = 0;
  // The four season boxes are enabled together.
  virtual void EnableSeasonBoxes(bool enabled) = 0;
  // The box of chosen dates as typed, and the date its picker shows.
  virtual std::string ChosenDatesText() = 0;
  virtual void SetChosenDatesText(const std::string& text) = 0;
  virtual CivilDate PickedDate() = 0;
  // Chosen dates: the date box, its picker and its button enabled, the
  // weekday, holiday and all-year boxes disabled; the other way round when
  // not chosen.
  virtual void EnableChosenDates(bool chosen) = 0;

  // Current page of the tab control; setting it raises no tab-changed event.
  virtual int32_t CurrentTab() = 0;
  virtual void SetCurrentTabQuietly(int32_t page) = 0;
};

// The Settings tab's check boxes that take effect as they change.
enum class SettingBox { StartAtBoot, PowerOff, WorkdaysOnly, Unmute };

// The Settings tab as the program reads it.
class SettingsView {
 public:
  virtual ~SettingsView() = default;
  virtual bool SettingBoxChecked(SettingBox box) = 0;
  // The selected item's text of the power-off hour or minute box; "" when
  // the box has no selection.
  virtual std::string PowerOffHourText() = 0;
  virtual std::string PowerOffMinuteText() = 0;
};

enum class MessageBoxKind {
  Notice,               // OK, no icon
  Error,                // OK, exclamation icon
  YesNoCancelQuestion,  // Yes, No and Cancel, question icon
  YesNoWarning,         // Yes and No, warning icon; No is the default, so a stray Enter does nothing
  Information,          // OK, information icon
};
enum class MessageBoxAnswer { Ok, Yes, No, Cancel };

// Feedback owned by the main window: the default beep and modal message boxes.
class WindowPrompts {
 public:
  virtual ~WindowPrompts() = default;
  virtual void PlayDefaultBeep() = 0;
  // Modal for the whole program; closing the box answers Cancel (Ok for the
  // boxes with one button).
  virtual MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& title,
                                          MessageBoxKind kind) = 0;
};

// One entry of a dialog's list of file types: "日历文件（*.ini）", "*.ini"
// (several patterns separated by ';').
struct FileDialogType {
  std::string name, pattern;
};

// The standard Open dialog with one filter entry, or a list of them.
class OpenFileDialog {
 public:
  virtual ~OpenFileDialog() = default;
  // The chosen file's full path, or nothing when the user cancelled.
  virtual std::optional<std::string> ChooseFile(const std::string& title, const std::string& filterName,
                                                const std::string& filterPattern,
                                                const std::string& initialFolder) = 0;
  // The same with a list of types, the first one shown; a dialog that has
  // no list offers the first type alone.
  virtual std::optional<std::string> ChooseFileOfTypes(const std::string& title, const std::vector<FileDialogType>& types,
                                                       const std::string& initialFolder) {
    if (types.empty()) return std::nullopt;
    return ChooseFile(title, types[0].name, types[0].pattern, initialFolder);
  }
};

// The file a Save dialog with a list of types chose, and the type chosen
// (an index into the list).
struct ChosenSaveFile {
  std::string path;
  size_t type = 0;
};

// The standard Save dialog with one filter entry, or a list of them.
class SaveFileDialog {
 public:
  virtual ~SaveFileDialog() = default;
  // The full path to write, or nothing when the user cancelled.
  virtual std::optional<std::string> ChooseSaveFile(const std::string& title, const std::string& filterName,
                                                    const std::string& filterPattern,
                                                    const std::string& defaultName) = 0;
  // The same with a list of types, the first one shown; a name typed
  // without an extension gets the chosen type's. A dialog that has no list
  // offers the first type alone.
  virtual std::optional<ChosenSaveFile> ChooseSaveFileOfTypes(const std::string& title,
                                                              const std::vector<FileDialogType>& types,
                                                              const std::string& defaultName) {
    if (types.empty()) return std::nullopt;
    std::optional<std::string> path = ChooseSaveFile(title, types[0].name, types[0].pattern, defaultName);
    if (!path) return std::nullopt;
    return ChosenSaveFile{std::move(*path), 0};
  }
};

struct ScreenPoint {
  int32_t x = 0, y = 0;
};

// The task list's pop-up menu.
class TaskMenuView {
 public:
  virtual ~TaskMenuView() = default;
  virtual ScreenPoint PointerPosition() = 0;
  // Shows the menu at the point (tracking the right button) and returns the
  // chosen item's id, or 0 when the menu was dismissed.
  virtual int PopUpTaskMenu(ScreenPoint at) = 0;
  virtual void SetTestMusicCaption(const std::string& caption) = 0;
  // Where a menu for the row opens from the keyboard: just below the row's
  // left end, on the screen; the row is scrolled into view first.
  virtual ScreenPoint RowPosition(int32_t row) = 0;
};

// The notification-area icon's side of the window.
class TrayView {
 public:
  virtual ~TrayView() = default;
  // Shows the window again, restored and in front.
  virtual void ShowMainWindow() = 0;
  // The same request as the window's close button.
  virtual void RequestClose() = 0;
};

// Dispatches the UI thread's waiting messages while a long command runs.
class MessagePump {
 public:
  virtual ~MessagePump() = default;
  // Translates and dispatches every waiting message. False when the window
  // is gone or the program's quit request was seen (the request must then be
  // posted again, so that the main message loop still ends the program).
  virtual bool PumpMessages() = 0;
};

}  // namespace qom
