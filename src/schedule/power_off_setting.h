// The timed power-off setting as the scheduler thread sees it: a copy of the
// check box and the two selected item texts that the UI thread keeps current.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "schedule/minute_check.h"

namespace qom {

class PowerOffSettingCopy : public PowerOffSetting {
 public:
  // UI thread, whenever the check box or a selection changes (and at start-up).
  void Set(bool enabled, std::string hourText, std::string minuteText, bool workdaysOnly = false);

  // UI thread: the power-off of that minute does not happen. One at a time.
  void CancelMinute(int64_t minuteNumber);

  // Any thread.
  bool Enabled() override;
  bool Cancelled(int64_t minuteNumber) override;
  std::string HourText() override;
  std::string MinuteText() override;
  bool WorkdaysOnly() override;

 private:
  std::mutex _mutex;
  bool _enabled = false;
  bool _workdaysOnly = false;
  std::string _hourText;
  std::string _minuteText;
  std::optional<int64_t> _cancelled;
};

}  // namespace qom
