#include "program/activity_log.h"

namespace qom {

void ActivityLog::AppendLog(const std::string& text) {
  {
    std::lock_guard lock(_mutex);
    _pending += text;
  }
  if (_wake) _wake();
}

std::string ActivityLog::TakePending() {
  std::lock_guard lock(_mutex);
  std::string out;
  out.swap(_pending);
  return out;
}

}  // namespace qom
