// When the timed power-off warns: in the last minute before the power-off
// minute a countdown shows, unless this power-off was cancelled or its day
// is one without a power-off. The UI thread asks once a second and shows,
// updates or closes its window from the answer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/civil_date.h"
#include "common/clock.h"

namespace qom {

inline constexpr int64_t kPowerOffWarningMs = 60 * 1000;

// The power-off setting as the Settings tab shows it now.
struct PowerOffPlan {
  bool enabled = false;
  std::string hourText;
  std::string minuteText;
};

struct PowerOffWarning {
  bool show = false;
  // The power-off the countdown is for, in LocalMinuteNumber's count, and
  // its time of day.
  int64_t minuteNumber = 0;
  int hour = 0, minute = 0;
  int secondsLeft = 0;  // 1..60, rounded up
};

// now: the clock's reading; cancelledMinute: the power-off the user
// cancelled; powersOffOn: whether the power-off goes ahead on a day (none:
// every day). A program started inside the last minute shows what is left
// of it; once the minute has begun, nothing shows.
PowerOffWarning DecidePowerOffWarning(const LocalTime& now, const PowerOffPlan& plan,
                                      std::optional<int64_t> cancelledMinute,
                                      const std::function<bool(const CivilDate&)>& powersOffOn = {});

// "电脑将于 HH:MM 关机（还剩 N 秒）" (GBK).
std::string PowerOffWarningText(const PowerOffWarning& warning);

// The minute hour:minute of the day of time, in LocalMinuteNumber's count.
int64_t MinuteNumberOnDayOf(const LocalTime& time, int hour, int minute);

}  // namespace qom
