// Helpers for Windows tests that start qom.exe as a separate process.
#pragma once

#include <windows.h>

#include <string>

#include "app/main_window_win.h"
#include "support/window_test_support.h"

namespace qom::test {

// The built qom.exe, as Wine sees the Linux path (drive Z: is "/").
inline std::wstring BuiltExePath() {
  std::wstring path = L"Z:";
  for (const char* c = QOM_EXE_UNIX_PATH; *c; ++c) path.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(*c));
  return path;
}

class Process {
 public:
  Process() = default;
  ~Process() {
    if (_info.hProcess) {
      if (Running()) TerminateProcess(_info.hProcess, 99);
      CloseHandle(_info.hProcess);
      CloseHandle(_info.hThread);
    }
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Start(const std::wstring& exe) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring command = L"\"" + exe + L"\"";
    return CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &_info);
  }
  bool Running() const { return WaitForSingleObject(_info.hProcess, 0) == WAIT_TIMEOUT; }
  // True when the process ended within the time; exitCode gets its code.
  bool WaitForExit(DWORD timeoutMs, DWORD* exitCode = nullptr) const {
    if (WaitForSingleObject(_info.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
    if (exitCode) GetExitCodeProcess(_info.hProcess, exitCode);
    return true;
  }
  DWORD Id() const { return _info.dwProcessId; }

  // The process's main window, waiting for it to appear.
  HWND WaitForMainWindow(int timeoutMs = 20000) const {
    WindowSearch search{_info.dwProcessId, nullptr};
    const DWORD until = GetTickCount() + timeoutMs;
    while (!search.found && GetTickCount() < until) {
      EnumWindows(FindWindowOfProcess, reinterpret_cast<LPARAM>(&search));
      if (!search.found) Sleep(100);
    }
    return search.found;
  }

 private:
  // What EnumWindows hands to FindWindowOfProcess: the callback reads the
  // same type that was passed.
  struct WindowSearch {
    DWORD processId;
    HWND found;
  };
  static BOOL CALLBACK FindWindowOfProcess(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != search->processId || ClassNameOf(window) != kMainWindowClass || !IsWindowVisible(window)) return TRUE;
    search->found = window;
    return FALSE;
  }

  PROCESS_INFORMATION _info{};
};

// A copy of qom.exe alone in a fresh folder, as a user would keep it.
class InstalledCopy {
 public:
  InstalledCopy() : _exe(_folder.Path() + L"\\qom.exe") { _copied = CopyFileW(BuiltExePath().c_str(), _exe.c_str(), FALSE); }
  bool Copied() const { return _copied; }
  const std::wstring& Exe() const { return _exe; }
  const std::wstring& Folder() const { return _folder.Path(); }

 private:
  TempFolder _folder;
  std::wstring _exe;
  bool _copied = false;
};

}  // namespace qom::test
