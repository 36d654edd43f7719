// Waits until a top-level window of a class shows a text in one of its
// controls: `make run` takes its screenshot once the program's log says that
// it is running, not while a first start in a new prefix is still drawing.
// Usage: wait_for_window_text.exe CLASS TEXT SECONDS
// Exit status 0 when the text is seen, 1 when not within SECONDS.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

struct Search {
  const wchar_t* text = nullptr;
  bool found = false;
};

// WM_GETTEXT is copied across processes by the system; a hung program
// only costs a second.
BOOL CALLBACK SearchControl(HWND control, LPARAM param) {
  auto* search = reinterpret_cast<Search*>(param);
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(control, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 1000, &length)) return TRUE;
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_ABORTIFHUNG, 1000, &copied)) {
    return TRUE;
  }
  text.resize(copied);
  search->found = text.find(search->text) != std::wstring::npos;
  return search->found ? FALSE : TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fwprintf(stderr, L"usage: wait_for_window_text CLASS TEXT SECONDS\n");
    return 2;
  }
  Search search;
  search.text = argv[2];
  const ULONGLONG deadline = GetTickCount64() + 1000ULL * static_cast<ULONGLONG>(_wtoi(argv[3]));
  do {
    if (HWND window = FindWindowW(argv[1], nullptr)) {
      EnumChildWindows(window, &SearchControl, reinterpret_cast<LPARAM>(&search));
      if (search.found) return 0;
    }
    Sleep(100);
  } while (GetTickCount64() < deadline);
  return 1;
}
