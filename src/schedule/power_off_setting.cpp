/*
 * Keeps the setting behind one mutex: Set replaces all four values under a single lock, and each
 * getter returns a copy made under it, so no caller holds a reference into the members.
 */
#include "schedule/power_off_setting.h"

#include <utility>

namespace qom {

void PowerOffSettingCopy::Set(bool enabled, std::string hourText, std::string minuteText, bool workdaysOnly) {
  std::lock_guard lock(_mutex);
  _enabled = enabled;
  _workdaysOnly = workdaysOnly;
  _hourText = std::move(hourText);
  _minuteText = std::move(minuteText);
}

bool PowerOffSettingCopy::Enabled() {
  std::lock_guard lock(_mutex);
  return _enabled;
}

bool PowerOffSettingCopy::WorkdaysOnly() {
  std::lock_guard lock(_mutex);
  return _workdaysOnly;
}

std::string PowerOffSettingCopy::HourText() {
  std::lock_guard lock(_mutex);
  return _hourText;
}

std::string PowerOffSettingCopy::MinuteText() {
  std::lock_guard lock(_mutex);
  return _minuteText;
}

}  // namespace qom
