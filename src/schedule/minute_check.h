// What happens at the start of a local minute: the timed power-off check,
// then the tasks that end now, then the tasks that start now. A minute
// entered late gets the start pass only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "audio/audible_broadcast.h"
#include "audio/music_player.h"
#include "audio/session_volume.h"
#include "common/civil_date.h"
#include "common/clock.h"
#include "common/log_sink.h"
#include "schedule/armed_sound.h"
#include "schedule/minute_plan.h"
#include "schedule/own_start.h"
#include "schedule/power_control.h"
#include "schedule/schedule_snapshot.h"
#include "schedule/zone_bell.h"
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
  // The user cancelled the power-off of this minute (LocalMinuteNumber's count).
  virtual bool Cancelled(int64_t minuteNumber) { return false; }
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
  // Unmutes a muted PC for a task's music; none: the device is left alone.
  AudibleBroadcast* audible = nullptr;
  // The task's zones on the network, started and stopped with the local
  // music; none: this PC only.
  ZoneBell* zones = nullptr;
};

// How the scheduler came into the minute it handles.
enum class MinuteEntry {
  AtItsBeginning,  // it was running when the minute began
  Late,            // it started, woke from sleep or was moved by the clock inside the minute
};

// What the minute checks of one run keep from one minute to the next.
struct MinuteMemory {
  // The last start, while it may still be sounding.
  std::optional<OwnStart> ownStart;
  // The volume and unmute already made for the start the player is armed
  // for, and that start's task; used by the start of the minute that
  // plays it.
  std::shared_ptr<ArmedSoundSetup> armedSound;
  std::string armedTaskId;
  // Where the arm found that start's music, so its start opens what the
  // player was armed with and looks for no file again; empty: looked up
  // at the start.
  std::string armedPath;
};

// The date of the minute and the calendar to look it (and the day before)
// up in, once per minute.
struct MinuteDay {
  CivilDate date;
  const CalendarIndex& calendar;
};

// Handles the minute hour:minute of the clock reading from one consistent
// snapshot of the task table; only the rows its index names for the minute
// are read. With a day, an enabled task starts only on a day it plays;
// without one every enabled task plays (the minute then lies on
// 1970-01-01 for memory's minute numbers). An end stops the player only
// when the player still holds the music of this task's start, made in the
// run that ends now (memory's last start); otherwise the task ends quietly.
void RunMinuteCheck(const MinuteCheckContext& context, MinuteMemory& memory, const ScheduleSnapshot& snapshot,
                    int hour, int minute, MinuteEntry entry = MinuteEntry::AtItsBeginning,
                    const MinuteDay* day = nullptr);
// Carries out plan, made for this minute from snapshot (PlanMinute): what
// RunMinuteCheck does once it has the plan.
void RunMinutePlan(const MinuteCheckContext& context, MinuteMemory& memory, const ScheduleSnapshot& snapshot,
                   const MinutePlan& plan, int hour, int minute, MinuteEntry entry, const MinuteDay* day);

// For a minute entered after minutes were passed over or late, whose end
// pass does not run: the last start, when its run ended since (its end
// minute is presentMinute, a LocalMinuteNumber, or before it) and the
// player still holds it, is stopped as its end stops it, line and all.
void StopRunEndedSince(const MinuteCheckContext& context, MinuteMemory& memory, int64_t presentMinute);

// The session volume (level) and the unmute a start needs, for an arm to
// make ahead of it.
std::shared_ptr<ArmedSoundSetup> SoundSetupFor(const MinuteCheckContext& context, float level);

// Shuts the computer down when the setting is on and names hour:minute,
// unless it is for workdays only and dayOff says today is not one; and
// goAhead, when given, asked then, agrees (it writes the power-off's log
// line, or says that this one does not happen).
void CheckTimedPowerOff(PowerOffSetting& setting, PowerControl& power, int hour, int minute, bool dayOff = false,
                        const std::function<bool()>& goAhead = {});

// The day rule of a minute check's day: by each task's days against the
// calendar's facts of the date, looked up once; none without a day.
TaskPlaysOn PlaysOnMinuteDay(const MinuteDay* day);

}  // namespace qom
