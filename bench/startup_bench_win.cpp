// How long the window takes to come up with many saved tasks, inside one
// process: the start-up sequence loads the task file and the flags and
// fills the list. The process's one-time set-up (the first window of the
// process, its classes and fonts) is measured apart with no tasks first, so
// the figures after it grow with the tasks alone. The start of a real
// qom.exe process is exe_startup_bench_win's. Prints the figures; it never
// fails on them.
//
//   startup_bench_win.exe [tasks]     (default 10000; once with every music
//                                      file there, once with every one missing)
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "common/system_clock_win.h"
#include "support/fake_services.h"
#include "tasks/task_file.h"

namespace qom {
namespace {

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

int Run(int count, bool existingMusic, bool firstWindow = false) {
  wchar_t base[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, base);
  const std::wstring folder = std::wstring(base) + L"qombench" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::string run = NarrowToGbk(folder);
  const DataPaths paths = DataPaths::For(run);
  EnsureDirectory(paths.soundLibrary);

  TaskRows rows(static_cast<size_t>(count));
  std::string flags = "[列表框单选]\r\n";
  for (int i = 0; i < count; ++i) {
    TaskRow& row = rows[static_cast<size_t>(i)];
    row.cells = {"", std::to_string(i + 1), std::to_string(i % 24) + ":" + std::to_string(i % 60),
                 std::to_string(i % 24) + ":" + std::to_string((i + 5) % 60), "0",
                 paths.soundLibrary + "\\20180101120000铃声" + (existingMusic ? std::string() : std::to_string(i)) + ".mp3",
                 "100"};
    flags += std::to_string(i) + "=" + (i % 2 ? "1" : "0") + "\r\n";
  }
  FileSystemWin files;
  if (existingMusic) files.ReplaceFileAtomically(paths.soundLibrary + "\\20180101120000铃声.mp3", "ID3");
  const std::string bytes = EncodeTaskFile(rows);
  files.ReplaceFileAtomically(paths.taskFile, bytes);
  files.ReplaceFileAtomically(paths.flagFile, flags);

  if (!firstWindow) {
    LARGE_INTEGER before, after;
    QueryPerformanceCounter(&before);
    int found = 0;
    for (const TaskRow& row : rows) found += PathExists(row.Cell(Column::MusicPath));
    QueryPerformanceCounter(&after);
    std::printf("existence test of %d music paths (%d found): %.1f ms\n", count, found, Milliseconds(before, after));
  }
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  SystemClockWin clock;
  fakes::FakeServices services;
  LARGE_INTEGER start, shown, saved;
  {
    App app(GetModuleHandleW(nullptr), clock, {services.player, services.volume, services.power}, run, run + "\\qom.exe");
    QueryPerformanceCounter(&start);
    app.Start(SW_SHOW);
    QueryPerformanceCounter(&shown);
    DestroyWindow(app.Window().Handle());
    QueryPerformanceCounter(&saved);
    if (firstWindow) {
      std::printf("one-time set-up of the process (its first window, no tasks): %.1f ms, its close %.1f ms\n",
                  Milliseconds(start, shown), Milliseconds(shown, saved));
    } else {
      std::printf("tasks: %d, task file: %zu bytes\n", count, bytes.size());
      std::printf("window start-up after the first (load, flags, list filled, %s): %.1f ms\n",
                  existingMusic ? "every music file there" : "every music file missing", Milliseconds(start, shown));
      std::printf("window close (all three files saved): %.1f ms\n", Milliseconds(shown, saved));
    }
  }
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  DeleteFileW(WidenGbk(paths.soundLibrary + "\\20180101120000铃声.mp3").c_str());
  for (const std::string& path : {paths.taskFile, paths.flagFile, paths.checkBoxFile}) DeleteFileW(WidenGbk(path).c_str());
  RemoveDirectoryW(WidenGbk(paths.soundLibrary).c_str());
  RemoveDirectoryW(WidenGbk(paths.dataFolder).c_str());
  RemoveDirectoryW(folder.c_str());
  return 0;
}

}  // namespace
}  // namespace qom

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  qom::Run(0, true, true);
  qom::Run(count, true);
  return qom::Run(count, false);
}
