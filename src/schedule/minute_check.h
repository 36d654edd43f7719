// What happens at the start of a local minute: the timed power-off check,
// then the tasks that end now, then the tasks that start now. A minute
// entered late gets the start pass only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "audio/music_player.h"
#include "audio/session_volume.h"
#include "common/clock.h"
#include "common/log_sink.h"
#include "schedule/power_control.h"
#include "schedule/schedule_snapshot.h"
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

// Handles the minute hour:minute of the clock reading from one consistent
// snapshot of the task table; only the rows its index names for the minute
// are read.
void RunMinuteCheck(const MinuteCheckContext& context, const ScheduleSnapshot& snapshot, int hour, int minute,
                    MinuteEntry entry = MinuteEntry::AtItsBeginning);
// The same from a copy of the rows, indexed first.
void RunMinuteCheck(const MinuteCheckContext& context, const TaskRows& tasks, int hour, int minute,
                    MinuteEntry entry = MinuteEntry::AtItsBeginning);

// Shuts the computer down when the setting is on and names hour:minute.
void CheckTimedPowerOff(PowerOffSetting& setting, PowerControl& power, int hour, int minute);

}  // namespace qom
