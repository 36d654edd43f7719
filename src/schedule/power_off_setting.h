// The timed power-off setting as the scheduler thread sees it: a copy of the
// check box and the two selected item texts that the UI thread keeps current.
#pragma once

#include <mutex>
#include <string>

#include "schedule/minute_check.h"

namespace qom {

class PowerOffSettingCopy : public PowerOffSetting {
 public:
  // UI thread, whenever the check box or a selection changes (and at start-up).
  void Set(bool enabled, std::string hourText, std::string minuteText, bool workdaysOnly = false);

  // Any thread.
  bool Enabled() override;
  std::string HourText() override;
  std::string MinuteText() override;
  bool WorkdaysOnly() override;

 private:
  std::mutex _mutex;
  bool _enabled = false;
  bool _workdaysOnly = false;
  std::string _hourText;
  std::string _minuteText;
};

}  // namespace qom
