// The scheduler works on snapshots; the tests state their tasks as rows.
// These take the rows through the snapshot the scheduler would make of them.
#pragma once

#include "schedule/arm_plan.h"
#include "schedule/minute_check.h"
#include "schedule/schedule_snapshot.h"

namespace qom {

inline std::optional<ArmedStart> StartToArm(const TaskRows& tasks, const LocalTime& minuteStart,
                                            const ArmPlanInputs& inputs) {
  return StartToArm(*MakeScheduleSnapshot(tasks), minuteStart, inputs);
}

inline void RunMinuteCheck(const MinuteCheckContext& context, MinuteMemory& memory, const TaskRows& tasks, int hour,
                           int minute, MinuteEntry entry = MinuteEntry::AtItsBeginning, const MinuteDay* day = nullptr) {
  RunMinuteCheck(context, memory, *MakeScheduleSnapshot(tasks), hour, minute, entry, day);
}

}  // namespace qom
