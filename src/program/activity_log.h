// The activity log's queue: any thread appends a whole line; the UI thread,
// which owns the edit box, takes the lines out in order and shows them.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/log_sink.h"
#include "program/log_files.h"

namespace qom {

class ActivityLog : public LogSink {
 public:
  // wake runs after every append on the appending thread; the window posts
  // itself a message there, so the UI thread drains the queue soon.
  explicit ActivityLog(std::function<void()> wake) : _wake(std::move(wake)) {}

  void AppendLog(const std::string& text) override;

  // From now on every line also goes to the log files, in the order it is
  // queued; the recorder outlives this log. A failure to write them queues
  // the recorder's line for the box alone.
  void RecordInFiles(LogFileRecorder* recorder);

  // UI thread: everything queued so far, in call order, as one text.
  std::string TakePending();
  // UI thread: the same, one text per append, so a huge one stays apart
  // from the lines after it.
  std::vector<std::string> TakePendingAppends();

 private:
  std::mutex _mutex;
  std::vector<std::string> _pending;
  LogFileRecorder* _recorder = nullptr;  // guarded by _mutex
  std::function<void()> _wake;
};

}  // namespace qom
