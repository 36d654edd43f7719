/*
 * Drives the program from outside the way a user does: controls, tabs and rows become screen
 * points for mouse clicks and key presses, and the outcome is read back with window messages.
 * Start() has to succeed before anything that touches the window, since it sets the process and
 * window the other methods work on. Input goes to whatever is in front, so actions on the main
 * window call Focus() first. The program reacts in its own time, so many steps poll for their
 * effect. Dialogs and menus are separate top-level windows, found by process ID and window class.
 */
#include "support/qom_user.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>

#include "program/window_design.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "support/user_input.h"

namespace qom::e2e {
namespace {

constexpr int kStartTimeoutMs = 30000;

// WM_GETTEXT, not GetWindowText: for a control of another process only the
// message reaches the text that the control itself keeps.
std::string TextOf(HWND window) {
  if (!window) return {};
  const LRESULT length = Ask(window, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return {};
  // The reported length leaves out the terminating zero, but WM_GETTEXT counts it in the buffer
  // size. Afterwards the text is cut to the characters actually received.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT got = Ask(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(got < 0 ? 0 : got));
  return NarrowToGbk(text);
}

// Tries the condition at least once, even with a timeout of 0, and once more after the last sleep
// before giving up. The signed tick difference also holds when the tick count wraps.
bool Poll(const auto& condition, int timeoutMs, int stepMs = 50) {
  const DWORD until = GetTickCount() + static_cast<DWORD>(timeoutMs);
  for (;;) {
    if (condition()) return true;
    if (static_cast<LONG>(GetTickCount() - until) >= 0) return false;
    Sleep(stepMs);
  }
}

struct DialogSearch {
  DWORD processId;
  std::string title;  // empty: any
  HWND found = nullptr;
};

// Returning TRUE goes on to the next window, FALSE ends the search, so the first match wins.
BOOL CALLBACK FindDialog(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<DialogSearch*>(data);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId != search->processId || !IsWindowVisible(window)) return TRUE;
  // The window class of standard dialogs, message boxes included.
  if (test::ClassNameOf(window) != L"#32770") return TRUE;
  if (!search->title.empty() && TextOf(window) != search->title) return TRUE;
  search->found = window;
  return FALSE;
}

struct StaticTexts {
  std::string text;
  bool icon = false;
};

// Joins the texts of all visible labels in the order of the child windows, with nothing between
// them: "A" and "B" give "AB". An icon is also shown by a Static control, so each one is asked for
// both.
BOOL CALLBACK CollectStatic(HWND child, LPARAM data) {
  auto* texts = reinterpret_cast<StaticTexts*>(data);
  if (test::ClassNameOf(child) != L"Static" || !IsWindowVisible(child)) return TRUE;
  if (Ask(child, STM_GETICON, 0, 0)) texts->icon = true;
  const std::string text = TextOf(child);
  if (!text.empty()) texts->text += text;
  return TRUE;
}

// A null window gives an empty box, which callers test before using it.
DialogWindow Describe(HWND window) {
  DialogWindow box;
  if (!window) return box;
  box.window = window;
  box.title = TextOf(window);
  StaticTexts texts;
  EnumChildWindows(window, CollectStatic, reinterpret_cast<LPARAM>(&texts));
  box.text = texts.text;
  box.hasIcon = texts.icon;
  return box;
}

// GetFocus would only answer for the calling thread, so the thread that owns the window is asked
// about instead.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

}  // namespace

QomUser::~QomUser() {
  if (_process && _process->Running()) {
    // A notice only; it does not fail the test.
    std::fprintf(stderr, "e2e: qom.exe still running at the end of the scenario; ending it\n");
  }
  _process.reset();  // terminates a running program
}

bool QomUser::Start() {
  _process = std::make_unique<test::Process>();
  // Cleared first, so that after a failed start Control() gives null rather than a window of the
  // previous run.
  _window = nullptr;
  if (!_process->Start(_folder.Exe())) return false;
  _window = _process->WaitForMainWindow(kStartTimeoutMs);
  if (!_window) return false;
  // The window alone does not mean ready, so the log line that reports a passed start-up is
  // awaited too. The timeout applies to each of the two waits, so a start can take up to twice as
  // long.
  return WaitForLog("    初始化通过，运行中。。。\r\n", kStartTimeoutMs);
}

bool QomUser::WaitForExit(int timeoutMs, DWORD* exitCode) {
  return _process && _process->WaitForExit(static_cast<DWORD>(timeoutMs), exitCode);
}

// Null before a successful start and for an ID that is not a direct child of the window.
HWND QomUser::Control(ControlId id) const { return _window ? GetDlgItem(_window, static_cast<int>(id)) : nullptr; }

std::string QomUser::Text(ControlId id) const { return TextOf(Control(id)); }

bool QomUser::Checked(ControlId id) const { return Ask(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

bool QomUser::Visible(ControlId id) const { return IsWindowVisible(Control(id)) != FALSE; }

int QomUser::SliderPosition() const {
  return static_cast<int>(Ask(Control(ControlId::VolumeSlider), TBM_GETPOS, 0, 0));
}

// Searches the whole log, so a text logged before the call counts at once.
bool QomUser::WaitForLog(const std::string& text, int timeoutMs) const {
  return Poll([&] { return Log().find(text) != std::string::npos; }, timeoutMs, 100);
}

bool QomUser::WaitForLogInMinute(const std::string& minuteStamp, const std::string& message, int timeoutMs) const {
  // Drops the last two digits of the stamp: "12345678 081530" becomes "12345678 0815". Lines
  // without a stamp have an empty one and cannot match a full minute.
  const std::string minute = minuteStamp.substr(0, 13);
  return Poll(
      [&] {
        for (const std::string& line : LogLines()) {
          if (StampOfLine(line).substr(0, 13) == minute && MessageOfLine(line) == message) return true;
        }
        return false;
      },
      timeoutMs, 100);
}

std::vector<std::string> QomUser::LogLines() const {
  std::vector<std::string> lines;
  const std::string log = Log();
  size_t from = 0;
  // Empty lines in the middle are kept, but a line end at the very end adds none: "a\r\n" gives
  // one line, and "a\r\nb" gives two.
  for (size_t end; (end = log.find("\r\n", from)) != std::string::npos; from = end + 2) {
    lines.push_back(log.substr(from, end - from));
  }
  if (from < log.size()) lines.push_back(log.substr(from));
  return lines;
}

int QomUser::CurrentTab() const {
  return static_cast<int>(Ask(Control(ControlId::Tabs), TCM_GETCURSEL, 0, 0));
}

std::vector<ListRow> QomUser::Rows() const { return ReadListRows(Control(ControlId::TaskList)); }

void QomUser::Focus() {
  if (GetForegroundWindow() != _window) {
    // A click on the caption brings the window forward without touching a control.
    RECT frame{};
    GetWindowRect(_window, &frame);
    LeftClick({(frame.left + frame.right) / 2, frame.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2});
  }
}

void QomUser::ClickTab(int page) {
  Focus();
  LeftClick(CentreOf(TabRect(Control(ControlId::Tabs), page)));
  // Whether the page really changed is not reported; a caller that depends on it checks
  // CurrentTab().
  Poll([&] { return CurrentTab() == page; }, 2000);
}

void QomUser::Click(ControlId id) {
  Focus();
  LeftClick(CentreOf(Control(id)));
}

// Home goes to the first item and each Down moves on by one, so item 13 takes 13 presses. The
// final check needs every item to read as its own index without a leading zero, as in the hour and
// minute boxes.
bool QomUser::PickItem(ControlId combo, int index) {
  Click(combo);
  PressKey(VK_HOME);
  PressKeyTimes(VK_DOWN, index);
  PressKey(VK_RETURN);
  return Poll([&] { return Text(combo) == std::to_string(index); }, 2000);
}

// Selects the old text from start to end and deletes it before typing. What the box keeps is not
// checked here; callers read it with Text().
void QomUser::TypeLoopCount(const std::wstring& text) {
  Click(ControlId::LoopCountBox);
  PressKey(VK_HOME);
  PressKeyWith(VK_SHIFT, VK_END);
  PressKey(VK_DELETE);
  TypeText(text);
}

// Starts from the upper end and steps down, so the old position does not matter: 40 takes 60
// presses of Left. This relies on End meaning 100 and on steps of 1, and position must lie from 0
// to 100.
bool QomUser::SetVolume(int position) {
  Click(ControlId::VolumeSlider);
  PressKey(VK_END);
  PressKeyTimes(VK_LEFT, 100 - position);
  return Poll([&] { return SliderPosition() == position; }, 2000);
}

void QomUser::SelectRow(int row) {
  Focus();
  // Column 1 keeps the click clear of the check box, which stands at the front of column 0.
  LeftClick(CentreOf(ListCellRect(Control(ControlId::TaskList), row, 1)));
}

void QomUser::ClickRowCheckBox(int row) {
  Focus();
  // The check box is the state image, just left of the (empty) icon place.
  const RECT icon = ListRowRect(Control(ControlId::TaskList), row, LVIR_ICON);
  // The box is taken to be as wide as a small icon. With the icon place starting at x = 20 and a
  // width of 16, the click goes to x = 12.
  const int boxWidth = GetSystemMetrics(SM_CXSMICON);
  LeftClick({icon.left - boxWidth / 2, (icon.top + icon.bottom) / 2});
}

void QomUser::RightClickRow(int row) {
  Focus();
  RightClick(CentreOf(ListCellRect(Control(ControlId::TaskList), row, 1)));
}

void QomUser::RightClickBelowRows() {
  Focus();
  HWND list = Control(ControlId::TaskList);
  const int rows = static_cast<int>(Ask(list, LVM_GETITEMCOUNT, 0, 0));
  RECT below = ListCellRect(list, rows > 0 ? rows - 1 : 0, 1);
  // Moves three row heights down from the last row: a row from 100 to 117 becomes 151 to 168. The
  // list needs that much empty space below its rows.
  OffsetRect(&below, 0, 3 * (below.bottom - below.top));
  RightClick(CentreOf(below));
}

void QomUser::DoubleClickRow(int row) {
  Focus();
  DoubleClick(CentreOf(ListCellRect(Control(ControlId::TaskList), row, 1)));
}

namespace {

struct MenuSearch {
  DWORD processId;
  HWND found = nullptr;
};

BOOL CALLBACK FindMenuWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<MenuSearch*>(data);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  // The window class the system uses for popup menus.
  if (processId == search->processId && IsWindowVisible(window) && test::ClassNameOf(window) == L"#32768") {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND OpenMenu(DWORD processId) {
  MenuSearch search{processId};
  EnumWindows(FindMenuWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

// Items count from 1, without the separators. True means that the menu opened and closed again,
// not that the chosen command has finished.
bool QomUser::ChooseMenuItem(int item) {
  if (!Poll([&] { return OpenMenu(ProcessId()) != nullptr; }, 3000)) return false;
  // Down from no selection lands on the first item; separators are skipped.
  PressKeyTimes(VK_DOWN, item);
  PressKey(VK_RETURN);
  return Poll([&] { return OpenMenu(ProcessId()) == nullptr; }, 3000);
}

bool QomUser::MenuOpens(int timeoutMs) const {
  return Poll([&] { return OpenMenu(ProcessId()) != nullptr; }, timeoutMs);
}

void QomUser::PressEsc() {
  Focus();
  PressKey(VK_ESCAPE);
}

DialogWindow QomUser::WaitForExitQuestion(int timeoutMs) const {
  DialogWindow box = WaitForDialog("注意：", timeoutMs);
  // A box with the right title but another text is reported as no question at all.
  if (box && box.text != "退出后将不再定时广播，确定退出吗？") return {};
  return box;
}

// For closing while a task is enabled, when the program asks first. Each stage has its own failure
// message, and only exit code 0 counts as success.
testing::AssertionResult QomUser::CloseWithEscAnsweringYes(int timeoutMs) {
  PressEsc();
  const DialogWindow question = WaitForExitQuestion();
  if (!question) return testing::AssertionFailure() << "Esc with an enabled task did not ask before closing";
  // The buttons are told apart by ID, so their captions and language do not matter.
  if (!GetDlgItem(question.window, IDYES) || !GetDlgItem(question.window, IDNO) ||
      GetDlgItem(question.window, IDCANCEL)) {
    return testing::AssertionFailure() << "the close question does not offer Yes and No alone";
  }
  ClickDialogButton(question, IDYES);
  DWORD exitCode = 0;
  if (!WaitForExit(timeoutMs, &exitCode)) return testing::AssertionFailure() << "Yes did not end the program";
  if (exitCode != 0) return testing::AssertionFailure() << "the program ended with exit code " << exitCode;
  return testing::AssertionSuccess();
}

// For closing without a question. When the time runs out, the rest of the method only works out
// what to report: a box in the way, a window holding the mouse, a window that just stayed, or a
// process that outlived its window.
testing::AssertionResult QomUser::CloseWithEsc(int timeoutMs) {
  PressEsc();
  DWORD exitCode = 0;
  if (WaitForExit(timeoutMs, &exitCode)) {
    if (exitCode == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the program ended with exit code " << exitCode;
  }
  if (IsWindow(_window)) {
    if (const DialogWindow box = AnyDialog()) {
      return testing::AssertionFailure() << "Esc did not close the window; a box shows: " << box.title << " "
                                         << box.text;
    }
    // A window that holds the mouse capture, such as an open list, can be what received the key.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(_window, nullptr), &info);
    if (!info.hwndCapture) return testing::AssertionFailure() << "Esc did not close the window";
    return testing::AssertionFailure() << "Esc did not close the window; the "
                                       << NarrowToGbk(test::ClassNameOf(info.hwndCapture))
                                       << " window holds the mouse capture";
  }
  return testing::AssertionFailure() << "the window closed, but the program did not end";
}

void QomUser::ClickMinimizeButton() {
  Focus();
  // The window itself says which point of its caption is the button.
  RECT frame{};
  GetWindowRect(_window, &frame);
  const int y = frame.top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
  // Asks the window what lies at a screen point, so the button's place need not be worked out from
  // the theme or the style.
  auto isButton = [&](int x) { return Ask(_window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTMINBUTTON; };
  int right = frame.right - 1;
  while (right > frame.left && !isButton(right)) --right;
  // No such button was met on the way from the right edge, so nothing is clicked.
  if (right == frame.left) return;
  // Finds the other edge to click in the middle: hits from 900 to 930 give 915.
  int left = right;
  while (left > frame.left && isButton(left - 1)) --left;
  LeftClick({(left + right) / 2, y});
  Poll([&] { return IsIconic(_window) != FALSE; }, 2000);
}

DialogWindow QomUser::WaitForDialog(const std::string& title, int timeoutMs) const {
  // The search can be reused for every try, because found stays null until a dialog matches.
  DialogSearch search{ProcessId(), title};
  Poll(
      [&] {
        EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      timeoutMs);
  if (search.found) Sleep(200);  // let it finish laying out its controls
  return Describe(search.found);
}

// Looks once without waiting, whatever the title.
DialogWindow QomUser::AnyDialog() const {
  DialogSearch search{ProcessId(), ""};
  EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
  return Describe(search.found);
}

bool QomUser::WaitForDialogToClose(HWND dialog, int timeoutMs) const {
  // A dialog that is only hidden counts as closed too.
  return Poll([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, timeoutMs);
}

void QomUser::ClickDialogButton(const DialogWindow& box, int buttonId) {
  HWND button = GetDlgItem(box.window, buttonId);
  // Without such a button nothing happens and the caller is not told.
  if (button) LeftClick(CentreOf(button));
}

void QomUser::PressEnterOn(const DialogWindow& box) {
  // Enter goes to the window in front. Focus() would bring up the main window instead, so the
  // dialog's own caption is clicked.
  if (GetForegroundWindow() != box.window) {
    RECT frame{};
    GetWindowRect(box.window, &frame);
    LeftClick({(frame.left + frame.right) / 2, frame.top + GetSystemMetrics(SM_CYCAPTION) / 2 + 2});
  }
  PressKey(VK_RETURN);
}

bool QomUser::ImportMusic(const std::string& path) {
  Click(ControlId::SetMusicButton);
  const DialogWindow dialog = WaitForDialog(kOpenDialogTitle, 20000);
  if (!dialog) return false;
  // The dialog has set itself up when the focus is in its file name box.
  // The name goes straight into that box (keys typed while the dialog still
  // moves its focus about could land elsewhere) and is read back; then the
  // dialog's Open button is clicked.
  HWND nameBox = nullptr;
  // Polls until an edit box has the focus in the thread that owns the dialog, and keeps that box
  // for the next step.
  const bool ready = Poll(
      [&] {
        HWND focus = FocusOf(dialog.window);
        if (!focus || test::ClassNameOf(focus) != L"Edit") return false;
        nameBox = focus;
        return true;
      },
      10000, 100);
  if (!ready) return false;
  const std::wstring name = WidenGbk(path);
  const bool put = Poll(
      [&] {
        // Written again on each try, in case the dialog replaced the text meanwhile. The
        // comparison is in GBK, so the path must survive the conversion both ways.
        Ask(nameBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(name.c_str()));
        return TextOf(nameBox) == path;
      },
      10000, 100);
  if (!put) return false;
  HWND open = GetDlgItem(dialog.window, IDOK);
  if (open && IsWindowVisible(open)) {
    LeftClick(CentreOf(open));
  } else {
    PressKey(VK_RETURN);  // into the name box, which has the focus
  }
  // True says only that the dialog has gone. The copy in the sound library may come later, and
  // FillEditor() waits for it.
  return WaitForDialogToClose(dialog.window, 10000);
}

std::string QomUser::Folder() const { return NarrowToGbk(_folder.Folder()); }

std::string QomUser::DataFile(const char* name) const { return Folder() + "\\QOMdata\\" + name; }

std::vector<std::string> QomUser::LibraryFiles() const {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((_folder.Folder() + L"\\QOMdata\\sound\\*").c_str(), &entry);
  // A missing folder counts as an empty library.
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(NarrowToGbk(entry.cFileName));
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  // The order in which files are found depends on the file system; sorting makes lists comparable.
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// Eight digits, a space and six digits. Only this shape is checked, not whether the digits form a
// real date or time. The length test comes first so that line[8] exists.
bool HasStamp(const std::string& line) {
  if (line.size() < 15 || line[8] != ' ') return false;
  for (size_t i = 0; i < 15; ++i) {
    if (i != 8 && (line[i] < '0' || line[i] > '9')) return false;
  }
  return true;
}

}  // namespace

std::string StampOfLine(const std::string& line) { return HasStamp(line) ? line.substr(0, 15) : std::string(); }

// Keeps the spaces after the stamp, so a message to compare with needs its leading spaces too.
std::string MessageOfLine(const std::string& line) { return HasStamp(line) ? line.substr(15) : line; }

std::vector<uint8_t> FileBytes(const std::string& gbkPath) {
  std::vector<uint8_t> bytes;
  std::FILE* file = _wfopen(WidenGbk(gbkPath).c_str(), L"rb");
  // A file that cannot be opened looks the same as an empty one.
  if (!file) return bytes;
  uint8_t piece[65536];
  for (size_t got; (got = std::fread(piece, 1, sizeof piece, file)) > 0;) bytes.insert(bytes.end(), piece, piece + got);
  std::fclose(file);
  return bytes;
}

// True for a folder as well.
bool FileExists(const std::string& gbkPath) {
  return GetFileAttributesW(WidenGbk(gbkPath).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Dump(const std::vector<uint8_t>& bytes) {
  std::string text;
  // Two digits, a space and the terminating zero: byte 10 gives "0A ".
  char hex[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(hex, sizeof hex, "%02X ", bytes[i]);
    text += hex;
    // Breaks the line after every 32 bytes.
    if (i % 32 == 31) text += "\n";
  }
  return text;
}

}  // namespace qom::e2e
