// What a minute does with the tasks due in it, decided in one place: for
// the arm ahead of the minute, for the check at its boundary that the arm
// still holds, and for the minute check that carries it out. Pure: it reads
// the snapshot and asks the day rule, and touches neither disk nor device.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/civil_date.h"
#include "common/clock.h"
#include "schedule/schedule_snapshot.h"
#include "tasks/calendar.h"
#include "tasks/task.h"

namespace qom {

// Whether a task plays on the day of the minute that begins at minuteStart
// (a task may be kept for some days of the week only). Empty: every task
// that rings plays, whatever the day.
using TaskPlaysOn = std::function<bool(const Task& task, const LocalTime& minuteStart)>;

// The day rule for one day whose calendar facts were looked up once.
TaskPlaysOn DayRuleFor(const CivilDate& date, const DayFacts& facts);

// What one due row does.
enum class PlannedStep {
  kAct,       // an end stops its own start; a start starts its music
  kNotToday,  // a start whose task does not play on the minute's day
  kSkip,      // the task does not ring (not enabled)
};

struct PlannedRow {
  uint32_t task = 0;  // its index in the snapshot's tasks
  PlannedStep step = PlannedStep::kSkip;
  bool operator==(const PlannedRow&) const = default;
};

// The start that will be heard: of the tasks the minute starts, the later
// row's (each start replaces the music of the one before it).
struct HeardStart {
  uint32_t task = 0;
  std::string taskId;
  int32_t loops = 0;      // as the player is given it
  std::string musicPath;  // as stored; where it leads now is looked up by who plays it
  // The session volume it plays at. Not part of what an arm opens: a
  // change of it leaves the arm usable, and the start sets the new level.
  float volume = 1.0f;
  // The same music, opened the same way: what an arm made for one serves the other.
  bool SameMusic(const HeardStart& other) const {
    return taskId == other.taskId && loops == other.loops && musicPath == other.musicPath;
  }
};

struct MinutePlan {
  std::vector<PlannedRow> ends;    // in table order
  std::vector<PlannedRow> starts;  // in table order
  std::optional<HeardStart> heard;
};

// The plan of the minute that begins at minuteStart (its hour and minute
// pick the due rows; the whole of it is what playsOn is asked about, and
// only for tasks that ring and start then).
MinutePlan PlanMinute(const ScheduleSnapshot& snapshot, const LocalTime& minuteStart, const TaskPlaysOn& playsOn);

// Whether two plans hear the same music (both none, or SameMusic).
bool SameHeardMusic(const std::optional<HeardStart>& a, const std::optional<HeardStart>& b);

}  // namespace qom
