/*
 * Decides whether to announce the coming power-off, and words the announcement. The planned time
 * is turned into a minute number on the local calendar, the next one still ahead of now, and the
 * checks that follow all work on that number.
 */
#include "schedule/power_off_warning.h"

#include "common/gbk_literals.h"
#include "common/text.h"
#include "schedule/minute_gate.h"

namespace qom {

int64_t MinuteNumberOnDayOf(const LocalTime& time, int hour, int minute) {
  LocalTime at = time;
  at.hour = hour;
  at.minute = minute;
  at.second = 0;
  at.millisecond = 0;
  return LocalMinuteNumber(at);
}

PowerOffWarning DecidePowerOffWarning(const LocalTime& now, const PowerOffPlan& plan,
                                      std::optional<int64_t> cancelledMinute,
                                      const std::function<bool(const CivilDate&)>& powersOffOn) {
  PowerOffWarning warning;
  if (!plan.enabled) return warning;
  // Read as the minute check reads them, so the warning is for the minute
  // that powers off.
  const int hour = TextToInt(plan.hourText);
  const int minute = TextToInt(plan.minuteText);
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return warning;

  const int64_t nowMs = LocalMinuteNumber(now) * 60000 + now.second * 1000 + now.millisecond;
  int64_t target = MinuteNumberOnDayOf(now, hour, minute);
  // At 23:58:30 with a plan for 00:00, today's midnight is long past, so the target moves on 1440
  // minutes and 90000 ms are left.
  if (target * 60000 <= nowMs) target += 24 * 60;  // today's has begun: tomorrow's is next
  const int64_t msLeft = target * 60000 - nowMs;
  if (msLeft > kPowerOffWarningMs) return warning;
  // The number includes the day, so a cancelled warning stays away for that one power-off; the
  // next day's target is 1440 higher.
  if (cancelledMinute && *cancelledMinute == target) return warning;
  // Taken from the target, not from now, because the power-off may fall after midnight, on a day
  // with a different answer.
  const int32_t day = static_cast<int32_t>(target / (24 * 60));
  if (powersOffOn && !powersOffOn(DateOfDayNumber(day))) return warning;

  warning.show = true;
  warning.minuteNumber = target;
  warning.hour = hour;
  warning.minute = minute;
  // Rounded up, so with 1 ms left it still says 1; msLeft is above 0 here.
  warning.secondsLeft = static_cast<int>((msLeft + 999) / 1000);
  return warning;
}

std::string PowerOffWarningText(const PowerOffWarning& warning) {
  const std::string time = TwoDigits(warning.hour) + ":" + TwoDigits(warning.minute);
  return std::string("电脑将于 ") + time + " 关机（还剩 " + std::to_string(warning.secondsLeft) + " 秒）";
}

}  // namespace qom
