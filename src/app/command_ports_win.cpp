#include "app/command_ports_win.h"

#include <commctrl.h>
#include <commdlg.h>

#include <vector>

#include "app/win_text_win.h"
#include "app/window_design.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "common/unique_handle_win.h"
#include "common/windows_file_system_win.h"

namespace qom {

// ---- the Add tab

HWND WindowEditorView::TimeCombo(TimeBox box) const {
  switch (box) {
    case TimeBox::StartHour: return _window.Control(ControlId::StartHourBox);
    case TimeBox::StartMinute: return _window.Control(ControlId::StartMinuteBox);
    case TimeBox::EndHour: return _window.Control(ControlId::EndHourBox);
    case TimeBox::EndMinute: return _window.Control(ControlId::EndMinuteBox);
  }
  return nullptr;
}

std::string WindowEditorView::TaskIdText() { return GetWindowTextGbk(_window.Control(ControlId::TaskIdBox)); }

void WindowEditorView::SetTaskIdText(const std::string& text) { SetWindowTextGbk(_window.Control(ControlId::TaskIdBox), text); }

std::string WindowEditorView::SelectedTimeText(TimeBox box) {
  HWND combo = TimeCombo(box);
  const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  if (index < 0) return {};
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return NarrowToGbk(text);
}

void WindowEditorView::SelectTimeItem(TimeBox box, int32_t index) {
  // An index outside the items (-1 included) leaves no item selected.
  SendMessageW(TimeCombo(box), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::string WindowEditorView::LoopCountText() { return GetWindowTextGbk(_window.Control(ControlId::LoopCountBox)); }

void WindowEditorView::SetLoopCountText(const std::string& text) {
  SetWindowTextGbk(_window.Control(ControlId::LoopCountBox), text);
}

std::string WindowEditorView::MusicPathText() { return GetWindowTextGbk(_window.Control(ControlId::MusicPathBox)); }

void WindowEditorView::SetMusicPathText(const std::string& text) {
  SetWindowTextGbk(_window.Control(ControlId::MusicPathBox), text);
}

int32_t WindowEditorView::SliderPosition() {
  return static_cast<int32_t>(SendMessageW(_window.Control(ControlId::VolumeSlider), TBM_GETPOS, 0, 0));
}

void WindowEditorView::SetSliderPosition(int32_t position) {
  // TBM_SETPOS sends no WM_HSCROLL: no position-changed event.
  SendMessageW(_window.Control(ControlId::VolumeSlider), TBM_SETPOS, TRUE, position);
}

void WindowEditorView::SetVolumeLabelText(const std::string& text) {
  HWND label = _window.Control(ControlId::VolumeValueLabel);
  SetWindowTextGbk(label, text);
}

// ---- message boxes

MessageBoxAnswer WindowPromptsWin::ShowMessageBox(const std::string& text, const std::string& title,
                                                  MessageBoxKind kind) {
  UINT type = MB_OK;
  if (kind == MessageBoxKind::Error) type = MB_OK | MB_ICONEXCLAMATION;
  if (kind == MessageBoxKind::YesNoCancelQuestion) type = MB_YESNOCANCEL | MB_ICONQUESTION;
  switch (MessageBoxGbk(_window.Handle(), text, title, type | MB_APPLMODAL)) {
    case IDYES: return MessageBoxAnswer::Yes;
    case IDNO: return MessageBoxAnswer::No;
    case IDCANCEL: return MessageBoxAnswer::Cancel;
    default: return MessageBoxAnswer::Ok;
  }
}

// ---- the Open dialog

std::optional<std::string> OpenFileDialogWin::ChooseFile(const std::string& title, const std::string& filterName,
                                                         const std::string& filterPattern,
                                                         const std::string& initialFolder) {
  const std::wstring wideTitle = WidenGbk(title);
  const std::wstring folder = WidenGbk(initialFolder);
  // "name\0pattern\0\0"
  std::wstring filter = WidenGbk(filterName);
  filter.push_back(L'\0');
  filter += WidenGbk(filterPattern);
  filter.push_back(L'\0');
  filter.push_back(L'\0');
  std::vector<wchar_t> file(32768, L'\0');

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = _window.Handle();
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.c_str();
  dialog.lpstrTitle = wideTitle.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  if (!GetOpenFileNameW(&dialog)) return std::nullopt;
  return NarrowToGbk(file.data());
}

// ---- the task menu

ScreenPoint TaskMenuViewWin::PointerPosition() {
  POINT point{};
  GetCursorPos(&point);
  return {point.x, point.y};
}

int TaskMenuViewWin::PopUpTaskMenu(ScreenPoint at) {
  // TPM_RETURNCMD: the chosen item comes back here and runs as its command.
  return static_cast<int>(TrackPopupMenu(_window.TaskMenu(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                         at.x, at.y, 0, _window.Handle(), nullptr));
}

void TaskMenuViewWin::SetTestMusicCaption(const std::string& caption) {
  ModifyMenuW(_window.TaskMenu(), kMenuTestMusic, MF_BYCOMMAND | MF_STRING, kMenuTestMusic, WidenGbk(caption).c_str());
}

// ---- the clean-up's message pump

bool MessagePumpWin::PumpMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The program is ending: hand the request back to the main loop.
      PostQuitMessage(static_cast<int>(message.wParam));
      return false;
    }
    if (_window.PreTranslate(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return IsWindow(_window.Handle()) && !_window.Closing();
}

// ---- files

bool CommandFilesWin::CopyReplacing(const std::string& source, const std::string& target) {
  const std::wstring copy = WidenGbk(target);
  if (!CopyFileW(WidenGbk(source).c_str(), copy.c_str(), FALSE)) return false;
  // The copy takes the source's attributes; a read-only one could not be
  // cleaned up or deleted with its task later.
  const DWORD attributes = GetFileAttributesW(copy.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    SetFileAttributesW(copy.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  return true;
}

bool CommandFilesWin::RemoveFile(const std::string& path) { return DeleteFileW(WidenGbk(path).c_str()) != FALSE; }

void CommandFilesWin::ListFileNames(const std::string& folder, const std::string& pattern,
                                    const std::function<bool(const std::string& name)>& onFile) {
  std::wstring search = WidenGbk(folder);
  if (search.empty() || search.back() != L'\\') search.push_back(L'\\');
  search += WidenGbk(pattern);
  WIN32_FIND_DATAW entry;
  const FindHandle find(FindFirstFileW(search.c_str(), &entry));
  if (!find) return;
  do {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (!onFile(NarrowToGbk(entry.cFileName))) break;
  } while (FindNextFileW(find.Get(), &entry));
}

bool CommandFilesWin::EntryExists(const std::string& path) { return PathExists(path); }

}  // namespace qom
