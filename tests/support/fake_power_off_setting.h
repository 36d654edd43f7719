// The timed power-off setting as the test sets it. Each read is recorded, so
// a test sees which parts of the setting were looked at, and in which order.
#pragma once

#include <mutex>
#include <string>
#include <utility>

#include "call_journal.h"
#include "schedule/minute_check.h"

namespace qom::fakes {

class FakePowerOffSetting : public PowerOffSetting {
 public:
  explicit FakePowerOffSetting(CallJournal& journal) : _journal(journal) {}

  void Set(bool enabled, std::string hourText, std::string minuteText) {
    std::lock_guard lock(_mutex);
    _enabled = enabled;
    _hourText = std::move(hourText);
    _minuteText = std::move(minuteText);
  }

  // Not journalled: read only once the time matched.
  void SetWorkdaysOnly(bool workdaysOnly) {
    std::lock_guard lock(_mutex);
    _workdaysOnly = workdaysOnly;
  }
  bool WorkdaysOnly() override {
    std::lock_guard lock(_mutex);
    return _workdaysOnly;
  }

  bool Enabled() override {
    _journal.Add(Call("Enabled"));
    std::lock_guard lock(_mutex);
    return _enabled;
  }
  std::string HourText() override {
    _journal.Add(Call("HourText"));
    std::lock_guard lock(_mutex);
    return _hourText;
  }
  std::string MinuteText() override {
    _journal.Add(Call("MinuteText"));
    std::lock_guard lock(_mutex);
    return _minuteText;
  }

 private:
  CallJournal& _journal;
  std::mutex _mutex;
  bool _enabled = false;
  bool _workdaysOnly = false;
  std::string _hourText;
  std::string _minuteText;
};

}  // namespace qom::fakes
