// A real qom.exe, started as a user starts it, with N saved tasks: the time
// from the start of the process to the running line in its log box, the
// time from the close request to the end of the process (the tables saved),
// and the CPU the process uses while it waits idle between minutes. Each N
// with every task's music file there (one bell for all), with the one file
// they all name missing, and with every task naming a missing file of its
// own. Prints the figures; it never fails on them.
//
// The close request is answered Yes; its figure is from that answer.
//
//   exe_startup_bench_win.exe [idle seconds=30] [N...]   (default N: 100 10000 100000)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/main_window_win.h"
#include "common/file_system_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "common/data_paths.h"
#include "support/process_support.h"
#include "tasks/task_file.h"

namespace qom {
namespace {

enum class Music { There, OneMissing, EachMissing };

const char* MusicName(Music music) {
  switch (music) {
    case Music::There: return "music there";
    case Music::OneMissing: return "one missing file for all";
    case Music::EachMissing: return "a missing file each";
  }
  return "";
}

double MsSince(LARGE_INTEGER from) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(now.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double CpuMs(HANDLE process) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return -1;
  auto ms = [](const FILETIME& t) {
    return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
  };
  return ms(kernel) + ms(user);
}

// The saved tables of a user with count tasks, all ticked, all of them
// later today than the run takes (none starts while it is measured).
void WriteData(const std::wstring& folder, int count, Music music) {
  const DataPaths paths = DataPaths::For(NarrowToGbk(folder));
  EnsureDirectory(paths.dataFolder);
  EnsureDirectory(paths.soundLibrary);
  FileSystemWin files;
  const std::string bell = paths.soundLibrary + "\\20180101120000铃声.mp3";
  if (music == Music::There) files.ReplaceFileAtomically(bell, "ID3");
  SYSTEMTIME now;
  GetLocalTime(&now);
  const int hour = now.wHour < 22 ? now.wHour + 2 : 1;
  TaskRows rows(static_cast<size_t>(count));
  std::string flags = "[列表框单选]\r\n";
  for (int i = 0; i < count; ++i) {
    const std::string path = music == Music::EachMissing ? paths.soundLibrary + "\\" + std::to_string(i) + ".mp3" : bell;
    rows[static_cast<size_t>(i)].cells = {"", std::to_string(i + 1), std::to_string(hour) + ":" + std::to_string(i % 60),
                                          std::to_string(hour) + ":" + std::to_string((i + 5) % 60), "1", path, "100"};
    flags += std::to_string(i) + "=1\r\n";
  }
  files.ReplaceFileAtomically(paths.taskFile, EncodeTaskFile(rows));
  files.ReplaceFileAtomically(paths.flagFile, flags);
}

struct WindowSearch {
  DWORD processId;
  const wchar_t* className;
  HWND found;
};

BOOL CALLBACK FindVisibleWindowOfClass(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (owner != search->processId || std::wstring(name) != search->className || !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

// A visible top-level window of the process of that class, or none yet.
HWND VisibleWindowOf(DWORD processId, const wchar_t* className) {
  WindowSearch search{processId, className, nullptr};
  EnumWindows(FindVisibleWindowOfClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The visible main window of the process, or none yet.
HWND MainWindowOf(DWORD processId) { return VisibleWindowOf(processId, kMainWindowClass); }

// The close question of the process (a dialog box of its own).
HWND ExitQuestionOf(DWORD processId) { return VisibleWindowOf(processId, L"#32770"); }

HWND LogBoxOf(HWND window) { return GetDlgItem(window, static_cast<int>(ControlId::LogBox)); }

// True once the log box's text ends with the running line.
bool ShowsRunning(HWND logBox, LRESULT& seenLength) {
  const LRESULT length = SendMessageW(logBox, WM_GETTEXTLENGTH, 0, 0);
  if (length == seenLength || length <= 0) return false;
  seenLength = length;
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(logBox, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(text.data()));
  return text.find(L"运行中") != std::wstring::npos;
}

void RunOnce(int count, Music music, int idleSeconds) {
  test::InstalledCopy copy;
  if (!copy.Copied()) {
    std::printf("qom.exe could not be copied\n");
    return;
  }
  WriteData(copy.Folder(), count, music);

  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  test::Process process;
  if (!process.Start(copy.Exe())) {
    std::printf("qom.exe did not start\n");
    return;
  }
  HWND window = nullptr;
  double windowMs = -1;
  LRESULT seenLength = 0;
  double runningMs = -1;
  while (MsSince(start) < 120000) {
    if (!window) {
      window = MainWindowOf(process.Id());
      if (window) windowMs = MsSince(start);
    }
    if (window && ShowsRunning(LogBoxOf(window), seenLength)) {
      runningMs = MsSince(start);
      break;
    }
    Sleep(2);
  }
  if (runningMs < 0) {
    std::printf("%6d tasks, %-24s: no running line within 120 s\n", count, MusicName(music));
    return;
  }

  HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process.Id());
  double idlePercent = -1;
  if (idleSeconds > 0 && handle) {
    Sleep(2000);  // the start-up's own work is done
    const double before = CpuMs(handle);
    Sleep(static_cast<DWORD>(idleSeconds) * 1000);
    const double after = CpuMs(handle);
    // Wine gives no times of another process (both read 0): no figure then;
    // read the process's CPU from the host instead (/proc/PID/stat).
    if (after > 0) idlePercent = (after - before) * 100.0 / (idleSeconds * 1000.0);
    if (after <= 0) std::printf("(no CPU times of the process here) ");
  }

  // Every task is ticked, so the close asks first; the figure starts at
  // the user's Yes.
  PostMessageW(window, WM_CLOSE, 0, 0);
  HWND question = nullptr;
  for (int waited = 0; !question && waited < 10000; waited += 10) {
    question = ExitQuestionOf(process.Id());
    if (!question) Sleep(10);
  }
  LARGE_INTEGER closing;
  QueryPerformanceCounter(&closing);
  if (question) PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
  const bool ended = process.WaitForExit(120000);
  const double closeMs = MsSince(closing);
  if (handle) CloseHandle(handle);

  std::printf("%6d tasks, %-24s: window %7.1f ms, running line %7.1f ms, close %7.1f ms%s", count, MusicName(music),
              windowMs, runningMs, closeMs, ended ? "" : " (did not end)");
  if (idlePercent >= 0) std::printf(", idle %.4f %% of a core over %d s", idlePercent, idleSeconds);
  std::printf("\n");
  std::fflush(stdout);
}

}  // namespace
}  // namespace qom

int main(int argc, char** argv) {
  const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 30;
  std::vector<int> counts;
  for (int i = 2; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {100, 10000, 100000};
  std::printf("qom.exe from the start of its process (times include Wine's process start):\n");
  for (const int count : counts) {
    for (const qom::Music music : {qom::Music::There, qom::Music::OneMissing, qom::Music::EachMissing}) {
      qom::RunOnce(count, music, music == qom::Music::There ? idleSeconds : 0);
    }
  }
  return 0;
}
