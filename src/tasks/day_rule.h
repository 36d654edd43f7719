// Whether a task plays on a day: on its chosen dates only when it has any;
// otherwise its day box for the weekday whose tasks play that day, its
// "节假日不播放" box against a day off, its season.
#pragma once

#include "common/civil_date.h"
#include "tasks/calendar.h"
#include "tasks/task_days.h"

namespace qom {

// With the calendar's facts for the day looked up once (per day, not per
// task): what the scheduler calls for every task.
bool PlaysOn(const TaskDays& days, const DayFacts& facts, const CivilDate& date);

// The same, looking the day up.
bool PlaysOnDay(const TaskDays& days, const CalendarIndex& calendar, const CivilDate& date);

// The day a task's run that ends on endDay started: the day before when its
// end time (minute of the day) is before its start time.
CivilDate StartDayOfRun(const CivilDate& endDay, int startMinuteOfDay, int endMinuteOfDay);

}  // namespace qom
