/*
 * Works out what each row due in a minute does, and which start is heard, from its arguments
 * alone.
 */
#include "schedule/minute_plan.h"

#include "tasks/day_rule.h"

namespace qom {

TaskPlaysOn DayRuleFor(const CivilDate& date, const DayFacts& facts) {
  // Both are captured by value, so the function can outlive the arguments. The minute it is asked
  // about is ignored: the answer is for date alone.
  return [date, facts](const Task& task, const LocalTime&) { return PlaysOn(task.days, facts, date); };
}

MinutePlan PlanMinute(const ScheduleSnapshot& snapshot, const LocalTime& minuteStart, const TaskPlaysOn& playsOn) {
  MinutePlan plan;
  const Tasks& tasks = snapshot.tasks;
  for (const uint32_t i : snapshot.ends.RowsAt(minuteStart.hour, minuteStart.minute)) {
    if (i >= tasks.size()) continue;  // an index not made from these tasks
    plan.ends.push_back({i, tasks[i].rings ? PlannedStep::kAct : PlannedStep::kSkip});
  }
  for (const uint32_t i : snapshot.starts.RowsAt(minuteStart.hour, minuteStart.minute)) {
    if (i >= tasks.size()) continue;
    const Task& task = tasks[i];
    PlannedStep step = PlannedStep::kSkip;
    if (task.rings) step = !playsOn || playsOn(task, minuteStart) ? PlannedStep::kAct : PlannedStep::kNotToday;
    plan.starts.push_back({i, step});
    // Each acting start overwrites the one before: if rows 3 and 7 both act, heard names row 7. A
    // later row that is skipped or not played today leaves it as it is.
    if (step == PlannedStep::kAct) plan.heard = HeardStart{i, task.id, task.loops, task.musicPath, task.volume};
  }
  return plan;
}

bool SameHeardMusic(const std::optional<HeardStart>& a, const std::optional<HeardStart>& b) {
  if (!a || !b) return !a && !b;
  return a->SameMusic(*b);
}

}  // namespace qom
