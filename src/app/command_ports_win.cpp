/*
 * Implements the editing commands' ports on the main window: the commands ask for texts, choices
 * and positions, and these methods turn that into messages to controls, dialogs and menus. An enum
 * value is first mapped to a control, then one message reads or sets it, so the state stays in the
 * controls. Message boxes, file dialogs and the task menu are modal: the call returns once the
 * user has answered, while the window goes on receiving messages. PumpMessages lets a long
 * clean-up handle waiting messages between its steps and tells it when to stop.
 */
#include "app/command_ports_win.h"

#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/win_text_win.h"
#include "common/file_system_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "common/unique_handle_win.h"
#include "program/window_design.h"
#include "tasks/task_row.h"

namespace qom {

// ---- the Add tab

HWND EditorViewWin::TimeCombo(TimeBox box) const {
  // Without a default label a compiler can warn when a TimeBox is added and not mapped here; the
  // nullptr below is for a value outside the enum's names.
  switch (box) {
    case TimeBox::StartHour: return _window.Control(ControlId::StartHourBox);
    case TimeBox::StartMinute: return _window.Control(ControlId::StartMinuteBox);
    case TimeBox::EndHour: return _window.Control(ControlId::EndHourBox);
    case TimeBox::EndMinute: return _window.Control(ControlId::EndMinuteBox);
  }
  return nullptr;
}

std::string EditorViewWin::TaskIdText() { return GetWindowTextGbk(_window.Control(ControlId::TaskIdBox)); }

void EditorViewWin::SetTaskIdText(const std::string& text) { SetWindowTextGbk(_window.Control(ControlId::TaskIdBox), text); }

bool SettingsViewWin::SettingBoxChecked(SettingBox box) {
  // The start value merely keeps id defined; the four cases below each set their own.
  ControlId id = ControlId::StartAtBootCheckBox;
  switch (box) {
    case SettingBox::StartAtBoot: id = ControlId::StartAtBootCheckBox; break;
    case SettingBox::PowerOff: id = ControlId::PowerOffCheckBox; break;
    case SettingBox::WorkdaysOnly: id = ControlId::WorkdaysOnlyCheckBox; break;
    case SettingBox::Unmute: id = ControlId::UnmuteCheckBox; break;
  }
  return SendMessageW(_window.Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::string SettingsViewWin::PowerOffHourText() {
  return SelectedItemTextGbk(_window.Control(ControlId::PowerOffHourBox));
}

std::string SettingsViewWin::PowerOffMinuteText() {
  return SelectedItemTextGbk(_window.Control(ControlId::PowerOffMinuteBox));
}

std::string EditorViewWin::SelectedTimeText(TimeBox box) { return SelectedItemTextGbk(TimeCombo(box)); }

void EditorViewWin::SelectTimeItem(TimeBox box, int32_t index) {
  // An index outside the items (-1 included) leaves no item selected.
  SendMessageW(TimeCombo(box), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::string EditorViewWin::LoopCountText() { return GetWindowTextGbk(_window.Control(ControlId::LoopCountBox)); }

void EditorViewWin::SetLoopCountText(const std::string& text) {
  SetWindowTextGbk(_window.Control(ControlId::LoopCountBox), text);
}

std::string EditorViewWin::MusicPathText() { return GetWindowTextGbk(_window.Control(ControlId::MusicPathBox)); }

void EditorViewWin::SetMusicPathText(const std::string& text) {
  SetWindowTextGbk(_window.Control(ControlId::MusicPathBox), text);
}

void EditorViewWin::SetMusicNameText(const std::string& text) {
  SetWindowTextGbk(_window.Control(ControlId::MusicNameLabel), text);
}

void EditorViewWin::SetEditorModeText(const std::string& text) {
  SetWindowTextGbk(_window.Control(ControlId::EditorModeLabel), text);
}

// ControlHost::Create gives sliders the range 1 to 100, so the position needs no conversion.
int32_t EditorViewWin::SliderPosition() {
  return static_cast<int32_t>(SendMessageW(_window.Control(ControlId::VolumeSlider), TBM_GETPOS, 0, 0));
}

// The control pulls a position outside its range to the nearer end: 0 becomes 1, 120 becomes 100.
void EditorViewWin::SetSliderPosition(int32_t position) {
  // TBM_SETPOS sends no WM_HSCROLL: no position-changed event.
  SendMessageW(_window.Control(ControlId::VolumeSlider), TBM_SETPOS, TRUE, position);
}

void EditorViewWin::SetVolumeLabelText(const std::string& text) {
  HWND label = _window.Control(ControlId::VolumeValueLabel);
  SetWindowTextGbk(label, text);
}

HWND EditorViewWin::SeasonCombo(SeasonBox box) const {
  switch (box) {
    case SeasonBox::FirstMonth: return _window.Control(ControlId::SeasonFirstMonthBox);
    case SeasonBox::FirstDay: return _window.Control(ControlId::SeasonFirstDayBox);
    case SeasonBox::LastMonth: return _window.Control(ControlId::SeasonLastMonthBox);
    case SeasonBox::LastDay: return _window.Control(ControlId::SeasonLastDayBox);
  }
  return nullptr;
}

// The day boxes' identifiers follow each other, Monday first.
static HWND DayBoxControl(MainWindow& window, DayBox box) {
  // These three lie outside the run of weekday identifiers and must be answered before the sum.
  // The sum needs DayBox to number the weekdays from 0 in the order of the identifiers: a
  // Wednesday of 2 gives MondayBox + 2. Another box outside the run needs its own test here.
  if (box == DayBox::SkipDaysOff) return window.Control(ControlId::SkipDaysOffBox);
  if (box == DayBox::AllYear) return window.Control(ControlId::AllYearBox);
  if (box == DayBox::ChosenDates) return window.Control(ControlId::ChosenDatesBox);
  return window.Control(static_cast<ControlId>(static_cast<int>(ControlId::MondayBox) + static_cast<int>(box)));
}

bool EditorViewWin::DayBoxChecked(DayBox box) {
  return SendMessageW(DayBoxControl(_window, box), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// BM_SETCHECK sends no BN_CLICKED, so setting a box from code runs no click handling; the controls
// that depend on it are switched by EnableSeasonBoxes and EnableChosenDates.
void EditorViewWin::SetDayBoxChecked(DayBox box, bool checked) {
  SendMessageW(DayBoxControl(_window, box), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// The index counts from 0 while FillSeasonItems numbers its items from 1, so index 6 is the item
// "7". With nothing selected it is CB_ERR, -1.
int32_t EditorViewWin::SelectedSeasonItem(SeasonBox box) {
  return static_cast<int32_t>(SendMessageW(SeasonCombo(box), CB_GETCURSEL, 0, 0));
}

void EditorViewWin::SelectSeasonItem(SeasonBox box, int32_t index) {
  SendMessageW(SeasonCombo(box), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void EditorViewWin::FillSeasonItems(SeasonBox box, int32_t count) {
  HWND combo = SeasonCombo(box);
  // Clearing the items also clears the selection, so a caller that refills the days of a month has
  // to select one again.
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  // A count of 30 gives the items "1" to "30" at the indices 0 to 29; a count of 0 leaves the box
  // empty.
  for (int32_t i = 1; i <= count; ++i) {
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::to_wstring(i).c_str()));
  }
}

void EditorViewWin::EnableSeasonBoxes(bool enabled) {
  for (const SeasonBox box : {SeasonBox::FirstMonth, SeasonBox::FirstDay, SeasonBox::LastMonth, SeasonBox::LastDay}) {
    EnableWindow(SeasonCombo(box), enabled ? TRUE : FALSE);
  }
}

std::string EditorViewWin::ChosenDatesText() { return GetWindowTextGbk(_window.Control(ControlId::ChosenDatesEdit)); }

void EditorViewWin::SetChosenDatesText(const std::string& text) {
  SetWindowTextGbk(_window.Control(ControlId::ChosenDatesEdit), text);
}

CivilDate EditorViewWin::PickedDate() {
  SYSTEMTIME picked{};
  // Any answer but GDT_VALID leaves no picked date to use, so today's local date takes its place.
  if (SendMessageW(_window.Control(ControlId::ChosenDatePicker), DTM_GETSYSTEMTIME, 0,
                   reinterpret_cast<LPARAM>(&picked)) != GDT_VALID) {
    GetLocalTime(&picked);
  }
  // SYSTEMTIME counts months from 1, so the month passes over without a shift; the time of day is
  // dropped.
  return CivilDate{picked.wYear, picked.wMonth, picked.wDay};
}

// Switches two groups against each other: the date list with its picker and button, and the
// weekday boxes with the two options beside them. The ChosenDates box is in neither group, so the
// user can still clear it and get the weekdays back. Check marks and texts are kept; the season
// boxes are left to EnableSeasonBoxes.
void EditorViewWin::EnableChosenDates(bool chosen) {
  for (const ControlId id : {ControlId::ChosenDatesEdit, ControlId::ChosenDatePicker, ControlId::AddChosenDateButton}) {
    EnableWindow(_window.Control(id), chosen ? TRUE : FALSE);
  }
  for (const DayBox box : {DayBox::Monday, DayBox::Tuesday, DayBox::Wednesday, DayBox::Thursday, DayBox::Friday,
                           DayBox::Saturday, DayBox::Sunday, DayBox::SkipDaysOff, DayBox::AllYear}) {
    EnableWindow(DayBoxControl(_window, box), chosen ? FALSE : TRUE);
  }
}

// ---- message boxes

MessageBoxAnswer WindowPromptsWin::ShowMessageBox(const std::string& text, const std::string& title,
                                                  MessageBoxKind kind) {
  UINT type = MB_OK;
  if (kind == MessageBoxKind::Error) type = MB_OK | MB_ICONEXCLAMATION;
  if (kind == MessageBoxKind::YesNoCancelQuestion) type = MB_YESNOCANCEL | MB_ICONQUESTION;
  // MB_DEFBUTTON2 puts the focus on No, so pressing Enter without reading does not agree to what
  // the box warns of.
  if (kind == MessageBoxKind::YesNoWarning) type = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
  if (kind == MessageBoxKind::Information) type = MB_OK | MB_ICONINFORMATION;
  // Besides Yes, No and Cancel every return value is reported as Ok, so a caller that needs
  // consent compares with Yes rather than against No.
  switch (MessageBoxGbk(_window.Handle(), text, title, type | MB_APPLMODAL)) {
    case IDYES: return MessageBoxAnswer::Yes;
    case IDNO: return MessageBoxAnswer::No;
    case IDCANCEL: return MessageBoxAnswer::Cancel;
    default: return MessageBoxAnswer::Ok;
  }
}

// ---- the Open and Save dialogs

namespace {

// The dialogs' one filter: "name\0pattern\0\0".
std::wstring DialogFilter(const std::string& filterName, const std::string& filterPattern) {
  std::wstring filter = WidenGbk(filterName);
  // The separators are added one by one because appending a literal would stop at its first null.
  // "Settings" and "*.ini" become "Settings\0*.ini\0\0".
  filter.push_back(L'\0');
  filter += WidenGbk(filterPattern);
  filter.push_back(L'\0');
  filter.push_back(L'\0');
  return filter;
}

// A list of types: "name\0pattern\0" each, then "\0".
std::wstring DialogFilterOfTypes(const std::vector<FileDialogType>& types) {
  std::wstring filter;
  // The order of the types counts: the dialog numbers the pairs from 1, and ChooseSaveFileOfTypes
  // turns that number back into an index of this vector.
  for (const FileDialogType& type : types) {
    filter += WidenGbk(type.name);
    filter.push_back(L'\0');
    filter += WidenGbk(type.pattern);
    filter.push_back(L'\0');
  }
  filter.push_back(L'\0');
  return filter;
}

// The extension a name typed without one gets: the first type's ("*.ini";
// the dialog takes the chosen type's in its place), none for "*.*".
std::wstring DefaultExtension(const std::vector<FileDialogType>& types) {
  if (types.empty()) return {};
  const std::string& pattern = types[0].pattern;
  const size_t dot = pattern.find('.');
  const size_t end = pattern.find(';');
  if (dot == std::string::npos) return {};
  // For "*.txt;*.log" the dot is at 1 and the semicolon at 5, so 5 - 1 - 1 = 3 characters give
  // "txt". Without a semicolon the rest of the pattern is taken: "*.ini" gives "ini".
  std::string extension = pattern.substr(dot + 1, end == std::string::npos ? std::string::npos : end - dot - 1);
  if (extension.find('*') != std::string::npos) return {};
  return WidenGbk(extension);
}

}  // namespace

std::optional<std::string> OpenFileDialogWin::ChooseFileOfTypes(const std::string& title,
                                                                const std::vector<FileDialogType>& types,
                                                                const std::string& initialFolder) {
  // With no type to offer no dialog appears, and the caller gets the same answer as for a
  // cancelled one.
  if (types.empty()) return std::nullopt;
  const std::wstring wideTitle = WidenGbk(title);
  const std::wstring folder = WidenGbk(initialFolder);
  const std::wstring filter = DialogFilterOfTypes(types);
  // The buffer has room for a long path. Its zeros matter as well: the dialog reads it as the name
  // to start with, and an empty string means none.
  std::vector<wchar_t> file(32768, L'\0');

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = _window.Handle();
  // The structure holds bare pointers, so filter, folder and wideTitle are locals that outlive the
  // dialog call.
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.c_str();
  dialog.lpstrTitle = wideTitle.c_str();
  // The folder must exist but the file need not, as OFN_FILEMUSTEXIST is not set: a typed name can
  // come back for a file that isn't there.
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  // FALSE means cancelled or failed; both become nullopt.
  if (!GetOpenFileNameW(&dialog)) return std::nullopt;
  return NarrowToGbk(file.data());
}

std::optional<ChosenSaveFile> SaveFileDialogWin::ChooseSaveFileOfTypes(const std::string& title,
                                                                       const std::vector<FileDialogType>& types,
                                                                       const std::string& defaultName) {
  if (types.empty()) return std::nullopt;
  const std::wstring wideTitle = WidenGbk(title);
  const std::wstring filter = DialogFilterOfTypes(types);
  const std::wstring extension = DefaultExtension(types);
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring name = WidenGbk(defaultName);
  // copy writes no terminator. Taking at most 32767 of the 32768 characters leaves the last zero
  // of the buffer in place to end the name.
  name.copy(file.data(), name.size() < file.size() - 1 ? name.size() : file.size() - 1);

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = _window.Handle();
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = wideTitle.c_str();
  dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  // The dialog itself asks before an existing file is chosen, so a returned name has been agreed
  // to.
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
  if (!GetSaveFileNameW(&dialog)) return std::nullopt;
  // The dialog leaves the chosen filter's number here, counted from 1: 2 means types[1]. A 0 would
  // wrap round in the subtraction and is taken as the first type.
  const size_t type = dialog.nFilterIndex >= 1 ? dialog.nFilterIndex - 1 : 0;
  return ChosenSaveFile{NarrowToGbk(file.data()), type};
}

std::optional<std::string> OpenFileDialogWin::ChooseFile(const std::string& title, const std::string& filterName,
                                                         const std::string& filterPattern,
                                                         const std::string& initialFolder) {
  return ChooseFileOfTypes(title, {{filterName, filterPattern}}, initialFolder);
}

std::optional<std::string> SaveFileDialogWin::ChooseSaveFile(const std::string& title, const std::string& filterName,
                                                             const std::string& filterPattern,
                                                             const std::string& defaultName) {
  const std::wstring wideTitle = WidenGbk(title);
  const std::wstring filter = DialogFilter(filterName, filterPattern);
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring name = WidenGbk(defaultName);
  name.copy(file.data(), name.size() < file.size() - 1 ? name.size() : file.size() - 1);

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = _window.Handle();
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = wideTitle.c_str();
  // A name typed without an extension gets this one: "tasks" comes back as "tasks.ini".
  dialog.lpstrDefExt = L"ini";
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
  if (!GetSaveFileNameW(&dialog)) return std::nullopt;
  return NarrowToGbk(file.data());
}

// ---- the task menu

ScreenPoint TaskMenuViewWin::PointerPosition() {
  POINT point{};
  GetCursorPos(&point);
  return {point.x, point.y};
}

// Returns 0 when the menu is closed without a choice, so 0 can't serve as an item's identifier.
int TaskMenuViewWin::PopUpTaskMenu(ScreenPoint at) {
  // TPM_RETURNCMD: the chosen item comes back here and runs as its command.
  return static_cast<int>(TrackPopupMenu(_window.TaskMenu(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                         at.x, at.y, 0, _window.Handle(), nullptr));
}

void TaskMenuViewWin::SetTestMusicCaption(const std::string& caption) {
  // ModifyMenuW replaces the whole item, so the identifier is given twice: first to find the item,
  // then as the one it keeps.
  ModifyMenuW(_window.TaskMenu(), kMenuTestMusic, MF_BYCOMMAND | MF_STRING, kMenuTestMusic, WidenGbk(caption).c_str());
}

ScreenPoint TaskMenuViewWin::RowPosition(int32_t row) {
  HWND list = _window.Control(ControlId::TaskList);
  // Scrolling comes first, since the rectangle read below is the row's place after it; FALSE asks
  // for the whole row to be in sight.
  ListView_EnsureVisible(list, row, FALSE);
  RECT cell{};
  ListView_GetSubItemRect(list, row, ColumnIndex(Column::TaskId), LVIR_BOUNDS, &cell);
  // The menu opens under the task's cell, at its lower left corner. The cell is in the list's own
  // coordinates and PopUpTaskMenu takes screen ones, hence the conversion: (0, 60) in a list whose
  // client area starts at (300, 200) gives (300, 260).
  POINT at{cell.left, cell.bottom};
  ClientToScreen(list, &at);
  return {at.x, at.y};
}

// ---- the clean-up's message pump

bool MessagePumpWin::PumpMessages() {
  MSG message;
  // Takes what is waiting for this thread's windows and returns once the queue is empty, without
  // waiting for more.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The program is ending: hand the request back to the main loop.
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    // A message PreTranslate has dealt with must not be dispatched too, or it would be handled
    // twice.
    if (_window.PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // A message dispatched above may have closed or destroyed the window, so this is asked after the
  // loop; false tells the caller to stop its work.
  return IsWindow(_window.Handle()) && !_window.Closing();
}

}  // namespace qom
