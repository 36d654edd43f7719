/*
 * Creates the main window and turns its messages into calls on the event interface. WM_CREATE
 * arrives while Create is still making the window and builds the controls and menus; the tray
 * icon, showing the window and the created event follow. HandleMessage then passes simple messages
 * straight to _events and the rest through helper methods that decode them first. Log text and
 * other threads' work arrive as posted messages, each owning a function on the heap. _destroyed,
 * set once by RunShutdownOnce, keeps the shutdown from running twice and stops later close
 * requests.
 */
#include "app/main_window_win.h"

#include <memory>
#include <utility>

#include "app/app_resources_win.h"
#include "app/dpi_win.h"
#include "app/month_calendar_win.h"
#include "common/gbk_win.h"
#include "program/dpi_scale.h"
#include "program/window_design.h"

namespace qom {

// Has external linkage although it is const, because the header declares it extern; without that
// include the name would be local to this file.
const wchar_t kMainWindowClass[] = L"QomMainWindow";

namespace {

// No sizing border and no maximise box, so the user cannot resize the window. WS_CLIPCHILDREN
// keeps background painting off the controls.
constexpr DWORD kMainWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// LR_SHARED leaves the icon with the system, so nobody here may destroy the handle.
HICON AppIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
  return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(QOM_APP_ICON), IMAGE_ICON,
                                       GetSystemMetrics(widthMetric), GetSystemMetrics(heightMetric), LR_SHARED));
}

}  // namespace

// False when the class cannot be registered or the window not made; then no icon is added and the
// created event does not run.
bool MainWindow::Create(HINSTANCE instance, MainWindowEventsWin& events, int show) {
  _instance = instance;
  // Set before the window is made, because WM_CREATE hands it to the controls. Only the address is
  // kept, so events must outlive the window.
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
  // Adding work.left allows for a taskbar at the left: with a work area from 60 to 1920 and a
  // width of 800, x is 60 + 1060 / 2 = 590.
  const int x = work.left + (work.right - work.left - width) / 2;
  const int y = work.top + (work.bottom - work.top - height) / 2;
  const std::wstring title = WidenGbk(kMainWindowTitle);
  // A tip given through SetTrayTip before this call is kept.
  if (_trayTip.empty()) _trayTip = title;
  // Zero when registering fails, which is why each use tests it first.
  _taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  if (!CreateWindowFor(WS_EX_CONTROLPARENT, kMainWindowClass, title.c_str(), kMainWindowStyle, x, y, width, height,
                       nullptr, instance)) {
    return false;
  }
  if (Dpi() != dpi) {
    // Centred on a screen of another scale than the system's.
    const int ownWidth = ScaleForDpi(kMainWindowWidth, Dpi());
    const int ownHeight = ScaleForDpi(kMainWindowHeight, Dpi());
    // Half the difference in size moves the corner, so the centre stays put: if 800 becomes 1200,
    // x moves 200 to the left.
    SetWindowPos(_window, nullptr, x + (width - ownWidth) / 2, y + (height - ownHeight) / 2, ownWidth, ownHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The program runs elevated: the shell's message that the taskbar is back
  // comes from a lower level and is let through.
  if (_taskbarCreated) ChangeWindowMessageFilterEx(_window, _taskbarCreated, MSGFLT_ALLOW, nullptr);
  // After the window exists, as the icon reports to it, and before ShowWindow, so a start
  // minimised already knows in WM_SIZE whether there is an icon to hide behind.
  AddTrayIcon();
  ShowWindow(_window, show);
  UpdateWindow(_window);
  _events->OnMainWindowCreated();
  return true;
}

// Cases that return have finished with the message; those that break also let DefWindowProcW have
// it.
LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // Does not return here: DefWindowProcW must still answer WM_NCCREATE, as a zero result would
  // cancel the window.
  if (message == WM_NCCREATE) EnableCaptionScaling(_window);
  // Tested outside the switch, since a registered message's number is known only at run time.
  if (_taskbarCreated && message == _taskbarCreated) {
    OnTaskbarCreated();
    return 0;
  }
  switch (message) {
    case WM_CREATE:
      _whiteBrush.Reset(CreateSolidBrush(RGB(255, 255, 255)));
      _controls.Create(_window, _instance, _events);
      CreateTaskMenu();
      CreateTrayMenu();
      return 0;
    // Kept from DefWindowProcW, which would destroy the window without asking.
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
    case WM_TIMER:
      _events->OnTimer(wParam);
      return 0;
    case WM_TIMECHANGE:
      _events->OnSystemTimeChanged();
      break;
    case WM_POWERBROADCAST:
      // One wake can bring both messages, the second when a user is present, so the event may run
      // twice for a single sleep.
      if (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) _events->OnResumedFromSleep();
      break;
    case WM_DPICHANGED:
      // The window moved to a screen of another scale, or the scale changed.
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
      // Dropped before the repaint, so that the repaint does not use a brush from the old colours.
      _pageBrush.Reset();
      InvalidateRect(_window, nullptr, TRUE);
      break;
    case WM_CTLCOLORSTATIC:
      return OnControlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_LBUTTONDOWN:
      // Dragging the window by its background, as if by the caption.
      ReleaseCapture();
      // The caption's move loop needs the mouse capture free, hence the release first. This call
      // returns when the drag is over.
      SendMessageW(_window, WM_NCLBUTTONDOWN, HTCAPTION, 0);
      return 0;
    case WM_HELP:
      return TRUE;  // F1 does nothing
    case kRunOnUiThreadMessage: {
      // Takes the function back from the message, so it is freed even if the work throws. An empty
      // function is skipped, as calling it would throw.
      const std::unique_ptr<std::function<void()>> work(reinterpret_cast<std::function<void()>*>(lParam));
      if (work && *work) (*work)();
      return 0;
    }
    case WM_QUERYENDSESSION:
      // Agrees without asking the user. Nothing is saved yet, because another program may still
      // refuse.
      return TRUE;
    case WM_ENDSESSION:
      // Windows ends the process after this message without destroying the
      // window, so the shutdown sequence saves now; it runs only once.
      if (wParam) RunShutdownOnce();
      return 0;
    case WM_DESTROY:
      // The children still exist during WM_DESTROY, so the last log lines can reach the box.
      // Draining may post a further chunk, so the queue is emptied afterwards. PostQuitMessage
      // stays last, since PeekMessageW takes WM_QUIT whatever its filter.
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
  // Set before the calls below, so that a message handled during them cannot start the sequence
  // again.
  _destroyed = true;
  // Waiting lines go into the box before the program's own shutdown handler runs.
  DrainLog();
  _events->OnMainWindowDestroying();
}

void MainWindow::OnDpiChanged(int dpi, const RECT& suggested) {
  if (dpi <= 0) return;
  // The controls change first, so Dpi() is already new when the event handler asks for it.
  _controls.ChangeDpi(dpi, suggested);
  _events->OnDpiChanged(dpi);
  _pageBrush.Reset();
  InvalidateRect(_window, nullptr, TRUE);
}

void MainWindow::RequestClose() const {
  // Posted, so the caller returns before any question is shown.
  if (_window) PostMessageW(_window, WM_CLOSE, 0, 0);
}

// One question at a time: a second request while the box shows is dropped.
void MainWindow::OnCloseRequest() {
  if (_askingToClose || _destroyed) return;
  // Clears the flag on every way out, an exception included; left set, it would block all later
  // close requests.
  struct Asking {
    bool& flag;
    explicit Asking(bool& f) : flag(f) { flag = true; }
    ~Asking() { flag = false; }
  } asking(_askingToClose);
  // Messages still run while the question shows, and the shutdown may have happened meanwhile, so
  // _destroyed is tested again.
  if (_events->OnCloseRequested() && !_destroyed) DestroyWindow(_window);
}

void MainWindow::WakeForLog() {
  // The caller may be on any thread, while the feed and the edit control are used on the UI
  // thread.
  PostToUiThread([this] { DrainLog(); });
}

bool MainWindow::PostToUiThread(std::function<void()> work) const {
  if (!_window) return false;
  // A message carries only a pointer, so the function must live on the heap. Until the post
  // succeeds this pointer owns it, and a failed post frees it on return.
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
  // The feed splits each append into steps to write now and, for a huge one, chunks kept for later
  // messages.
  for (std::string& text : _log->TakePendingAppends()) PutInLogBox(_logFeed.Add(std::move(text)));
  if (_logFeed.HasChunks()) PostToUiThread([this] { DrainLogChunk(); });
}

// The rest of a huge append, a chunk per message so the window answers in between.
void MainWindow::DrainLogChunk() {
  PutInLogBox(_logFeed.NextChunk());
  // Each chunk posts the next, and the chain ends when the feed has none left.
  if (_logFeed.HasChunks()) PostToUiThread([this] { DrainLogChunk(); });
}

void MainWindow::PutInLogBox(const std::vector<LogBoxStep>& steps) {
  if (steps.empty()) return;
  HWND edit = Control(ControlId::LogBox);
  for (const LogBoxStep& step : steps) {
    // The caret where the text goes with an empty selection (the end unless
    // later lines already follow), into view, then the text as a replacement
    // of that selection that cannot be undone.
    const auto length = static_cast<size_t>(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0));
    // tailWidth counts the UTF-16 units that must stay behind the new text: with 500 in the box
    // and a tail of 120, it goes in at 380. A tail as long as the box or longer gives 0.
    const size_t at = step.tailWidth < length ? length - step.tailWidth : 0;
    SendMessageW(edit, EM_SETSEL, at, at);
    // Text put in before later lines does not scroll the box.
    if (step.tailWidth == 0) SendMessageW(edit, EM_SCROLLCARET, 0, 0);
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(WidenGbk(step.text).c_str()));
  }
  // The last step left the caret in the middle, so it goes back to the end.
  if (steps.back().tailWidth != 0) {
    const LRESULT end = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
    SendMessageW(edit, EM_SETSEL, end, end);
  }
}

void MainWindow::OnCommand(int id, int code, HWND control) {
  if (!control) {  // a menu item
    // The tray menu's choice does not come this way: ShowTrayMenu gets it as a return value.
    if (id == kMenuEditTask || id == kMenuTestMusic || id == kMenuDeleteTask) _events->OnTaskMenuCommand(id);
    return;
  }
  // A code has meaning only with its kind of control: LBN_SELCHANGE and CBN_SELCHANGE are both 1.
  // Each case therefore tests the code of its own kind.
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
      // True for export, false for import.
      if (clicked) _events->OnTaskTableFileClicked(static_cast<ControlId>(id) == ControlId::ExportTableButton);
      break;
    case ControlId::ChosenDatesBox:
    case ControlId::AddChosenDateButton:
      if (clicked) _events->OnChosenDatesClicked(static_cast<ControlId>(id) == ControlId::AddChosenDateButton);
      break;
    case ControlId::SeasonFirstMonthBox:
    case ControlId::SeasonLastMonthBox:
      // Sent for the user's choice, not when the program sets the selection with CB_SETCURSEL, so
      // filling the box does not come back as a change.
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
    case ControlId::WakeCheckBox:
      if (clicked) _events->OnWakeSettingChanged();
      break;
    case ControlId::AutoTimeSyncCheckBox:
    case ControlId::SetPcClockCheckBox:
      if (clicked) _events->OnTimeSyncSettingChanged();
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
      // Choosing a zone shares the buttons' event; the list's id tells it apart.
      if (code == LBN_SELCHANGE) _events->OnZoneCommand(id);
      break;
    default:
      break;
  }
}

// The result goes back to the control, so the task list's own answer must be passed on unchanged.
LRESULT MainWindow::OnNotify(const NMHDR& header) {
  if (header.hwndFrom == _controls.Tabs()) {
    if (header.code == TCN_SELCHANGE) {
      // The tab control changes only its own selection. The page is switched and the focus moved
      // before the event, so its handler finds the new page in place.
      _controls.ShowPage(CurrentTab());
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
    return _events->OnTaskListNotify(header);
  }
  // Asked when the control is paged too: each month it shows, from the
  // start of the first one, partly shown or not.
  if (header.hwndFrom == Control(ControlId::MonthCalendar) && header.code == kMonthCalendarGetDayState) {
    // NMHDR is the first member of NMDAYSTATE, so the header's address is that of the whole
    // request.
    auto& request = const_cast<NMDAYSTATE&>(reinterpret_cast<const NMDAYSTATE&>(header));
    if (request.prgDayState && request.cDayState > 0) {
      const std::vector<uint32_t> masks = _events->BoldDays(request.stStart.wYear, request.stStart.wMonth, request.cDayState);
      // Bit 0 is day 1, so days 1 and 15 in bold make 0x4001. Both limits hold: surplus masks are
      // ignored, and months without one keep what the control put there.
      for (int i = 0; i < request.cDayState && i < static_cast<int>(masks.size()); ++i) request.prgDayState[i] = masks[i];
    }
    return 0;
  }
  return 0;
}

}  // namespace qom
