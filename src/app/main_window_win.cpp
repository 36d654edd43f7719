#include "app/main_window_win.h"

#include <commctrl.h>
#include <uxtheme.h>

#include <utility>

#include "app/app_resources_win.h"
#include "app/dpi_win.h"
#include "app/win_text_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "program/dpi_scale.h"
#include "program/window_design.h"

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
      return {WC_LISTBOXW, WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, WS_EX_CLIENTEDGE};
    case ControlKind::MonthCalendar:
      return {MONTHCAL_CLASSW, WS_TABSTOP | MCS_DAYSTATE, 0};
  }
  return {WC_STATICW, 0, 0};
}

}  // namespace

bool MainWindow::Create(HINSTANCE instance, MainWindowEvents& events, int show) {
  _instance = instance;
  _events = &events;

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &MainWindow::WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(QOM_APP_ICON));
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = kMainWindowClass;
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;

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
  _window = CreateWindowExW(WS_EX_CONTROLPARENT, kMainWindowClass, title.c_str(), kMainWindowStyle, x, y, width,
                            height, nullptr, nullptr, instance, this);
  if (!_window) return false;
  if (_dpi != dpi) {
    // Centred on a screen of another scale than the system's.
    const int ownWidth = ScaleForDpi(kMainWindowWidth, _dpi);
    const int ownHeight = ScaleForDpi(kMainWindowHeight, _dpi);
    SetWindowPos(_window, nullptr, x + (width - ownWidth) / 2, y + (height - ownHeight) / 2, ownWidth, ownHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(_window, show);
  UpdateWindow(_window);
  _events->OnMainWindowCreated();
  return true;
}

LRESULT CALLBACK MainWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  MainWindow* self = nullptr;
  if (message == WM_NCCREATE) {
    self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->_window = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    EnableCaptionScaling(window);
  } else {
    self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  }
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  try {
    return self->HandleMessage(message, wParam, lParam);
  } catch (...) {
    // Nothing may unwind into the system; the event is dropped.
    return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  for (const MessageHandler& handler : _messageHandlers) {
    LRESULT result = 0;
    if (handler(message, wParam, lParam, result)) return result;
  }
  switch (message) {
    case WM_CREATE:
      CreateControls();
      CreateTaskMenu();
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
    case kLogPendingMessage:
      DrainLog();
      return 0;
    case kTableChangedMessage:
      if (_tableChanged) _tableChanged();
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // Windows ends the process after this message without destroying the
      // window, so the shutdown sequence saves now; it runs only once.
      if (wParam) RunShutdownOnce();
      return 0;
    case WM_DESTROY:
      RunShutdownOnce();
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
  // The month calendar's class.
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
    if (spec.options & kDigitsAndMinus) SetWindowSubclass(control, DigitsAndMinusProc, 1, 0);
    if (spec.options & kChecked) SendMessageW(control, BM_SETCHECK, BST_CHECKED, 0);
    if (spec.kind == ControlKind::ListView) SetWindowSubclass(control, TaskListProc, 1, reinterpret_cast<DWORD_PTR>(_events));
    if (spec.kind == ControlKind::Slider) {
      SendMessageW(control, TBM_SETRANGE, FALSE, MAKELPARAM(1, 100));
      SendMessageW(control, TBM_SETLINESIZE, 0, 1);
      SendMessageW(control, TBM_SETPAGESIZE, 0, 5);
      SendMessageW(control, TBM_SETTICFREQ, 1, 0);
      SendMessageW(control, TBM_SETPOS, TRUE, 100);
    }
    if (spec.kind == ControlKind::Edit && (spec.options & kMultiline)) {
      SendMessageW(control, EM_SETLIMITTEXT, 0, 0);  // no length limit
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

void MainWindow::ShowPage(int page) {
  const auto specs = MainWindowControls();
  for (size_t i = 1; i < specs.size() && i < _controls.size(); ++i) {
    const bool visible = specs[i].page == page && !(specs[i].options & kHidden);
    ShowWindow(_controls[i], visible ? SW_SHOWNA : SW_HIDE);
  }
}

bool MainWindow::PreTranslate(MSG& message) {
  if (!_window) return false;
  if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE &&
      (message.hwnd == _window || IsChild(_window, message.hwnd))) {
    const bool modifier = (GetKeyState(VK_CONTROL) | GetKeyState(VK_SHIFT) | GetKeyState(VK_MENU)) & 0x8000;
    // A dropped-down combo box uses Esc itself, to close its list. The key
    // goes to the control that has the focus: the message names it.
    HWND combo = message.hwnd;
    wchar_t className[32] = {};
    for (int depth = 0; combo && depth < 2; ++depth, combo = GetParent(combo)) {
      GetClassNameW(combo, className, 32);
      if (lstrcmpiW(className, WC_COMBOBOXW) == 0) break;
    }
    const bool comboUsesIt = combo && lstrcmpiW(className, WC_COMBOBOXW) == 0 &&
                             SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0);
    if (!modifier && !comboUsesIt) {
      PostMessageW(_window, WM_CLOSE, 0, 0);
      return true;
    }
    return false;
  }
  // Tab and arrow navigation between controls; Enter moves nothing.
  if (message.message == WM_KEYDOWN && message.wParam == VK_RETURN) return false;
  return IsDialogMessageW(_window, &message) != FALSE;
}

void MainWindow::WakeForLog() const {
  if (_window) PostMessageW(_window, kLogPendingMessage, 0, 0);
}

bool MainWindow::PostTableChanged() const {
  return _window && PostMessageW(_window, kTableChangedMessage, 0, 0);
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
    default:
      break;
  }
}

LRESULT MainWindow::OnNotify(const NMHDR& header) {
  if (header.hwndFrom == _controls.front()) {
    if (header.code == TCN_SELCHANGE) {
      ShowPage(CurrentTab());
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
  if (header.hwndFrom == Control(ControlId::MonthCalendar) && header.code == MCN_GETDAYSTATE) {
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
