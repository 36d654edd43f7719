// The task's music to get ready before a minute begins: the minute's plan's
// heard start, with the music where its stored path leads now. The player
// is armed a few seconds ahead so that at the boundary only the sound has
// to be let go; the minute check still carries out the whole plan.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "common/clock.h"
#include "schedule/minute_plan.h"
#include "schedule/schedule_snapshot.h"
#include "tasks/task_row.h"

namespace qom {

// Long enough to open the file, decode its first frames and open the device
// on a slow or busy PC; the lead figures in the README were measured with it.
inline constexpr int kArmLeadSeconds = 5;

// The music of one task as the minute check will start it.
struct ArmedStart {
  std::string taskId;
  int32_t loopCount = 0;  // as the player is given it
  std::string path;       // where the stored path leads now
  // The session volume it plays at. Not part of what the arm opens: a
  // change of it leaves the arm usable, and the start sets the new level.
  float level = 1.0f;
  bool operator==(const ArmedStart& other) const {
    return taskId == other.taskId && loopCount == other.loopCount && path == other.path;
  }
};

struct ArmPlanInputs {
  TaskPlaysOn playsOn = {};
  std::function<std::string(const std::string&)> musicPathFor = {};
};

// The music of a plan's heard start, its path where musicPathFor leads
// (the stored path when not given).
ArmedStart ArmedStartOf(const HeardStart& heard, const std::function<std::string(const std::string&)>& musicPathFor);

// The start that will be heard in the minute that begins at minuteStart, by
// its plan (PlanMinute), reading only the tasks the snapshot's index names.
// None when no row starts.
std::optional<ArmedStart> StartToArm(const ScheduleSnapshot& snapshot, const LocalTime& minuteStart,
                                     const ArmPlanInputs& inputs);

// The minute that follows the one of time (seconds and milliseconds zero),
// carried into the hour, the day, the month and the year.
LocalTime NextMinuteStart(const LocalTime& time);

// Whether time lies in the lead before minuteStart: at most leadSeconds
// before it, the boundary itself excluded.
bool InLeadBefore(const LocalTime& time, const LocalTime& minuteStart, int leadSeconds);

bool SameMinute(const LocalTime& a, const LocalTime& b);

}  // namespace qom
