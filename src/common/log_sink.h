// Where log lines go: the activity log of the main window, or a test's list.
#pragma once

#include <string>

namespace qom {

class LogSink {
 public:
  virtual ~LogSink() = default;
  // Appends one whole line (it carries its own "\r\n"). Any thread.
  virtual void AppendLog(const std::string& text) = 0;
};

}  // namespace qom
