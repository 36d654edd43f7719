// The activity log in the real edit box: lines from many threads arrive
// whole and in each thread's order, at the end, with the caret after them.
#include "app/app_win.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <thread>

#include "app/win_text_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "common/system_clock_win.h"
#include "support/fake_services.h"
#include "support/window_test_support.h"

namespace qom {
namespace {

// Each line carries its thread and its number in that thread, so the text read back shows by
// itself whether a line was cut, mixed, lost or out of order.
TEST(ActivityLogWindow, LinesFromManyThreadsArriveWholeInOrderAtTheEnd) {
  test::InitControls();
  test::TempFolder folder;
  const std::string run = NarrowToGbk(folder.Path());
  SystemClockWin clock;
  fakes::FakeServices services;
  App app(GetModuleHandleW(nullptr), clock, {services.player, services.volume, services.power}, run, run + "\\qom.exe");
  ASSERT_TRUE(app.Start(SW_SHOW));
  test::PumpMessages();
  HWND edit = app.Window().Control(ControlId::LogBox);
  // Taken after the first pump, so that the lines logged at the start are in it and can be cut off
  // later by length.
  const std::string startup = GetWindowTextGbk(edit);

  // The user selected some text at the start; appending moves the caret.
  SendMessageW(edit, EM_SETSEL, 0, 5);
  constexpr int kThreads = 6, kLines = 150;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) {
        app.Log().AppendLog("20180509 080503    线程" + std::to_string(t) + " 第" + std::to_string(i) + "行\r\n");
      }
    });
  }
  // This thread owns the window and pumps no messages while it joins, so AppendLog must return
  // without waiting for the edit box; otherwise the test would hang here.
  for (auto& writer : writers) writer.join();
  test::PumpMessages();

  const std::string text = GetWindowTextGbk(edit);
  ASSERT_EQ(text.compare(0, startup.size(), startup), 0) << "the log was changed, not appended to";
  std::istringstream lines(text.substr(startup.size()));
  // The number due next from each thread; lines of different threads may interleave freely.
  std::vector<int> next(kThreads, 0);
  std::string line;
  int count = 0;
  // getline removes the \n, so the \r is still part of the line.
  const std::regex whole("20180509 080503    线程([0-9]+) 第([0-9]+)行\r");
  while (std::getline(lines, line)) {
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(line, parts, whole)) << "a line was cut or mixed: " << line;
    const int thread = std::stoi(parts[1]), number = std::stoi(parts[2]);
    ASSERT_EQ(number, next[static_cast<size_t>(thread)]) << line;
    ++next[static_cast<size_t>(thread)];
    ++count;
  }
  // The order check can't see lines missing from a thread's end; the total of 6 * 150 = 900 does.
  EXPECT_EQ(count, kThreads * kLines);
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const auto length = static_cast<DWORD>(GetWindowTextLengthW(edit));
  // Start and end both at the text length mean an empty selection, a caret after the last
  // character.
  EXPECT_EQ(start, length);
  EXPECT_EQ(end, length);
  // Nothing the user could undo.
  EXPECT_FALSE(SendMessageW(edit, EM_CANUNDO, 0, 0));
  DestroyWindow(app.Window().Handle());
  test::PumpMessages();
}

}  // namespace
}  // namespace qom
