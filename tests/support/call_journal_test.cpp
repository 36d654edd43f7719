// The journal that the fakes share: how calls are written down (tests
// compare journals as texts, so different calls must never read alike)
// and that writers on several threads lose nothing.
#include "support/call_journal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "common/gbk_literals.h"
#include "support/fake_session_volume.h"

namespace qom {
namespace {

using namespace fakes;

TEST(CallText, NameThenEachArgumentAsItReads) {
  // The cases cover the overloads of CallArgument. Without the one for const char*, a literal
  // would convert to bool rather than to string_view and read as "true".
  const struct {
    std::string call, expected;
  } cases[] = {
      {Call("PauseMusic"), "PauseMusic()"},
      {Call("PlayMusic", int32_t{-1}, std::string("D:\\音乐\\晨 曲.mp3")), "PlayMusic(-1, D:\\音乐\\晨 曲.mp3)"},
      {Call("SetCheckBox", "选择框开机启动", false), "SetCheckBox(选择框开机启动, false)"},
      {Call("SetSessionVolume", uint32_t{4242}, 0.4f), "SetSessionVolume(4242, 0.400000006)"},
      {Call("SetSessionVolume", uint32_t{1}, 1.0f), "SetSessionVolume(1, 1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.call, c.expected);
}

TEST(CallText, LevelsThatDifferInAnyDigitReadDifferently) {
  // Six significant digits tell this pair apart but not the next, where both neighbouring floats
  // would read 0.4; nine digits give 0.400000006 and 0.400000036.
  EXPECT_NE(VolumeCall(1, 0.4f), VolumeCall(1, 0.404f));
  EXPECT_NE(VolumeCall(1, 0.4f), VolumeCall(1, std::nextafter(0.4f, 1.0f)));
  // The double 0.4 rounds to the same float as 0.4f, so a level worked out from a percentage
  // matches the literal.
  EXPECT_EQ(VolumeCall(1, 0.4f), VolumeCall(1, static_cast<float>(40 / 100.0)));
}

TEST(CallJournal, WritersOnManyThreadsLoseNothingAndKeepTheirOrder) {
  constexpr int kThreads = 8, kCalls = 2000;
  CallJournal journal;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop goes on changing it while the writer runs.
    writers.emplace_back([&journal, t] {
      for (int i = 0; i < kCalls; ++i) journal.Add(Call("Write", t, i));
    });
  }
  // All writers must be done before the entries are counted, and a std::thread destroyed unjoined
  // would end the program.
  for (std::thread& writer : writers) writer.join();

  ASSERT_EQ(journal.Size(), static_cast<size_t>(kThreads * kCalls));
  // The threads may interleave in any way, so order is checked per thread: next[t] is the call
  // number expected from thread t, and a lost or doubled entry breaks the run.
  std::vector<int> next(kThreads, 0);
  for (const std::string& entry : journal.Entries()) {
    int thread = -1, call = -1;
    // An assertion that stops the test, since thread would otherwise stay -1 and index outside
    // next.
    ASSERT_EQ(std::sscanf(entry.c_str(), "Write(%d, %d)", &thread, &call), 2) << entry;
    ASSERT_EQ(call, next[static_cast<size_t>(thread)]++) << entry;
  }
}

TEST(CallJournal, FindsCountsAndReadsFromAnEntryOn) {
  CallJournal journal;
  for (const char* entry : {"A()", "B()", "A()"}) journal.Add(entry);
  EXPECT_EQ(journal.IndexOf("A()"), 0);
  EXPECT_EQ(journal.IndexOf("B()"), 1);
  EXPECT_EQ(journal.IndexOf("C()"), -1);
  EXPECT_EQ(journal.Count("A()"), 2);
  EXPECT_EQ(journal.EntriesFrom(1), (std::vector<std::string>{"B()", "A()"}));
  // 3 is just past the last entry and 9 far beyond it; both give an empty list.
  EXPECT_TRUE(journal.EntriesFrom(3).empty());
  EXPECT_TRUE(journal.EntriesFrom(9).empty());
  journal.Clear();
  EXPECT_EQ(journal.Size(), 0u);
}

}  // namespace
}  // namespace qom
