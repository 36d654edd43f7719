// fuzz-sources: tasks/task_days.cpp common/ini.cpp common/ini_text.cpp common/text.cpp common/civil_date.cpp
// Reads any bytes as a task-days file for some rows, brings it in step with
// other days, and checks that the file then reads as those days, that rows
// past the end read as they did before this file existed (or as the file
// had them, when they are left), that doing it again changes nothing, and
// that a file written afresh reads as the rows.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>
#include <string>

#include "tasks/task_days.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string file = input.ConsumeRandomLengthString(16384);
  const size_t rows = input.ConsumeIntegralInRange<size_t>(0, 24);
  const qom::TaskDaysList read = qom::ReadTaskDays(file, rows);
  Check(read.size() == rows);
  for (const qom::TaskDays& days : read) {
    Check(days.weekdays <= qom::kAllWeekdays);
    if (days.season) {
      Check(qom::IsValidSeasonDay(days.season->firstMonth, days.season->firstDay));
      Check(qom::IsValidSeasonDay(days.season->lastMonth, days.season->lastDay));
    }
  }
  qom::TaskDaysList wanted = read;
  const size_t newRows = input.ConsumeIntegralInRange<size_t>(0, 24);
  wanted.resize(newRows);
  for (qom::TaskDays& days : wanted) {
    if (input.remaining_bytes() == 0) break;
    days.weekdays = input.ConsumeIntegralInRange<uint8_t>(0, qom::kAllWeekdays);
    days.skipDaysOff = input.ConsumeBool();
    if (input.ConsumeBool()) {
      days.season = qom::Season{input.ConsumeIntegralInRange(1, 12), input.ConsumeIntegralInRange(1, 28),
                                input.ConsumeIntegralInRange(1, 12), input.ConsumeIntegralInRange(1, 28)};
    } else {
      days.season.reset();
    }
    // Chosen dates: ascending, each once, days of years 1900 to 2099.
    days.dates.clear();
    const int count = input.ConsumeIntegralInRange(0, 4);
    int32_t day = input.ConsumeIntegralInRange<int32_t>(-25567, 40000);
    for (int d = 0; d < count; ++d) {
      days.dates.push_back(day);
      day += input.ConsumeIntegralInRange<int32_t>(1, 400);
    }
  }
  const std::string updated = qom::UpdateTaskDays(file, wanted);
  const qom::TaskDaysList again = qom::ReadTaskDays(updated, newRows + 24);
  for (size_t r = 0; r < again.size(); ++r) {
    Check(again[r] == (r < wanted.size() ? wanted[r] : qom::kTaskDaysOfOldRows));
  }
  Check(qom::UpdateTaskDays(updated, wanted) == updated);
  // Leaving the rows past the end: they read as the file had them.
  const std::string kept = qom::UpdateTaskDays(file, wanted, qom::PastEndRows::Keep);
  const qom::TaskDaysList keptRead = qom::ReadTaskDays(kept, newRows + 24);
  const qom::TaskDaysList fileRead = qom::ReadTaskDays(file, newRows + 24);
  for (size_t r = 0; r < keptRead.size(); ++r) Check(keptRead[r] == (r < wanted.size() ? wanted[r] : fileRead[r]));
  // A file written afresh reads as the rows.
  const qom::TaskDaysList fresh = qom::ReadTaskDays(qom::NewTaskDaysFile(wanted), newRows);
  Check(fresh == wanted);
  return 0;
}
