// A real qom.exe, started as a user starts it, with N saved tasks that all
// have days and a calendar of 10,000 entries: the time from the start of
// the process to the running line in its log box, from 添加保存 to the window
// answering again, from the answer to a deletion's question to the same,
// from the close request to the end of the process (the tables saved), each
// the median of five runs with every task's music file there (one bell for
// all); and the CPU the process and the wine server use while it waits idle
// between minutes, beside the wine server's with no qom.exe running (the
// prefix's own: the server, its services and this bench, idle). Then one
// run each with the one file they all name missing, and with every task
// naming a missing file of its own. Prints the figures; it never fails on
// them.
//
// The close request and the deletion's question are answered as a user
// would; those figures are from the answer. The close is asked for once
// the deletion's save is on the disk, so that it measures the close alone.
//
//   exe_startup_bench_win.exe [idle seconds=60] [N...]   (default N: 100 10000 100000)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window_win.h"
#include "common/file_system_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "common/data_paths.h"
#include "support/process_support.h"
#include "tasks/task_days.h"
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
  // Every task with days of its own: weekdays, days off skipped, a season.
  TaskDaysList days(static_cast<size_t>(count), TaskDays{kAllWeekdays, true, Season{1, 1, 12, 31}});
  files.ReplaceFileAtomically(paths.taskDaysFile, NewTaskDaysFile(days));
  // 10,000 days off, one every other day from 2000 on.
  std::string calendar = "[休息日]\r\n";
  for (int i = 0; i < 10000; ++i) {
    const CivilDate date = DateOfDayNumber(DayNumber({2000, 1, 1}) + 2 * i);
    char line[40];
    std::snprintf(line, sizeof line, "%04d-%02d-%02d=假\r\n", date.year, date.month, date.day);
    calendar += line;
  }
  calendar += "[上班日]\r\n";
  files.ReplaceFileAtomically(paths.calendarFile, calendar);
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

// The window has handled what it was sent and what that posted to itself.
void WaitUntilAnswers(HWND window) {
  for (int i = 0; i < 2; ++i) {
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 120000, &result);
  }
}

// 添加保存 with a task of 00:00 to 00:01 and the bell: the click as the
// button reports it, until the window answers.
double AddMs(HWND window, const std::wstring& bell) {
  SendMessageW(GetDlgItem(window, static_cast<int>(ControlId::MusicPathBox)), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(bell.c_str()));
  SendMessageW(GetDlgItem(window, static_cast<int>(ControlId::EndMinuteBox)), CB_SETCURSEL, 1, 0);
  HWND button = GetDlgItem(window, static_cast<int>(ControlId::AddSaveButton));
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(static_cast<int>(ControlId::AddSaveButton), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
  WaitUntilAnswers(window);
  return MsSince(start);
}

// The task file's size on the disk now (-1: none). Read without opening
// the file: a reader holding it open would make the program's replacement
// of it fail.
int64_t SavedSize(const std::string& taskFile) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(WidenGbk(taskFile).c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// Until the task file is no longer `before` bytes long (its save runs on a
// thread of the process's own, and replaces it whole); returns its new
// size, or -1, with a line saying so, when it did not change within two
// minutes.
int64_t WaitUntilSaved(const std::string& taskFile, int64_t before) {
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  int64_t size = before;
  while ((size = SavedSize(taskFile)) == before) {
    if (MsSince(start) > 120000) {
      std::printf("  (the task file stayed %lld bytes for 120 s)\n", static_cast<long long>(before));
      return -1;
    }
    Sleep(20);
  }
  return size;
}

// The first row clicked, Delete pressed, the music file kept: from the
// answer until the window answers.
double DeleteMs(HWND window, DWORD processId) {
  HWND list = GetDlgItem(window, static_cast<int>(ControlId::TaskList));
  RECT header{};
  GetWindowRect(reinterpret_cast<HWND>(SendMessageW(list, 0x101F /* LVM_GETHEADER */, 0, 0)), &header);
  const LPARAM at = MAKELPARAM(120, (header.bottom - header.top) + 8);
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
  WaitUntilAnswers(window);
  PostMessageW(list, WM_KEYDOWN, VK_DELETE, 0);
  PostMessageW(list, WM_KEYUP, VK_DELETE, 0);
  HWND question = nullptr;
  for (int waited = 0; !question && waited < 10000; waited += 10) {
    question = ExitQuestionOf(processId);
    if (!question) Sleep(10);
  }
  if (!question) return -1;
  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
  while (IsWindow(question) && MsSince(start) < 120000) Sleep(1);
  WaitUntilAnswers(window);
  return MsSince(start);
}

// The host's processes (through drive Z:): the CPU ticks (1/100 s) of each
// whose command line holds `name` and, when given, whose environment holds
// `environment`.
double HostCpuTicks(const std::string& name, const std::string& environment) {
  double ticks = 0;
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA("Z:\\proc\\*", &entry);
  if (find == INVALID_HANDLE_VALUE) return -1;
  do {
    const std::string pid = entry.cFileName;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
    auto read = [&](const char* file) {
      std::ifstream in("Z:\\proc\\" + pid + "\\" + file, std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      return text.str();
    };
    if (read("cmdline").find(name) == std::string::npos) continue;
    if (!environment.empty() && read("environ").find(environment) == std::string::npos) continue;
    const std::string stat = read("stat");
    const size_t end = stat.rfind(')');
    if (end == std::string::npos) continue;
    std::istringstream fields(stat.substr(end + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) utime = std::atof(field.c_str());
      if (i == 15) stime = std::atof(field.c_str());
    }
    ticks += utime + stime;
  } while (FindNextFileA(find, &entry));
  FindClose(find);
  return ticks;
}

// The CPU of this prefix's wine server over seconds, in % of a core.
std::string ServerEnvironment() {
  char prefix[MAX_PATH] = {};
  GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH);
  return prefix[0] ? std::string("WINEPREFIX=") + prefix + '\0' : std::string();
}

double IdleServerPercent(int seconds) {
  const std::string server = ServerEnvironment();
  const double before = HostCpuTicks("wine/wineserver", server);
  Sleep(static_cast<DWORD>(seconds) * 1000);
  const double after = HostCpuTicks("wine/wineserver", server);
  return before < 0 ? -1 : (after - before) * 100.0 / (seconds * 100.0);
}

struct Figures {
  double runningMs = -1, addMs = -1, deleteMs = -1, closeMs = -1;
  double idlePercent = -1, serverPercent = -1;
};

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

Figures RunOnce(int count, Music music, int idleSeconds, bool edit) {
  Figures figures;
  test::InstalledCopy copy;
  if (!copy.Copied()) {
    std::printf("qom.exe could not be copied\n");
    return figures;
  }
  WriteData(copy.Folder(), count, music);

  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  test::Process process;
  if (!process.Start(copy.Exe())) {
    std::printf("qom.exe did not start\n");
    return figures;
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
    return figures;
  }
  figures.runningMs = runningMs;

  HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process.Id());
  double idlePercent = -1;
  if (idleSeconds > 0 && handle) {
    Sleep(2000);  // the start-up's own work is done
    // The copy's folder names this process on the host; the wine server is
    // the one of this prefix.
    const std::string folder = NarrowToGbk(copy.Folder().substr(copy.Folder().rfind(L'\\') + 1));
    char prefix[MAX_PATH] = {};
    GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH);
    const std::string server = prefix[0] ? std::string("WINEPREFIX=") + prefix + '\0' : std::string();
    const double before = CpuMs(handle);
    const double hostBefore = HostCpuTicks(folder, "");
    const double serverBefore = HostCpuTicks("wine/wineserver", server);
    Sleep(static_cast<DWORD>(idleSeconds) * 1000);
    const double after = CpuMs(handle);
    const double hostAfter = HostCpuTicks(folder, "");
    const double serverAfter = HostCpuTicks("wine/wineserver", server);
    // Wine gives no times of another process (both read 0): the process's
    // CPU is read from the host instead (/proc/PID/stat).
    if (after > 0) idlePercent = (after - before) * 100.0 / (idleSeconds * 1000.0);
    if (after <= 0 && hostBefore >= 0) idlePercent = (hostAfter - hostBefore) * 100.0 / (idleSeconds * 100.0);
    if (serverBefore >= 0) figures.serverPercent = (serverAfter - serverBefore) * 100.0 / (idleSeconds * 100.0);
  }
  figures.idlePercent = idlePercent;
  bool saved = true;
  if (edit) {
    const DataPaths paths = DataPaths::For(NarrowToGbk(copy.Folder()));
    const int64_t written = SavedSize(paths.taskFile);
    figures.addMs = AddMs(window, WidenGbk(paths.soundLibrary + "\\20180101120000铃声.mp3"));
    // The deletion's question comes after the add's save, which it would
    // otherwise measure.
    const int64_t added = WaitUntilSaved(paths.taskFile, written);
    figures.deleteMs = DeleteMs(window, process.Id());
    saved = added >= 0 && WaitUntilSaved(paths.taskFile, added) >= 0;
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

  figures.closeMs = ended ? closeMs : -1;
  std::printf("%6d tasks, %-24s: window %7.1f ms, running line %7.1f ms, close %7.1f ms%s", count, MusicName(music),
              windowMs, runningMs, closeMs, ended ? "" : " (did not end)");
  if (edit) std::printf(", add %.1f ms, delete %.1f ms", figures.addMs, figures.deleteMs);
  if (!saved) std::printf(" (a save did not reach the disk within 120 s)");
  if (idlePercent >= 0) std::printf(", idle %.4f %% of a core over %d s", idlePercent, idleSeconds);
  if (figures.serverPercent >= 0) std::printf(" (wine server %.4f %%)", figures.serverPercent);
  std::printf("\n");
  std::fflush(stdout);
  return figures;
}

}  // namespace
}  // namespace qom

int main(int argc, char** argv) {
  const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 60;
  std::vector<int> counts;
  for (int i = 2; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {100, 10000, 100000};
  if (idleSeconds > 0) {
    std::printf("the wine server with no qom.exe running, over %d s: %.4f %% of a core\n", idleSeconds,
                qom::IdleServerPercent(idleSeconds));
  }
  std::printf("qom.exe from the start of its process (times include Wine's process start):\n");
  for (const int count : counts) {
    std::vector<double> running, add, remove, close;
    qom::Figures idle;
    for (int run = 0; run < 5; ++run) {
      const qom::Figures f = qom::RunOnce(count, qom::Music::There, run == 0 ? idleSeconds : 0, true);
      if (run == 0) idle = f;
      running.push_back(f.runningMs);
      add.push_back(f.addMs);
      remove.push_back(f.deleteMs);
      close.push_back(f.closeMs);
    }
    std::printf("%6d tasks, median of 5: running line %.1f ms, add %.1f ms, delete %.1f ms, close %.1f ms; idle %.4f %% "
                "of a core, wine server %.4f %%, over %d s\n",
                count, qom::Median(running), qom::Median(add), qom::Median(remove), qom::Median(close),
                idle.idlePercent, idle.serverPercent, idleSeconds);
    for (const qom::Music music : {qom::Music::OneMissing, qom::Music::EachMissing}) qom::RunOnce(count, music, 0, false);
  }
  return 0;
}
