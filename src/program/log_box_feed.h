// The log box's share of the activity log, fed so that one huge append
// (the missing music of 100,000 tasks) does not hold up the lines after it:
// the box takes its first lines at once, and the rest in chunks inserted
// later at their place, before the lines that came after it. The box's final
// text is the log's text, in the log's order; the files get every line at
// once regardless (ActivityLog records them).
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qom {

// Put text into the box so that tailWidth units of the box's end stay after
// it (0: append at the end).
struct LogBoxStep {
  std::string text;
  size_t tailWidth = 0;
};

class LogBoxFeed {
 public:
  // width measures text in the box's units (the window: UTF-16 characters).
  LogBoxFeed(size_t linesAtOnce, std::function<size_t(std::string_view)> width)
      : _linesAtOnce(linesAtOnce ? linesAtOnce : 1), _width(std::move(width)) {}

  // Text taken from the log: what goes into the box now (possibly nothing).
  std::vector<LogBoxStep> Add(std::string text);
  bool HasChunks() const { return !_chunks.empty(); }
  // The next chunk at its place, and whatever waited behind the chunks once
  // the last one is in.
  std::vector<LogBoxStep> NextChunk();

 private:
  void Split(std::string text, std::vector<LogBoxStep>& steps);

  size_t _linesAtOnce;
  std::function<size_t(std::string_view)> _width;
  std::deque<std::string> _chunks;
  size_t _tailWidth = 0;  // of the text shown after the chunks' place
  std::string _waiting;   // a big append that came while chunks were pending, and all after it
};

}  // namespace qom
