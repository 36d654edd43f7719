#include "program/activity_log.h"

namespace qom {

void ActivityLog::AppendLog(const std::string& text) {
  {
    std::lock_guard lock(_mutex);
    _pending.push_back(text);
    // Under the queue's lock, so the file's lines come in the box's order.
    if (_recorder) _pending.back() += _recorder->Record(text);
  }
  if (_wake) _wake();
}

void ActivityLog::RecordInFiles(LogFileRecorder* recorder) {
  std::lock_guard lock(_mutex);
  _recorder = recorder;
}

std::string ActivityLog::TakePending() {
  std::lock_guard lock(_mutex);
  std::string out;
  for (const std::string& text : _pending) out += text;
  _pending.clear();
  return out;
}

std::vector<std::string> ActivityLog::TakePendingAppends() {
  std::lock_guard lock(_mutex);
  std::vector<std::string> out;
  out.swap(_pending);
  return out;
}

}  // namespace qom
