/*
 * Checks how long log texts are split up so that a text box can take them in pieces and still end
 * with the right content. Add returns the steps to apply now and keeps back lines beyond the
 * bound; NextChunk releases those until HasChunks is false. Each step carries the width of the
 * text that must stay behind it, and Box replays the steps in the order they were returned.
 */
#include "program/log_box_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qom {
namespace {

// Each line carries its number, so neighbouring ranges join exactly: Lines(0, 5) + Lines(5, 5)
// equals Lines(0, 10), and a lost or swapped line shows up.
std::string Lines(int from, int count) {
  std::string text;
  for (int i = from; i < from + count; ++i) text += "------任务ID：" + std::to_string(i) + "  的音乐文件不存在\r\n";
  return text;
}

// A box as the window keeps it: each step goes in before its tail.
struct Box {
  std::string text;
  int steps = 0;
  void Apply(const std::vector<LogBoxStep>& list) {
    for (const LogBoxStep& step : list) {
      // Keeps the subtraction below from wrapping round, since both values are unsigned.
      ASSERT_LE(step.tailWidth, text.size());
      text.insert(text.size() - step.tailWidth, step.text);
      ++steps;
    }
  }
};

// Measures in bytes because Box holds a std::string, whose insert position is counted in bytes.
LogBoxFeed ByteFeed(size_t lines) {
  return LogBoxFeed(lines, [](std::string_view text) { return text.size(); });
}

// With 23 lines and a bound of 5, five go in at once and 18 remain, giving chunks of 5, 5, 5 and
// 3. An unfinished last line travels with the lines before it.
TEST(LogBoxFeed, ShortAppendsGoInAtOnceAndLongOnesInChunksWithTheSameFinalText) {
  struct Case {
    const char* name;
    std::string text;
    size_t linesAtOnce;
    std::string firstStep;
    int chunks;
  };
  const std::vector<Case> cases = {
      {"fewer lines than the bound", Lines(0, 3), 5, Lines(0, 3), 0},
      {"exactly the bound", Lines(0, 5), 5, Lines(0, 5), 0},
      {"one more than the bound", Lines(0, 6), 5, Lines(0, 5), 1},
      {"many times the bound", Lines(0, 23), 5, Lines(0, 5), 4},
      {"no line end at the close", Lines(0, 7) + "half", 5, Lines(0, 5), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogBoxFeed feed = ByteFeed(c.linesAtOnce);
    Box box;
    box.Apply(feed.Add(c.text));
    EXPECT_EQ(box.text, c.firstStep);
    int chunks = 0;
    while (feed.HasChunks()) {
      box.Apply(feed.NextChunk());
      ++chunks;
    }
    EXPECT_EQ(chunks, c.chunks);
    EXPECT_EQ(box.text, c.text);
  }
}

TEST(LogBoxFeed, LinesLoggedWhileChunksArePendingShowAtOnceAndEndAfterThem) {
  LogBoxFeed feed = ByteFeed(4);
  Box box;
  const std::string running = "    初始化通过，运行中。。。\r\n";
  box.Apply(feed.Add(Lines(0, 10)));
  box.Apply(feed.Add(running));
  // Shown before the rest of the big append is in.
  EXPECT_EQ(box.text, Lines(0, 4) + running);
  box.Apply(feed.NextChunk());
  EXPECT_EQ(box.text, Lines(0, 8) + running);
  box.Apply(feed.Add("later\r\n"));
  while (feed.HasChunks()) box.Apply(feed.NextChunk());
  EXPECT_EQ(box.text, Lines(0, 10) + running + "later\r\n");
}

TEST(LogBoxFeed, ALongAppendWhileChunksArePendingWaitsBehindThemWithAllAfterIt) {
  LogBoxFeed feed = ByteFeed(4);
  Box box;
  box.Apply(feed.Add(Lines(0, 6)));
  box.Apply(feed.Add("a\r\n"));
  box.Apply(feed.Add(Lines(100, 9)));
  // Showing this line now would put it ahead of the long text added before it, so it has to wait.
  box.Apply(feed.Add("b\r\n"));  // short, but behind the long one
  EXPECT_EQ(box.text, Lines(0, 4) + "a\r\n");
  while (feed.HasChunks()) box.Apply(feed.NextChunk());
  EXPECT_EQ(box.text, Lines(0, 6) + "a\r\n" + Lines(100, 9) + "b\r\n");
  // Once the queue is empty, no old tail may remain, or this line would land before "b".
  box.Apply(feed.Add("c\r\n"));
  EXPECT_EQ(box.text, Lines(0, 6) + "a\r\n" + Lines(100, 9) + "b\r\nc\r\n");
}

TEST(LogBoxFeed, TheTailIsMeasuredInTheBoxsOwnUnits) {
  // One unit per line, as if the box counted lines: the chunk goes in one
  // line before the end.
  LogBoxFeed feed(2, [](std::string_view text) {
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
  });
  feed.Add(Lines(0, 3));
  feed.Add("x\r\n");
  const std::vector<LogBoxStep> steps = feed.NextChunk();
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0].text, Lines(2, 1));
  // The tail "x\r\n" is three bytes but one unit here, so the width must come from the given
  // function.
  EXPECT_EQ(steps[0].tailWidth, 1u);
}

}  // namespace
}  // namespace qom
