// The calendar of days that are not ordinary: days off (休息日) and
// workdays (上班日) that follow a weekday's timetable, kept in qomcal.ini.
#pragma once

#include "tasks/calendar_entry.h"
#include "tasks/calendar_file.h"
#include "tasks/calendar_index.h"
