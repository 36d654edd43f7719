/*
 * Checks that appended log text reaches its reader complete and in order, first on one thread and
 * then with eight writers racing a reader that drains meanwhile. The constructor's callback stands
 * for waking the UI and is counted once for each append. Taking the pending text empties it, so
 * the pieces from successive takes must add up to everything written.
 */
#include "program/activity_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>
#include <vector>

namespace qom {
namespace {

TEST(ActivityLog, KeepsCallOrderAndWakesTheUiAfterEachLine) {
  int wakes = 0;
  ActivityLog log([&] { ++wakes; });
  log.AppendLog("a\r\n");
  log.AppendLog("b\r\n");
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(log.TakePending(), "a\r\nb\r\n");
  EXPECT_EQ(log.TakePending(), "");
}

TEST(ActivityLog, HandsOutEachAppendApartInCallOrder) {
  // No callback is given: appending has to work without one.
  ActivityLog log(nullptr);
  log.AppendLog("a\r\nb\r\n");
  log.AppendLog("c\r\n");
  EXPECT_EQ(log.TakePendingAppends(), (std::vector<std::string>{"a\r\nb\r\n", "c\r\n"}));
  EXPECT_TRUE(log.TakePendingAppends().empty());
}

TEST(ActivityLog, LinesFromManyThreadsArriveWholeAndInEachThreadsOrder) {
  std::atomic<int> wakes{0};
  ActivityLog log([&] { ++wakes; });
  constexpr int kThreads = 8;
  constexpr int kLines = 2000;
  std::string shown;  // what the UI thread appended, drained while others write
  std::atomic<bool> writing{true};
  std::thread ui([&] {
    while (writing) shown += log.TakePending();
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < kLines; ++i) {
        log.AppendLog("20180509 080503    thread " + std::to_string(t) + " line " + std::to_string(i) + "\r\n");
      }
    });
  }
  for (auto& writer : writers) writer.join();
  writing = false;
  ui.join();
  // The reader can see the flag drop before it has taken the last lines, so the rest is collected
  // here, once no other thread runs.
  shown += log.TakePending();

  EXPECT_EQ(wakes, kThreads * kLines);
  std::vector<int> next(kThreads, 0);
  std::istringstream lines(shown);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r') << line;
    int thread = -1, number = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "20180509 080503    thread %d line %d", &thread, &number), 2) << line;
    // Lines of different threads may mix; within one thread each number follows the last.
    ASSERT_EQ(number, next[static_cast<size_t>(thread)]) << "out of order: " << line;
    ++next[static_cast<size_t>(thread)];
    ++count;
  }
  EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace
}  // namespace qom
