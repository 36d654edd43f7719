// Plays the user's part with the modal windows that a command opens on the
// UI thread (message boxes, the task list's pop-up menu, the Open dialog):
// a second thread waits for each window in turn, notes what it showed and
// answers it as the script says. A window the script did not ask for is
// noted and closed, so a wrong box fails the test instead of hanging it.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <atomic>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "common/gbk_win.h"
#include "support/window_test_support.h"

namespace qom::test {

enum class ModalKind { MessageBox, Menu, OpenDialog };

struct ModalStep {
  ModalKind kind = ModalKind::MessageBox;
  int answer = 0;          // message box: the button id (IDOK, IDYES, IDNO, IDCANCEL)
  int menuCommand = 0;     // menu: the id of the item to choose; 0 dismisses the menu
  std::wstring fileName;   // Open dialog: typed into its file name box; empty cancels
  bool enterKey = false;   // message box: Enter pressed on it instead of a button click
};

inline ModalStep PressButton(int button) { return {ModalKind::MessageBox, button, 0, {}}; }
// Enter on the box, as a user presses it without looking: its default button answers.
inline ModalStep PressEnter() {
  ModalStep step{ModalKind::MessageBox, 0, 0, {}};
  step.enterKey = true;
  return step;
}
inline ModalStep ChooseMenuItem(int command) { return {ModalKind::Menu, 0, command, {}}; }
inline ModalStep DismissMenu() { return {ModalKind::Menu, 0, 0, {}}; }
inline ModalStep OpenFile(std::wstring path) { return {ModalKind::OpenDialog, 0, 0, std::move(path)}; }
inline ModalStep CancelOpenDialog() { return {ModalKind::OpenDialog, 0, 0, {}}; }

// What one modal window showed. Texts are GBK.
struct SeenModal {
  ModalKind kind = ModalKind::MessageBox;
  bool expected = false;  // the script was waiting for a window of this kind
  std::string title;      // box or dialog title
  std::string text;       // box: its message; menu: the item captions, "|" between them
  std::string buttons;    // box: the buttons it shows, e.g. "Yes No Cancel"
  std::string icon;       // box: "", "exclamation", "question", "information", "hand" or "other"
  std::string folder;     // Open dialog: the folder it shows
  std::string filter;     // Open dialog: the file type entries, "|" between them
  RECT rect{};            // where it showed on the screen
};

// One line per window for comparisons in tests, e.g.
// "box: 注意： / 是否删除音乐文件？ / Yes No Cancel / question".
inline std::string Describe(const SeenModal& seen) {
  std::string line = seen.expected ? "" : "unexpected ";
  switch (seen.kind) {
    case ModalKind::MessageBox:
      line += "box: " + seen.title + " / " + seen.text + " / " + seen.buttons;
      if (!seen.icon.empty()) line += " / " + seen.icon;
      break;
    case ModalKind::Menu:
      line += "menu: " + seen.text;
      break;
    case ModalKind::OpenDialog:
      line += "open: " + seen.title + " / " + seen.folder + " / " + seen.filter;
      break;
  }
  return line;
}

inline std::vector<std::string> Describe(const std::vector<SeenModal>& seen) {
  std::vector<std::string> lines;
  for (const SeenModal& one : seen) lines.push_back(Describe(one));
  return lines;
}

namespace modal_detail {

inline std::string TextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  if (length <= 0) return {};
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return NarrowToGbk(text);
}

struct Search {
  HWND found = nullptr;
};

inline BOOL CALLBACK FindModal(HWND window, LPARAM data) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
  const std::wstring name = ClassNameOf(window);
  if (name != L"#32770" && name != L"#32768") return TRUE;
  reinterpret_cast<Search*>(data)->found = window;
  return FALSE;
}

// The file name box of the Open dialog: a combo box with an edit in newer
// layouts, a plain edit in older ones.
inline HWND FileNameBox(HWND dialog) {
  if (HWND combo = GetDlgItem(dialog, cmb13)) return combo;
  return GetDlgItem(dialog, edt1);
}

inline ModalKind KindOf(HWND window) {
  if (ClassNameOf(window) == L"#32768") return ModalKind::Menu;
  return FileNameBox(window) ? ModalKind::OpenDialog : ModalKind::MessageBox;
}

struct IconSearch {
  HICON icon = nullptr;
};

inline BOOL CALLBACK FindIcon(HWND child, LPARAM data) {
  if (ClassNameOf(child) != L"Static" || !IsWindowVisible(child)) return TRUE;
  const auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
  if (!icon) return TRUE;
  reinterpret_cast<IconSearch*>(data)->icon = icon;
  return FALSE;
}

inline std::string IconName(HICON icon) {
  if (!icon) return "";
  // The shared system icons: LoadIcon hands out the same handle each time.
  if (icon == LoadIconW(nullptr, IDI_EXCLAMATION)) return "exclamation";
  if (icon == LoadIconW(nullptr, IDI_QUESTION)) return "question";
  if (icon == LoadIconW(nullptr, IDI_INFORMATION)) return "information";
  if (icon == LoadIconW(nullptr, IDI_HAND)) return "hand";
  return "other";
}

inline void DescribeBox(HWND box, SeenModal& seen) {
  seen.title = TextOf(box);
  seen.text = TextOf(GetDlgItem(box, 0xFFFF));
  const std::pair<int, const char*> buttons[] = {{IDOK, "OK"}, {IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
  for (const auto& [id, name] : buttons) {
    HWND button = GetDlgItem(box, id);
    if (!button || !IsWindowVisible(button)) continue;
    if (!seen.buttons.empty()) seen.buttons += " ";
    seen.buttons += name;
  }
  IconSearch search;
  EnumChildWindows(box, FindIcon, reinterpret_cast<LPARAM>(&search));
  seen.icon = IconName(search.icon);
}

inline std::string ComboItems(HWND combo) {
  std::string items;
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, i, 0);
    std::wstring item(length > 0 ? static_cast<size_t>(length) + 1 : 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
    item.resize(length > 0 ? static_cast<size_t>(length) : 0);
    if (i > 0) items += "|";
    items += NarrowToGbk(item);
  }
  return items;
}

inline void DescribeOpenDialog(HWND dialog, SeenModal& seen) {
  seen.title = TextOf(dialog);
  std::wstring folder(MAX_PATH * 2, L'\0');
  const LRESULT length = SendMessageW(dialog, CDM_GETFOLDERPATH, folder.size(), reinterpret_cast<LPARAM>(folder.data()));
  folder.resize(length > 0 ? wcsnlen(folder.c_str(), folder.size()) : 0);
  seen.folder = NarrowToGbk(folder);
  seen.filter = ComboItems(GetDlgItem(dialog, cmb1));
}

inline void DescribeMenu(HWND menuWindow, SeenModal& seen, HMENU& menu) {
  constexpr UINT kGetMenuHandle = 0x01E1;  // MN_GETHMENU
  menu = reinterpret_cast<HMENU>(SendMessageW(menuWindow, kGetMenuHandle, 0, 0));
  const int count = menu ? GetMenuItemCount(menu) : 0;
  for (int i = 0; i < count; ++i) {
    wchar_t caption[64] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), caption, 64, MF_BYPOSITION);
    if (i > 0) seen.text += "|";
    seen.text += NarrowToGbk(caption);
  }
}

// Down from no selection lands on the first item, and every further Down
// skips the separators: the item's place among the items that are not.
inline int DownPressesFor(HMENU menu, int command) {
  int presses = 0;
  for (int i = 0; menu && i < GetMenuItemCount(menu); ++i) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID;
    GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info);
    if (info.fType & MFT_SEPARATOR) continue;
    ++presses;
    if (static_cast<int>(info.wID) == command) return presses;
  }
  return 0;
}

inline bool WaitUntilGone(HWND window, int timeoutMs) {
  const DWORD until = GetTickCount() + static_cast<DWORD>(timeoutMs);
  while (IsWindow(window) && IsWindowVisible(window)) {
    if (static_cast<LONG>(GetTickCount() - until) >= 0) return false;
    Sleep(10);
  }
  return true;
}

// The menu's loop runs on the UI thread and reads that thread's keyboard
// messages, whatever window they are posted to.
inline void PostKey(HWND window, WPARAM key) {
  PostMessageW(window, WM_KEYDOWN, key, 1);
  PostMessageW(window, WM_KEYUP, key, 0xC0000001);
}

inline void PressBox(HWND box, int button) {
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
}

}  // namespace modal_detail

// A message box, dialog or pop-up menu of this process is showing.
inline bool ModalShowing() {
  modal_detail::Search search;
  EnumWindows(modal_detail::FindModal, reinterpret_cast<LPARAM>(&search));
  return search.found != nullptr;
}

class ModalScript {
 public:
  explicit ModalScript(std::vector<ModalStep> steps) : _steps(std::move(steps)), _thread([this] { Run(); }) {}
  ~ModalScript() { Finish(); }
  ModalScript(const ModalScript&) = delete;
  ModalScript& operator=(const ModalScript&) = delete;

  // Call once the command has returned: stops the helper and gives every
  // window it saw, in order.
  std::vector<SeenModal> Finish() {
    _stop = true;
    if (_thread.joinable()) _thread.join();
    return _seen;
  }

 private:
  void Run() {
    using namespace modal_detail;
    while (!_stop) {
      Search search;
      EnumWindows(FindModal, reinterpret_cast<LPARAM>(&search));
      if (!search.found) {
        Sleep(10);
        continue;
      }
      HWND window = search.found;
      SeenModal seen;
      seen.kind = KindOf(window);
      const bool expected = _next < _steps.size() && _steps[_next].kind == seen.kind;
      seen.expected = expected;
      GetWindowRect(window, &seen.rect);
      const ModalStep step = expected ? _steps[_next++] : ModalStep{seen.kind, 0, 0, {}};
      switch (seen.kind) {
        case ModalKind::MessageBox: {
          DescribeBox(window, seen);
          if (expected && step.enterKey) {
            // To the control with the focus, as the keyboard delivers it.
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
            PostKey(info.hwndFocus && IsChild(window, info.hwndFocus) ? info.hwndFocus : window, VK_RETURN);
            break;
          }
          int button = step.answer;
          if (!expected) button = seen.buttons.find("Cancel") != std::string::npos ? IDCANCEL : IDOK;
          PressBox(window, button);
          break;
        }
        case ModalKind::Menu: {
          HMENU menu = nullptr;
          DescribeMenu(window, seen, menu);
          const int presses = step.menuCommand ? DownPressesFor(menu, step.menuCommand) : 0;
          if (presses == 0) {
            PostKey(window, VK_ESCAPE);
          } else {
            for (int i = 0; i < presses; ++i) PostKey(window, VK_DOWN);
            PostKey(window, VK_RETURN);
          }
          break;
        }
        case ModalKind::OpenDialog:
          AnswerOpenDialog(window, step, seen);
          break;
      }
      _seen.push_back(seen);
      WaitUntilGone(window, 5000);
    }
  }

  static void AnswerOpenDialog(HWND dialog, const ModalStep& step, SeenModal& seen) {
    using namespace modal_detail;
    // The dialog fills its folder view after it shows; until then it may
    // drop what it is given, so the answer is repeated until it closes.
    for (int attempt = 0; attempt < 20 && IsWindow(dialog) && IsWindowVisible(dialog); ++attempt) {
      if (attempt == 0 || seen.folder.empty()) DescribeOpenDialog(dialog, seen);
      if (step.fileName.empty()) {
        PressBox(dialog, IDCANCEL);
      } else {
        SetWindowTextW(FileNameBox(dialog), step.fileName.c_str());
        PressBox(dialog, IDOK);
      }
      if (WaitUntilGone(dialog, 500)) return;
    }
  }

  std::vector<ModalStep> _steps;
  size_t _next = 0;
  std::vector<SeenModal> _seen;
  std::atomic<bool> _stop{false};
  std::thread _thread;  // last: it starts once everything above is ready
};

}  // namespace qom::test
