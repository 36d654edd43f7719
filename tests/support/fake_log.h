// The log: every line into the journal, in order with the other calls, and
// the lines alone for tests that look only at what was logged.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "call_journal.h"
#include "common/log_sink.h"

namespace qom::fakes {

inline std::string LogCall(const std::string& line) { return Call("AppendLog", line); }

class FakeLog : public LogSink {
 public:
  explicit FakeLog(CallJournal& journal) : _journal(journal) {}
  void AppendLog(const std::string& text) override {
    _journal.Add(LogCall(text));
    std::lock_guard lock(_mutex);
    _lines.push_back(text);
  }
  std::vector<std::string> Lines() const {
    std::lock_guard lock(_mutex);
    return _lines;
  }

 private:
  CallJournal& _journal;
  mutable std::mutex _mutex;
  std::vector<std::string> _lines;
};

}  // namespace qom::fakes
