// Helpers for Windows tests that start qom.exe as a separate process.
#pragma once

#include <windows.h>

#include <string>

#include "app/main_window_win.h"
#include "common/gbk_literals.h"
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

// The settings file a copy starts with: the time sync's box cleared, so
// that no test asks a time server off this machine.
inline constexpr char kNoTimeSyncIni[] = "[选择框]\r\n选择框自动校准时间=假\r\n";
// The settings file of a copy that asks the test's own time server at
// 127.0.0.1:port (GBK).
inline std::string LocalTimeServerIni(int port) {
  return "[校时]\r\n服务器=127.0.0.1:" + std::to_string(port) + "\r\n";
}

// A copy of qom.exe alone in a fresh folder, as a user would keep it, with
// QOMdata\qomin.ini holding settingsIni: by default the time sync is off.
class InstalledCopy {
 public:
  explicit InstalledCopy(const std::string& settingsIni = kNoTimeSyncIni) : _exe(_folder.Path() + L"\\qom.exe") {
    _copied = CopyFileW(BuiltExePath().c_str(), _exe.c_str(), FALSE) && WriteSettings(settingsIni);
  }
  bool Copied() const { return _copied; }
  const std::wstring& Exe() const { return _exe; }
  const std::wstring& Folder() const { return _folder.Path(); }

 private:
  bool WriteSettings(const std::string& bytes) {
    const std::wstring data = _folder.Path() + L"\\QOMdata";
    if (!CreateDirectoryW(data.c_str(), nullptr)) return false;
    const HANDLE file = CreateFileW((data + L"\\qomin.ini").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
  }

  TempFolder _folder;
  std::wstring _exe;
  bool _copied = false;
};

}  // namespace qom::test
