// The limit that the edit control sets to a start-up whose every task's
// music is missing: N lines "------任务ID：N  的音乐文件不存在" appended in
// one go to an edit box made as the log box is (multi-line, read-only, no
// length limit, the window's font), then the running line after them. The
// start-up's own work is exe_startup_bench_win's; this is the control
// alone, with nothing else in the process. Prints the figures; it never
// fails on them.
//
//   log_box_bench_win.exe [N...]   (default: 100 10000 100000)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/dpi_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"

namespace qom {
namespace {

double MsSince(LARGE_INTEGER from) {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return 1000.0 * static_cast<double>(now.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// As the window appends a batch of the log: caret to the end, into view,
// the text as a replacement of the empty selection.
void Append(HWND edit, const std::wstring& text) {
  const LRESULT length = SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0);
  SendMessageW(edit, EM_SETSEL, length, length);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
}

void RunOnce(int count) {
  HWND top = CreateWindowExW(0, L"STATIC", L"log box", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 780, 517, nullptr,
                             nullptr, nullptr, nullptr);
  HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY, 29, 244,
                              731, 215, top, nullptr, nullptr, nullptr);
  SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
  LOGFONTW logFont = MessageFontForDpi(96);
  logFont.lfCharSet = GB2312_CHARSET;
  logFont.lfFaceName[0] = L'\0';
  HFONT font = CreateFontIndirectW(&logFont);
  SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  UpdateWindow(top);

  std::string lines;
  for (int i = 1; i <= count; ++i) lines += "------任务ID：" + std::to_string(i) + "  的音乐文件不存在\r\n";
  const std::wstring wide = WidenGbk(lines);
  const std::wstring running = WidenGbk("20180509 080503    初始化通过，运行中。。。\r\n");

  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  Append(edit, wide);
  const double batchMs = MsSince(start);
  Append(edit, running);
  UpdateWindow(top);
  const double totalMs = MsSince(start);
  std::printf("%6d lines: appended in one go %8.1f ms, with the running line after them and painted %8.1f ms\n", count,
              batchMs, totalMs);
  std::fflush(stdout);
  DestroyWindow(top);
  DeleteObject(font);
}

}  // namespace
}  // namespace qom

int main(int argc, char** argv) {
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {100, 10000, 100000};
  std::printf("the log box's edit control alone, missing-music lines appended in one go:\n");
  for (const int count : counts) qom::RunOnce(count);
  return 0;
}
