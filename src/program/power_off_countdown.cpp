#include "program/power_off_countdown.h"

#include "common/gbk_literals.h"
#include "common/timestamp.h"

namespace qom {

PowerOffCountdown::PowerOffCountdown(PowerOffWarningView& view, PowerOffSettingCopy& setting, PowerControl& power,
                                     LogSink& log, const Clock& clock)
    : _view(view), _setting(setting), _power(power), _log(log), _clock(clock) {}

// The scheduler never waits for this: it powers off at the minute by its
// own copy of the setting, whatever the window shows.
void PowerOffCountdown::Update(const PowerOffPlan& shown, bool workdaysOnly, const CalendarIndex* calendar) {
  const PowerOffWarning warning =
      DecidePowerOffWarning(_clock.Now(), shown, _cancelled, [workdaysOnly, calendar](const CivilDate& day) {
        return !workdaysOnly || !calendar || calendar->Lookup(day).IsWorkingDay();
      });
  _showing = warning.show;
  if (!warning.show) {
    _view.CloseWarning();
    return;
  }
  _warned = warning.minuteNumber;
  _view.ShowWarning(PowerOffWarningText(warning));
}

void PowerOffCountdown::EndCountdown(const char* line) {
  _showing = false;
  _view.CloseWarning();
  _cancelled = _warned;
  _setting.CancelMinute(_warned);
  AppendStampedLine(_log, _clock, line);
}

void PowerOffCountdown::CancelThisPowerOff() { EndCountdown("    本次定时关机已取消"); }

// The minute's own power-off is cancelled, so Windows is asked once.
void PowerOffCountdown::PowerOffNow() {
  EndCountdown("    定时关机");
  _power.ShutDownComputer();
}

}  // namespace qom
