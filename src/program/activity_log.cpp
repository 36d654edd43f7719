#include "program/activity_log.h"

namespace qom {

void ActivityLog::AppendLog(const std::string& text) {
  {
    std::lock_guard lock(_mutex);
    _pending += text;
    // Under the queue's lock, so the file's lines come in the box's order.
    if (_recorder) _pending += _recorder->Record(text);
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
  out.swap(_pending);
  return out;
}

}  // namespace qom
