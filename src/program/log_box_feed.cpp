#include "program/log_box_feed.h"

namespace qom {
namespace {

// The offset just past the n-th line end from pos, or npos when fewer lines follow.
size_t PastLines(const std::string& text, size_t pos, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const size_t end = text.find('\n', pos);
    if (end == std::string::npos) return std::string::npos;
    pos = end + 1;
  }
  return pos;
}

}  // namespace

void LogBoxFeed::Split(std::string text, std::vector<LogBoxStep>& steps) {
  size_t cut = PastLines(text, 0, _linesAtOnce);
  if (cut == std::string::npos || cut >= text.size()) {
    steps.push_back({std::move(text), 0});
    return;
  }
  steps.push_back({text.substr(0, cut), 0});
  while (cut < text.size()) {
    size_t next = PastLines(text, cut, _linesAtOnce);
    if (next == std::string::npos) next = text.size();
    _chunks.push_back(text.substr(cut, next - cut));
    cut = next;
  }
  _tailWidth = 0;
}

std::vector<LogBoxStep> LogBoxFeed::Add(std::string text) {
  std::vector<LogBoxStep> steps;
  if (text.empty()) return steps;
  if (_chunks.empty()) {
    Split(std::move(text), steps);
    return steps;
  }
  // While chunks are pending a short text is shown at once after their
  // place; a long one, and everything after it, waits behind them.
  if (_waiting.empty() && PastLines(text, 0, _linesAtOnce) == std::string::npos) {
    _tailWidth += _width(text);
    steps.push_back({std::move(text), 0});
  } else {
    _waiting += text;
  }
  return steps;
}

std::vector<LogBoxStep> LogBoxFeed::NextChunk() {
  std::vector<LogBoxStep> steps;
  if (_chunks.empty()) return steps;
  steps.push_back({std::move(_chunks.front()), _tailWidth});
  _chunks.pop_front();
  if (_chunks.empty()) {
    _tailWidth = 0;
    std::string waiting;
    waiting.swap(_waiting);
    if (!waiting.empty()) Split(std::move(waiting), steps);
  }
  return steps;
}

}  // namespace qom
