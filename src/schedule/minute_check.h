// What happens at the start of a local minute: the timed power-off check,
// then the tasks that end now, then the tasks that start now. A minute
// entered late gets the start pass only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "audio/music_player.h"
#include "audio/session_volume.h"
#include "common/civil_date.h"
#include "common/clock.h"
#include "common/log_sink.h"
#include "schedule/power_control.h"
#include "tasks/calendar.h"
#include "tasks/task_row.h"

namespace qom {

// The timed power-off setting of the Settings tab, as the scheduler reads it.
class PowerOffSetting {
 public:
  virtual ~PowerOffSetting() = default;
  virtual bool Enabled() = 0;
  // Texts of the selected hour and minute items ("" when none is selected).
  virtual std::string HourText() = 0;
  virtual std::string MinuteText() = 0;
  // "仅工作日": no power-off on the calendar's days off.
  virtual bool WorkdaysOnly() { return false; }
};

// Everything a minute check calls besides the tasks; clock is read only for
// the log time stamps. The scheduler holds one for every minute it handles.
struct MinuteCheckContext {
  PowerOffSetting& powerOff;
  PowerControl& power;
  MusicPlayer& player;
  SessionVolume& volume;
  LogSink& log;
  const Clock& clock;
  uint32_t ownProcessId = 0;
  // Where a stored music path's file is now (a moved program folder); the
  // stored path itself when not given.
  std::function<std::string(const std::string&)> musicPathFor = {};
};

// How the scheduler came into the minute it handles.
enum class MinuteEntry {
  AtItsBeginning,  // it was running when the minute began
  Late,            // it started, woke from sleep or was moved by the clock inside the minute
};

// The date of the minute and the calendar to look it (and the day before)
// up in, once per minute.
struct MinuteDay {
  CivilDate date;
  const CalendarIndex& calendar;
};

// Handles the minute hour:minute of the clock reading; tasks is one
// consistent snapshot of the task table. With a day, an enabled task starts
// only on a day it plays, and its end stops the player only after a start
// that played (or would have); without one every enabled task plays.
void RunMinuteCheck(const MinuteCheckContext& context, const TaskRows& tasks, int hour, int minute,
                    MinuteEntry entry = MinuteEntry::AtItsBeginning, const MinuteDay* day = nullptr);

// Shuts the computer down when the setting is on and names hour:minute,
// unless it is for workdays only and dayOff says today is not one.
void CheckTimedPowerOff(PowerOffSetting& setting, PowerControl& power, int hour, int minute, bool dayOff = false);

}  // namespace qom
