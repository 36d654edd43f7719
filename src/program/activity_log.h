// The activity log's queue: any thread appends a whole line; the UI thread,
// which owns the edit box, takes the lines out in order and shows them.
#pragma once

#include <functional>
#include <mutex>
#include <string>

#include "common/log_sink.h"

namespace qom {

class ActivityLog : public LogSink {
 public:
  // wake runs after every append on the appending thread; the window posts
  // itself a message there, so the UI thread drains the queue soon.
  explicit ActivityLog(std::function<void()> wake) : _wake(std::move(wake)) {}

  void AppendLog(const std::string& text) override;

  // UI thread: everything queued so far, in call order, as one text.
  std::string TakePending();

 private:
  std::mutex _mutex;
  std::string _pending;
  std::function<void()> _wake;
};

}  // namespace qom
