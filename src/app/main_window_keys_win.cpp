// The main window's keys and focus: what a key does where it goes, and
// where the focus goes when the window or a page comes back.
#include "app/main_window_win.h"

#include <commctrl.h>

#include "program/window_design.h"

namespace qom {
namespace {

Key KeyOf(WPARAM virtualKey) {
  switch (virtualKey) {
    case VK_ESCAPE: return Key::Escape;
    case VK_RETURN: return Key::Return;
    case VK_DELETE: return Key::Delete;
    case VK_TAB: return Key::Tab;
    case VK_PRIOR: return Key::PageUp;
    case VK_NEXT: return Key::PageDown;
    case VK_F10: return Key::F10;
    case VK_APPS: return Key::Apps;
    default: return Key::Other;
  }
}

KeyStroke StrokeOf(const MSG& message) {
  const bool altContext = message.message == WM_SYSKEYDOWN && (message.lParam & (1 << 29));
  return {KeyOf(message.wParam), (GetKeyState(VK_CONTROL) & 0x8000) != 0, (GetKeyState(VK_SHIFT) & 0x8000) != 0,
          altContext || (GetKeyState(VK_MENU) & 0x8000) != 0};
}

// A dropped-down combo box uses Esc and Enter itself, to close its list.
// The key goes to the control that has the focus: the message names it.
bool ComboListIsOpen(HWND target) {
  HWND combo = target;
  wchar_t className[32] = {};
  for (int depth = 0; combo && depth < 2; ++depth, combo = GetParent(combo)) {
    GetClassNameW(combo, className, 32);
    if (lstrcmpiW(className, WC_COMBOBOXW) == 0) return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0;
  }
  return false;
}

bool IsPushButton(HWND control) {
  wchar_t className[16] = {};
  GetClassNameW(control, className, 16);
  if (lstrcmpiW(className, WC_BUTTONW) != 0) return false;
  const LONG_PTR type = GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

}  // namespace

// A window that is not a dialog gets the focus itself on activation; the
// control that had it before (the button that opened a dialog, the list)
// gets it back instead.
void MainWindow::OnActivate(WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus && IsChild(_window, focus)) _focusBeforeDeactivate = focus;
    return;
  }
  if (HIWORD(wParam)) return;  // minimised
  HWND target = _focusBeforeDeactivate;
  if (!target || !IsChild(_window, target) || !IsWindowVisible(target) || !IsWindowEnabled(target)) {
    target = _window;
  }
  SetFocus(target);
}

void MainWindow::FocusControl(ControlId id) const {
  HWND control = Control(id);
  if (control && IsWindowVisible(control) && IsWindowEnabled(control)) SetFocus(control);
}

KeyPlace MainWindow::PlaceOf(HWND target) const {
  if (ComboListIsOpen(target)) return KeyPlace::DroppedDownList;
  const int page = CurrentTab();
  if (page == kHomePage && target == Control(ControlId::TaskList)) return KeyPlace::TaskList;
  if (page == kAddPage) return IsPushButton(target) ? KeyPlace::AddPageButton : KeyPlace::AddPage;
  return KeyPlace::Elsewhere;
}

bool MainWindow::PreTranslate(MSG& message) {
  if (!_window) return false;
  const bool ours = message.hwnd == _window || IsChild(_window, message.hwnd);
  if (ours && (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN)) {
    const KeyCommand command = CommandForKey(StrokeOf(message), PlaceOf(message.hwnd));
    if (command != KeyCommand::None) {
      // Run by the window procedure, which keeps failures out of the loop.
      PostMessageW(_window, kKeyCommandMessage, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(message.hwnd));
      _swallowKeyUp = message.wParam;
      return true;
    }
    // Esc goes to the control alone (an open list closes), not to the dialog keys.
    if (message.wParam == VK_ESCAPE) return false;
  }
  // The release of a key that ran a command goes nowhere: that of F10 would
  // open the window's system menu, that of the Menu key the list's menu.
  if ((message.message == WM_KEYUP || message.message == WM_SYSKEYUP) && _swallowKeyUp != 0 &&
      message.wParam == _swallowKeyUp) {
    _swallowKeyUp = 0;
    return true;
  }
  // Tab and arrow navigation between controls; Enter moves nothing.
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) return false;
  return IsDialogMessageW(_window, &message) != FALSE;
}

// target: the control the key went to.
void MainWindow::RunKeyCommand(KeyCommand command, HWND target) {
  switch (command) {
    case KeyCommand::CloseWindow: OnCloseRequest(); break;
    case KeyCommand::NextPage: SelectPageAsUser(PageAfterStep(CurrentTab(), 1, kTabPageCount)); break;
    case KeyCommand::PreviousPage: SelectPageAsUser(PageAfterStep(CurrentTab(), -1, kTabPageCount)); break;
    case KeyCommand::OpenTaskMenu: _events->OnTaskMenuKey(); break;
    case KeyCommand::EditTask: _events->OnTaskMenuCommand(kMenuEditTask); break;
    case KeyCommand::DeleteTask: _events->OnDeleteTaskKey(); break;
    case KeyCommand::SaveTask: _events->OnAddSaveClicked(); break;
    case KeyCommand::PressFocusedButton:
      // As the dialog manager does: the button's click goes to its parent.
      if (IsChild(_window, target) && IsWindowVisible(target) && IsWindowEnabled(target)) {
        SendMessageW(_window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(target), BN_CLICKED), reinterpret_cast<LPARAM>(target));
      }
      break;
    case KeyCommand::None: break;
  }
}

// What a click on the page's tab does.
void MainWindow::SelectPageAsUser(int page) {
  SetCurrentTab(page);
  FocusPageIfHidden(page);
  _events->OnTabChangedByUser();
}

// A control hidden with its page keeps the focus unless it is moved: keys
// would reach the list of the Home tab while the Add tab shows. It goes to
// the page's first control that takes the focus.
void MainWindow::FocusPageIfHidden(int page) {
  HWND focus = GetFocus();
  if (focus && IsChild(_window, focus) && IsWindowVisible(focus)) return;
  if (focus && focus != _window && !IsChild(_window, focus)) return;  // another window of the program
  const auto specs = MainWindowControls();
  const std::vector<HWND>& controls = _controls.InDesignOrder();
  for (size_t i = 1; i < specs.size() && i < controls.size(); ++i) {
    HWND control = controls[i];
    if (specs[i].page != page || !control || !IsWindowVisible(control) || !IsWindowEnabled(control)) continue;
    if (!(GetWindowLongPtrW(control, GWL_STYLE) & WS_TABSTOP)) continue;
    SetFocus(control);
    return;
  }
}

}  // namespace qom
