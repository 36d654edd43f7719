#include "app/main_window_win.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <memory>
#include <utility>

#include "app/app_resources_win.h"
#include "app/dpi_win.h"
#include "app/month_calendar_win.h"
#include "app/win_text_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "program/dpi_scale.h"
#include "program/window_design.h"
#include "tasks/task_row.h"

namespace qom {

const wchar_t kMainWindowClass[] = L"QomMainWindow";

namespace {

constexpr DWORD kMainWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr int kTabItemLength = 72;  // along the left edge, at 96 DPI
constexpr int kTabItemThickness = 24;

// Typed characters other than digits and '-' are dropped; control
// characters (backspace, Ctrl+V and the like) pass, so pasting is not filtered.
LRESULT CALLBACK DigitsAndMinusProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR) noexcept {
  if (message == WM_CHAR) {
    const wchar_t c = static_cast<wchar_t>(wParam);
    if (c >= 0x20 && !(c >= L'0' && c <= L'9') && c != L'-') return 0;
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

// A multiline edit asks for every key, Tab included, so the focus could
// never leave the log box by the keyboard; it keeps only what it needs.
LRESULT CALLBACK LogBoxProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) noexcept {
  if (message == WM_GETDLGCODE) {
    return DefSubclassProc(edit, message, wParam, lParam) & ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB);
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

// The visible controls over the group box keep their pixels, frames too:
// the group lies above them in the order of the window's children.
void ExcludeControlsOver(HWND group, HDC dc) {
  RECT own{};
  GetWindowRect(group, &own);
  for (HWND sibling = GetWindow(GetParent(group), GW_CHILD); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling == group || !IsWindowVisible(sibling)) continue;
    RECT rect{}, common{};
    GetWindowRect(sibling, &rect);
    if (!IntersectRect(&common, &rect, &own) || EqualRect(&common, &own)) continue;  // the tab control holds it all
    MapWindowPoints(HWND_DESKTOP, group, reinterpret_cast<POINT*>(&common), 2);
    ExcludeClipRect(dc, common.left, common.top, common.right, common.bottom);
  }
}

// A group box draws only its frame and title: inside it stayed whatever was
// there before (the page's colour, controls of the page shown before). It
// paints its inside itself, in the face colour its controls take, and the
// band of its title in the page's, around the controls over it.
LRESULT CALLBACK GroupBoxProc(HWND group, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) noexcept {
  if (message == WM_ERASEBKGND) return 1;
  if (message != WM_PAINT) return DefSubclassProc(group, message, wParam, lParam);
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(group, &paint);
  if (!dc) return 0;
  ExcludeControlsOver(group, dc);
  RECT client{};
  GetClientRect(group, &client);
  TEXTMETRICW metrics{};
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(group, WM_GETFONT, 0, 0)));
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, oldFont);
  RECT band = client;
  band.bottom = client.top + metrics.tmHeight / 2;
  RECT inside = client;
  inside.top = band.bottom;
  const auto page = reinterpret_cast<HBRUSH>(
      SendMessageW(GetParent(group), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(group)));
  FillRect(dc, &band, page ? page : GetSysColorBrush(COLOR_BTNFACE));
  FillRect(dc, &inside, GetSysColorBrush(COLOR_BTNFACE));
  SendMessageW(group, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  EndPaint(group, &paint);
  return 0;
}

HICON AppIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
  return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(QOM_APP_ICON), IMAGE_ICON,
                                       GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), LR_SHARED));
}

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

// A right-button press on a row selects that row first and then shows the
// menu for it; a press below the rows shows nothing and clears nothing. The
// press is not handed on to the list: after a menu, Wine's list kept the
// mouse captured for a release that the menu had taken.
LRESULT CALLBACK TaskListProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR data) noexcept {
  if (message == WM_RBUTTONDOWN) {
    LVHITTESTINFO hit{};
    hit.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    const int row = ListView_SubItemHitTest(list, &hit);
    if (row < 0) return 0;
    SetFocus(list);
    // The list reports both changes, so the table follows as after a click.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    auto* events = reinterpret_cast<MainWindowEvents*>(data);
    try {
      if (events) events->OnTaskMenuRequested();
    } catch (...) {
      // Nothing may unwind into the system; the request is dropped.
    }
    return 0;
  }
  return DefSubclassProc(list, message, wParam, lParam);
}

bool IsPushButton(HWND control) {
  wchar_t className[16] = {};
  GetClassNameW(control, className, 16);
  if (lstrcmpiW(className, WC_BUTTONW) != 0) return false;
  const LONG_PTR type = GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

struct ControlClass {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};

ControlClass ClassFor(const ControlSpec& spec) {
  switch (spec.kind) {
    case ControlKind::Tab:
      return {WC_TABCONTROLW, WS_CLIPSIBLINGS | TCS_VERTICAL | TCS_MULTILINE | TCS_OWNERDRAWFIXED | TCS_FIXEDWIDTH | TCS_FOCUSNEVER, 0};
    case ControlKind::ListView:
      return {WC_LISTVIEWW, WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_OWNERDATA, WS_EX_CLIENTEDGE};
    case ControlKind::Edit: {
      DWORD style = WS_TABSTOP | ES_AUTOHSCROLL;
      if (spec.options & kMultiline) style = WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL;
      if (spec.options & kReadOnly) style |= ES_READONLY;
      if (spec.options & kDisabled) style |= WS_DISABLED;
      return {WC_EDITW, style, WS_EX_CLIENTEDGE};
    }
    case ControlKind::Label:
      return {WC_STATICW, SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::GroupBox:
      return {WC_BUTTONW, BS_GROUPBOX, 0};
    case ControlKind::Button:
      return {WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON, 0};
    case ControlKind::ComboBox:
      // The height includes the drop-down list.
      return {WC_COMBOBOXW, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
    case ControlKind::Slider:
      return {TRACKBAR_CLASSW, WS_TABSTOP | TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS, 0};
    case ControlKind::CheckBox:
      return {WC_BUTTONW, WS_TABSTOP | BS_AUTOCHECKBOX, 0};
    case ControlKind::ListBox:
      // Whole lines: the box is as high as the design allows with no line cut.
      return {WC_LISTBOXW, WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | ((spec.options & kMultiSelect) ? LBS_MULTIPLESEL : 0u),
              WS_EX_CLIENTEDGE};
    case ControlKind::MonthCalendar:
      return {MONTHCAL_CLASSW, WS_TABSTOP | MCS_DAYSTATE, 0};
    case ControlKind::DatePicker:
      return {DATETIMEPICK_CLASSW, WS_TABSTOP | DTS_SHORTDATEFORMAT, 0};
  }
  return {WC_STATICW, 0, 0};
}

// A list box fits its height to whole lines when it is sized, by the line
// height of its font then: sized again once it holds the font it shows.
void FitWholeLines(HWND list, const ControlPlace& place) {
  SetWindowPos(list, nullptr, 0, 0, place.width, place.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

bool MainWindow::Create(HINSTANCE instance, MainWindowEvents& events, int show) {
  _instance = instance;
  _events = &events;

  WNDCLASSEXW windowClass{};
  windowClass.hInstance = instance;
  windowClass.hIcon = AppIcon(instance, SM_CXICON, SM_CYICON);
  windowClass.hIconSm = AppIcon(instance, SM_CXSMICON, SM_CYSMICON);
  _smallIcon = windowClass.hIconSm;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = kMainWindowClass;
  if (!RegisterWindowClass(windowClass)) return false;

  // Centred on the work area; the outer size is the designed one, scaled
  // to the screen's DPI.
  const int dpi = SystemDpi();
  const int width = ScaleForDpi(kMainWindowWidth, dpi);
  const int height = ScaleForDpi(kMainWindowHeight, dpi);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int x = work.left + (work.right - work.left - width) / 2;
  const int y = work.top + (work.bottom - work.top - height) / 2;
  const std::wstring title = WidenGbk(kMainWindowTitle);
  if (_trayTip.empty()) _trayTip = title;
  _taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  if (!CreateWindowFor(WS_EX_CONTROLPARENT, kMainWindowClass, title.c_str(), kMainWindowStyle, x, y, width, height,
                       nullptr, instance)) {
    return false;
  }
  if (_dpi != dpi) {
    // Centred on a screen of another scale than the system's.
    const int ownWidth = ScaleForDpi(kMainWindowWidth, _dpi);
    const int ownHeight = ScaleForDpi(kMainWindowHeight, _dpi);
    SetWindowPos(_window, nullptr, x + (width - ownWidth) / 2, y + (height - ownHeight) / 2, ownWidth, ownHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The program runs elevated: the shell's message that the taskbar is back
  // comes from a lower level and is let through.
  if (_taskbarCreated) ChangeWindowMessageFilterEx(_window, _taskbarCreated, MSGFLT_ALLOW, nullptr);
  AddTrayIcon();
  ShowWindow(_window, show);
  UpdateWindow(_window);
  _events->OnMainWindowCreated();
  return true;
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) EnableCaptionScaling(_window);
  for (const MessageHandler& handler : _messageHandlers) {
    LRESULT result = 0;
    if (handler(message, wParam, lParam, result)) return result;
  }
  if (_taskbarCreated && message == _taskbarCreated) {
    OnTaskbarCreated();
    return 0;
  }
  switch (message) {
    case WM_CREATE:
      CreateControls();
      CreateTaskMenu();
      CreateTrayMenu();
      return 0;
    case WM_CLOSE:
      OnCloseRequest();
      return 0;
    case WM_SIZE:
      // Minimised, the window waits in the tray while its icon is there.
      if (wParam == SIZE_MINIMIZED && _trayPresence.HideOnMinimize()) ShowWindow(_window, SW_HIDE);
      return 0;
    case WM_ACTIVATE:
      OnActivate(wParam);
      return 0;
    case WM_CONTEXTMENU:
      // From the keyboard (no point given) on the task list.
      if (reinterpret_cast<HWND>(wParam) == Control(ControlId::TaskList) && lParam == -1) {
        _events->OnTaskMenuKey();
        return 0;
      }
      break;
    case kTrayIconMessage:
      OnTrayIconEvent(wParam, lParam);
      return 0;
    case kKeyCommandMessage:
      RunKeyCommand(static_cast<KeyCommand>(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lParam) == Control(ControlId::VolumeSlider)) _events->OnVolumeSliderMoved();
      return 0;
    case WM_DRAWITEM:
      if (wParam == static_cast<WPARAM>(ControlId::Tabs)) {
        OnDrawTab(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
      }
      break;
    case WM_DPICHANGED:
      // The window moved to a screen of another scale, or the scale changed.
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
      _pageBrush.Reset();
      InvalidateRect(_window, nullptr, TRUE);
      break;
    case WM_CTLCOLORSTATIC:
      return OnControlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_LBUTTONDOWN:
      // Dragging the window by its background, as if by the caption.
      ReleaseCapture();
      SendMessageW(_window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
      return 0;
    case WM_HELP:
      return TRUE;  // F1 does nothing
    case kRunOnUiThreadMessage: {
      const std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lParam));
      if (work && *work) (*work)();
      return 0;
    }
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // Windows ends the process after this message without destroying the
      // window, so the shutdown sequence saves now; it runs only once.
      if (wParam) RunShutdownOnce();
      return 0;
    case WM_DESTROY:
      RunShutdownOnce();
      DropWorkForUiThread();
      if (_tray) _tray->Remove();
      _trayPresence.IconRemoved();
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(_window, message, wParam, lParam);
}

void MainWindow::RunShutdownOnce() {
  if (_destroyed) return;
  _destroyed = true;
  DrainLog();
  _events->OnMainWindowDestroying();
}

// The window's font and the tabs' font, at the window's DPI.
void MainWindow::CreateFonts() {
  LOGFONTW uiFont = MessageFontForDpi(_dpi);
  uiFont.lfCharSet = GB2312_CHARSET;
  uiFont.lfFaceName[0] = L'\0';
  _font.Reset(CreateFontIndirectW(&uiFont));
  LOGFONTW tabFont = uiFont;
  _tabFont.Reset(CreateFontIndirectW(&tabFont));
}

void MainWindow::CreateControls() {
  _dpi = DpiOfWindow(_window);
  CreateFonts();
  _whiteBrush.Reset(CreateSolidBrush(RGB(255, 255, 255)));
  // The month calendar's and the date picker's classes.
  INITCOMMONCONTROLSEX dateClasses{sizeof dateClasses, ICC_DATE_CLASSES};
  InitCommonControlsEx(&dateClasses);

  for (const ControlSpec& spec : MainWindowControls()) {
    const ControlClass kind = ClassFor(spec);
    const ControlPlace place = PlaceAtDpi(spec, _dpi);
    const std::wstring text = WidenGbk(spec.text);
    DWORD style = WS_CHILD | kind.style;
    if (spec.page <= 0 && !(spec.options & kHidden)) style |= WS_VISIBLE;
    HWND control = CreateWindowExW(kind.exStyle, kind.className, text.c_str(), style, place.x, place.y, place.width,
                                   place.height, _window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec.id)),
                                   _instance, nullptr);
    _controls.push_back(control);
    if (!control) continue;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(_font.Get()), FALSE);
    if (spec.kind == ControlKind::ListBox) FitWholeLines(control, place);
    if (spec.options & kDigitsAndMinus) SetWindowSubclass(control, DigitsAndMinusProc, 1, 0);
    if (spec.options & kChecked) SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
    if (spec.kind == ControlKind::ListView) SetWindowSubclass(control, TaskListProc, 1, reinterpret_cast<DWORD_PTR>(_events));
    if (spec.kind == ControlKind::GroupBox) SetWindowSubclass(control, GroupBoxProc, 1, 0);
    if (spec.kind == ControlKind::Slider) {
      SendMessageW(control, TBM_SETRANGE, FALSE, MAKELPARAM(1, 100));
      SendMessageW(control, TBM_SETLINESIZE, 0, 1);
      SendMessageW(control, TBM_SETPAGESIZE, 0, 5);
      SendMessageW(control, TBM_SETTICFREQ, 1, 0);
      SendMessageW(control, TBM_SETPOS, TRUE, 100);
    }
    if (spec.kind == ControlKind::Edit && (spec.options & kMultiline)) {
      SendMessageW(control, EM_SETLIMITTEXT, 0, 0);  // no length limit
      SetWindowSubclass(control, LogBoxProc, 1, 0);
    }
  }

  HWND tab = _controls.front();
  // Classic drawing for the tab body, so the owner-drawn vertical tabs read
  // the same with and without visual styles.
  SetWindowTheme(tab, L"", L"");
  SendMessageW(tab, TCM_SETITEMSIZE, 0,
               MAKELPARAM(ScaleForDpi(kTabItemLength, _dpi), ScaleForDpi(kTabItemThickness, _dpi)));
  for (int page = 0; page < kTabPageCount; ++page) {
    std::wstring title = WidenGbk(kTabTitles[page]);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title.data();
    SendMessageW(tab, TCM_INSERTITEMW, page, reinterpret_cast<LPARAM>(&item));
  }
  // The tab control lies below every page control.
  SetWindowPos(tab, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Every control to its place and font at the current DPI.
void MainWindow::LayOutControls() {
  const auto specs = MainWindowControls();
  for (size_t i = 0; i < specs.size() && i < _controls.size(); ++i) {
    if (!_controls[i]) continue;
    const ControlPlace place = PlaceAtDpi(specs[i], _dpi);
    SetWindowPos(_controls[i], nullptr, place.x, place.y, place.width, place.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(_controls[i], WM_SETFONT, reinterpret_cast<WPARAM>(_font.Get()), FALSE);
    if (specs[i].kind == ControlKind::ListBox) FitWholeLines(_controls[i], place);
  }
  SendMessageW(_controls.front(), TCM_SETITEMSIZE, 0,
               MAKELPARAM(ScaleForDpi(kTabItemLength, _dpi), ScaleForDpi(kTabItemThickness, _dpi)));
}

void MainWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  if (dpi <= 0) return;
  _dpi = dpi;
  // The old fonts stay alive until every control holds the new one.
  GdiObject<HFONT> oldFont(std::move(_font));
  GdiObject<HFONT> oldTabFont(std::move(_tabFont));
  CreateFonts();
  // Windows suggests the rectangle that keeps the window where it was.
  SetWindowPos(_window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOutControls();
  if (_dpiChanged) _dpiChanged(_dpi);
  _pageBrush.Reset();
  InvalidateRect(_window, nullptr, TRUE);
}

void MainWindow::CreateTaskMenu() {
  _taskMenu.Reset(CreatePopupMenu());
  for (const MenuItemSpec& item : TaskMenuItems()) {
    if (item.id == 0) {
      AppendMenuW(_taskMenu.Get(), MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(_taskMenu.Get(), MF_STRING, static_cast<UINT_PTR>(item.id), WidenGbk(item.text).c_str());
    }
  }
}

void MainWindow::CreateTrayMenu() {
  _trayMenu.Reset(CreatePopupMenu());
  for (const MenuItemSpec& item : TrayMenuItems()) {
    if (item.id == 0) {
      AppendMenuW(_trayMenu.Get(), MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuW(_trayMenu.Get(), MF_STRING, static_cast<UINT_PTR>(item.id), WidenGbk(item.text).c_str());
    }
  }
  SetMenuDefaultItem(_trayMenu.Get(), kTrayMenuShowWindow, FALSE);
}

void MainWindow::AddTrayIcon() {
  _trayPresence.IconAdded(_tray && _tray->Add(_window, kTrayIconMessage, _smallIcon, _trayTip));
}

// Explorer started anew (after a crash, or late at logon): the icon is
// added again, and a window hidden in the tray shows if that fails.
void MainWindow::OnTaskbarCreated() {
  _trayPresence.TaskbarRecreated();
  AddTrayIcon();
  if (_trayPresence.MustShowWindow(!IsWindowVisible(_window))) RestoreFromTray();
}

void MainWindow::SetTrayTip(const std::string& tip) {
  _trayTip = WidenGbk(tip);
  if (_tray && _trayPresence.IconShown()) _tray->SetTip(_trayTip);
}

// Version 4 events: the event in the low word of lParam, the point in wParam.
// A click (and Enter or Space on the icon) brings the window back; the
// right button (or the Menu key) opens the menu.
void MainWindow::OnTrayIconEvent(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(lParam)) {
    case NIN_SELECT:
    case NIN_KEYSELECT:
    case WM_LBUTTONUP:
      RestoreFromTray();
      break;
    case WM_CONTEXTMENU:
      ShowTrayMenu({static_cast<short>(LOWORD(wParam)), static_cast<short>(HIWORD(wParam))});
      break;
    default:
      break;
  }
}

void MainWindow::ShowTrayMenu(POINT at) {
  // Without the foreground the menu would not close on a click elsewhere.
  SetForegroundWindow(_window);
  const int chosen = static_cast<int>(TrackPopupMenu(_trayMenu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN,
                                                     at.x, at.y, 0, _window, nullptr));
  PostMessageW(_window, WM_NULL, 0, 0);
  if (chosen != 0) _events->OnTrayMenuCommand(chosen);
}

void MainWindow::RestoreFromTray() {
  if (!_window || _destroyed) return;
  ShowWindow(_window, IsIconic(_window) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(_window);
}

void MainWindow::RequestClose() const {
  if (_window) PostMessageW(_window, WM_CLOSE, 0, 0);
}

// One question at a time: a second request while the box shows is dropped.
void MainWindow::OnCloseRequest() {
  if (_askingToClose || _destroyed) return;
  struct Asking {
    bool& flag;
    explicit Asking(bool& f) : flag(f) { flag = true; }
    ~Asking() { flag = false; }
  } asking(_askingToClose);
  if (_events->OnCloseRequested() && !_destroyed) DestroyWindow(_window);
}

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

HWND MainWindow::Control(ControlId id) const {
  const auto specs = MainWindowControls();
  for (size_t i = 0; i < specs.size() && i < _controls.size(); ++i) {
    if (specs[i].id == id) return _controls[i];
  }
  return nullptr;
}

HWND MainWindow::Control(std::string_view name) const {
  const auto specs = MainWindowControls();
  for (size_t i = 0; i < specs.size() && i < _controls.size(); ++i) {
    if (name == specs[i].name) return _controls[i];
  }
  return nullptr;
}

std::vector<std::pair<std::string, HWND>> MainWindow::CheckBoxes() const {
  std::vector<std::pair<std::string, HWND>> boxes;
  const auto specs = MainWindowControls();
  for (size_t i = 0; i < specs.size() && i < _controls.size(); ++i) {
    if (IsKeptCheckBox(specs[i]) && IsWindow(_controls[i])) boxes.emplace_back(specs[i].name, _controls[i]);
  }
  return boxes;
}

int MainWindow::CurrentTab() const {
  return static_cast<int>(SendMessageW(_controls.front(), TCM_GETCURSEL, 0, 0));
}

void MainWindow::SetCurrentTab(int page) {
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so no tab-changed event.
  SendMessageW(_controls.front(), TCM_SETCURSEL, page, 0);
  ShowPage(page);
}

// The other pages' controls go first, so that what they leave is given
// back to the window before the page's own controls show over it.
void MainWindow::ShowPage(int page) {
  const auto specs = MainWindowControls();
  for (const bool show : {false, true}) {
    for (size_t i = 1; i < specs.size() && i < _controls.size(); ++i) {
      const bool visible = specs[i].page == page && !(specs[i].options & kHidden);
      if (visible == show) ShowWindow(_controls[i], show ? SW_SHOWNA : SW_HIDE);
    }
  }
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
  for (size_t i = 1; i < specs.size() && i < _controls.size(); ++i) {
    HWND control = _controls[i];
    if (specs[i].page != page || !control || !IsWindowVisible(control) || !IsWindowEnabled(control)) continue;
    if (!(GetWindowLongPtrW(control, GWL_STYLE) & WS_TABSTOP)) continue;
    SetFocus(control);
    return;
  }
}

void MainWindow::WakeForLog() {
  PostToUiThread([this] { DrainLog(); });
}

bool MainWindow::PostToUiThread(std::function<void()> work) const {
  if (!_window) return false;
  auto owned = std::make_unique<std::function<void()>>(std::move(work));
  if (!PostMessageW(_window, kRunOnUiThreadMessage, 0, reinterpret_cast<LPARAM>(owned.get()))) return false;
  owned.release();  // the message owns it now
  return true;
}

// The posted work no longer runs once the window goes; its messages still
// own it.
void MainWindow::DropWorkForUiThread() {
  MSG message;
  while (PeekMessageW(&message, _window, kRunOnUiThreadMessage, kRunOnUiThreadMessage, PM_REMOVE)) {
    delete reinterpret_cast<std::function<void()>*>(message.lParam);
  }
}

void MainWindow::DrainLog() {
  if (!_log) return;
  const std::string text = _log->TakePending();
  if (text.empty()) return;
  HWND edit = Control(ControlId::LogBox);
  // Caret to the end with an empty selection, into view, then the text as a
  // replacement of that selection that cannot be undone.
  const LRESULT length = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
  SendMessageW(edit, EM_SETSEL, length, length);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(WidenGbk(text).c_str()));
}

void MainWindow::OnCommand(int id, int code, HWND control) {
  if (!control) {  // a menu item
    if (id == kMenuEditTask || id == kMenuTestMusic || id == kMenuDeleteTask) _events->OnTaskMenuCommand(id);
    return;
  }
  const bool clicked = code == BN_CLICKED;
  switch (static_cast<ControlId>(id)) {
    case ControlId::AddSaveButton:
      if (clicked) _events->OnAddSaveClicked();
      break;
    case ControlId::SetMusicButton:
      if (clicked) _events->OnSetMusicClicked();
      break;
    case ControlId::CleanUpButton:
      if (clicked) _events->OnCleanUpClicked();
      break;
    case ControlId::StartAtBootCheckBox:
      if (clicked) _events->OnStartAtBootClicked();
      break;
    case ControlId::PowerOffCheckBox:
    case ControlId::WorkdaysOnlyCheckBox:
      if (clicked) _events->OnPowerOffSettingChanged();
      break;
    case ControlId::AllYearBox:
      if (clicked) _events->OnAllYearClicked();
      break;
    case ControlId::ExportTableButton:
    case ControlId::ImportTableButton:
      if (clicked) _events->OnTaskTableFileClicked(static_cast<ControlId>(id) == ControlId::ExportTableButton);
      break;
    case ControlId::ChosenDatesBox:
    case ControlId::AddChosenDateButton:
      if (clicked) _events->OnChosenDatesClicked(static_cast<ControlId>(id) == ControlId::AddChosenDateButton);
      break;
    case ControlId::SeasonFirstMonthBox:
    case ControlId::SeasonLastMonthBox:
      if (code == CBN_SELCHANGE) _events->OnSeasonMonthChanged(static_cast<ControlId>(id) == ControlId::SeasonFirstMonthBox);
      break;
    case ControlId::AddEntryButton:
    case ControlId::DeleteEntryButton:
    case ControlId::ImportCalendarButton:
    case ControlId::ExportCalendarButton:
      if (clicked) _events->OnCalendarButtonClicked(id);
      break;
    case ControlId::PowerOffHourBox:
    case ControlId::PowerOffMinuteBox:
      if (code == CBN_SELCHANGE) _events->OnPowerOffSettingChanged();
      break;
    case ControlId::UnmuteCheckBox:
      if (clicked) _events->OnUnmuteSettingChanged();
      break;
    case ControlId::CalendarList:
      if (code == LBN_SELCHANGE) _events->OnCalendarEntrySelected();
      break;
    case ControlId::EntryKindBox:
      if (code == CBN_SELCHANGE) _events->OnCalendarKindChanged();
      break;
    case ControlId::AddZoneButton:
    case ControlId::ChangeZoneButton:
    case ControlId::DeleteZoneButton:
    case ControlId::TestZoneButton:
      if (clicked) _events->OnZoneCommand(id);
      break;
    case ControlId::ZoneList:
      if (code == LBN_SELCHANGE) _events->OnZoneCommand(id);
      break;
    default:
      break;
  }
}

LRESULT MainWindow::OnNotify(const NMHDR& header) {
  if (header.hwndFrom == _controls.front()) {
    if (header.code == TCN_SELCHANGE) {
      ShowPage(CurrentTab());
      FocusPageIfHidden(CurrentTab());
      _events->OnTabChangedByUser();
    }
    return 0;
  }
  if (header.hwndFrom == Control(ControlId::TaskList)) {
    if (header.code == NM_DBLCLK) {
      _events->OnTaskMenuRequested();
      return 0;
    }
    return _listNotify ? _listNotify(header) : 0;
  }
  // Asked when the control is paged too: each month it shows, from the
  // start of the first one, partly shown or not.
  if (header.hwndFrom == Control(ControlId::MonthCalendar) && header.code == kMonthCalendarGetDayState) {
    auto& request = const_cast<NMDAYSTATE&>(reinterpret_cast<const NMDAYSTATE&>(header));
    if (_dayStates && request.prgDayState && request.cDayState > 0) {
      const std::vector<uint32_t> masks = _dayStates(request.stStart.wYear, request.stStart.wMonth, request.cDayState);
      for (int i = 0; i < request.cDayState && i < static_cast<int>(masks.size()); ++i) request.prgDayState[i] = masks[i];
    }
    return 0;
  }
  return 0;
}

void MainWindow::OnDrawTab(const DRAWITEMSTRUCT& item) {
  wchar_t text[16] = {};
  TCITEMW tab{};
  tab.mask = TCIF_TEXT;
  tab.pszText = text;
  tab.cchTextMax = 16;
  SendMessageW(item.hwndItem, TCM_GETITEMW, item.itemID, reinterpret_cast<LPARAM>(&tab));
  HDC dc = item.hDC;
  FillRect(dc, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ old = SelectObject(dc, _tabFont.Get());
  // Chinese reads well top to bottom: one character under the other.
  const int count = lstrlenW(text);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const int lineHeight = metrics.tmHeight;
  const RECT& r = item.rcItem;
  int y = r.top + ((r.bottom - r.top) - lineHeight * count) / 2;
  for (int i = 0; i < count; ++i, y += lineHeight) {
    RECT cell{r.left, y, r.right, y + lineHeight};
    DrawTextW(dc, &text[i], 1, &cell, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(dc, old);
}

LRESULT MainWindow::OnControlColor(HDC dc, HWND control) {
  if (control == Control(ControlId::LogBox)) {
    SetBkColor(dc, RGB(255, 255, 255));
    SetTextColor(dc, RGB(0, 0, 0));
    return reinterpret_cast<LRESULT>(_whiteBrush.Get());
  }
  // Labels and boxes look transparent: those inside a group box take the
  // group's face colour, the others the colour of the tab's page.
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  const ControlSpec* spec = FindControlSpec(static_cast<ControlId>(GetDlgCtrlID(control)));
  if (spec && spec->parent[0] != '\0') {
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  if (!_pageBrush.Get()) UpdatePageBrush();
  SetBkColor(dc, _pageColour);
  return reinterpret_cast<LRESULT>(_pageBrush.Get());
}

void MainWindow::UpdatePageBrush() {
  // The page colour is whatever the tab control paints its body with
  // (themes differ): it paints itself into a bitmap once and one pixel of
  // the body, far from the tabs, tells.
  HWND tab = _controls.empty() ? nullptr : _controls.front();
  _pageColour = GetSysColor(COLOR_BTNFACE);
  RECT client{};
  if (tab && GetClientRect(tab, &client) && client.right > 20 && client.bottom > 20) {
    const WindowDc screen(tab);
    const MemoryDc memory(CreateCompatibleDC(screen.Get()));
    const GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen.Get(), client.right, client.bottom));
    if (memory && bitmap) {
      HGDIOBJ old = SelectObject(memory.Get(), bitmap.Get());
      FillRect(memory.Get(), &client, GetSysColorBrush(COLOR_BTNFACE));
      SendMessageW(tab, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory.Get()), PRF_CLIENT | PRF_ERASEBKGND);
      const COLORREF body = GetPixel(memory.Get(), client.right - 12, client.bottom - 12);
      if (body != CLR_INVALID) _pageColour = body;
      SelectObject(memory.Get(), old);  // the bitmap is deleted only once it is out of the context
    }
  }
  _pageBrush.Reset(CreateSolidBrush(_pageColour));
}

}  // namespace qom
