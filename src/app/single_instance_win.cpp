#include "app/single_instance_win.h"

#include <cwctype>

#include "app/main_window_win.h"
#include "common/text.h"

namespace qom {
namespace {

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// Windows compares file names without regard to letter case, so the lock
// name does too. FNV-1a keeps it short and free of backslashes.
std::wstring LockName(const std::wstring& exePath) {
  uint64_t hash = 1469598103934665603ull;
  for (wchar_t c : Lower(FolderOf(exePath))) {
    hash = (hash ^ static_cast<uint16_t>(c)) * 1099511628211ull;
  }
  wchar_t name[64];
  wsprintfW(name, L"Global\\QomRunning-%08lx%08lx", static_cast<unsigned long>(hash >> 32),
            static_cast<unsigned long>(hash & 0xFFFFFFFFu));
  return name;
}

std::wstring ProcessImage(DWORD processId) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) return {};
  wchar_t path[MAX_PATH * 4] = {};
  DWORD size = MAX_PATH * 4;
  const BOOL ok = QueryFullProcessImageNameW(process, 0, path, &size);
  CloseHandle(process);
  return ok ? std::wstring(path, size) : std::wstring();
}

struct Search {
  std::wstring folder;
  HWND found = nullptr;
};

BOOL CALLBACK FindRunningWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<Search*>(data);
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  if (lstrcmpW(className, kMainWindowClass) != 0) return TRUE;
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId == GetCurrentProcessId()) return TRUE;
  if (Lower(FolderOf(ProcessImage(processId))) != search->folder) return TRUE;
  search->found = window;
  return FALSE;
}

}  // namespace

SingleInstance::SingleInstance(const std::wstring& exePath) : _exePath(exePath) {
  _mutex = CreateMutexW(nullptr, FALSE, LockName(exePath).c_str());
  _first = !(_mutex && GetLastError() == ERROR_ALREADY_EXISTS);
}

SingleInstance::~SingleInstance() {
  if (_mutex) CloseHandle(_mutex);
}

void SingleInstance::ActivateRunningWindow() const {
  Search search{Lower(FolderOf(_exePath))};
  for (int attempt = 0; attempt < 40 && !search.found; ++attempt) {
    EnumWindows(FindRunningWindow, reinterpret_cast<LPARAM>(&search));
    if (!search.found) Sleep(50);
  }
  if (!search.found) return;
  if (IsIconic(search.found)) ShowWindow(search.found, SW_RESTORE);
  SetForegroundWindow(search.found);
}

}  // namespace qom
