// The next bell for a table of 100,000 tasks, as the window works it out
// after every change of the table: tasks of random times and days against a
// calendar of a year's days off; one case where every task is enabled and
// one where none plays within the search (the whole search ahead is run).
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "common/text.h"
#include "schedule/next_bell.h"

namespace qom {
namespace {

constexpr int kTasks = 100000;

struct Table {
  TaskRows rows;
  TaskDaysList days;
};

Table MakeTable(bool playsSomeDay) {
  std::mt19937 random(11);
  Table table;
  table.rows.resize(kTasks);
  table.days.resize(kTasks);
  for (int i = 0; i < kTasks; ++i) {
    TaskRow& row = table.rows[static_cast<size_t>(i)];
    row.Cell(Column::TaskId) = IntToText(i + 1);
    row.Cell(Column::StartTime) = IntToText(static_cast<int32_t>(random() % 24)) + ":" +
                                  IntToText(static_cast<int32_t>(random() % 60));
    row.Cell(Column::MusicPath) = "D:\\bells\\QOMdata\\sound\\20260105074512bell.mp3";
    row.stateImage = StateImageForFlag(1);
    TaskDays& days = table.days[static_cast<size_t>(i)];
    days.weekdays = playsSomeDay ? static_cast<uint8_t>(random() % 127 + 1) : 0;
    days.skipDaysOff = random() % 2 == 0;
    if (random() % 3 == 0) days.season = Season{10, 1, 4, 30};
  }
  return table;
}

CalendarIndex YearOfDaysOff() {
  std::vector<CalendarEntry> entries;
  for (int month = 1; month <= 12; ++month) {
    CalendarEntry entry;
    entry.first = {2027, month, 1};
    entry.last = {2027, month, 3};
    entries.push_back(entry);
  }
  return CalendarIndex(entries);
}

void RunNextBell(benchmark::State& state, bool playsSomeDay) {
  const Table table = MakeTable(playsSomeDay);
  const CalendarIndex calendar = YearOfDaysOff();
  // Late in the evening, so today has few starts left.
  const LocalTime now{2026, 12, 31, 23, 58, 30, 0};
  for (auto _ : state) {
    // As the watch does: the rows compiled, then searched.
    const Tasks tasks = CompileTasks(table.rows, table.days);
    const std::optional<NextBell> bell = FindNextBell(tasks, calendar, now);
    std::string text = NextBellText(bell, tasks, now);
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["tasks"] = kTasks;
}

void BM_NextBellOf100000Tasks(benchmark::State& state) { RunNextBell(state, true); }
void BM_NextBellOf100000TasksThatNeverPlay(benchmark::State& state) { RunNextBell(state, false); }

BENCHMARK(BM_NextBellOf100000Tasks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextBellOf100000TasksThatNeverPlay)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qom

BENCHMARK_MAIN();
