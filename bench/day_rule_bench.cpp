// The day rule for 10,000 tasks against a calendar of 10,000 entries: what
// one minute of the scheduler costs (one lookup of the day, then the rule
// for every task), a lookup alone, building the index once, and reading
// the calendar file.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "tasks/day_rule.h"

namespace qom {
namespace {

constexpr int kTasks = 10000;
constexpr int kEntries = 10000;

const std::vector<CalendarEntry>& Entries() {
  static const std::vector<CalendarEntry> entries = [] {
    std::mt19937 random(7);
    std::vector<CalendarEntry> list;
    const int32_t base = DayNumber({2000, 1, 1});
    for (int e = 0; e < kEntries; ++e) {
      CalendarEntry entry;
      const int32_t first = base + static_cast<int32_t>(random() % 20000);
      entry.first = DateOfDayNumber(first);
      entry.last = DateOfDayNumber(first + static_cast<int32_t>(random() % 30));
      entry.kind = random() % 4 == 0 ? DayKind::Workday : DayKind::DayOff;
      entry.weekday = entry.kind == DayKind::Workday ? static_cast<int>(random() % 7) : kOwnWeekday;
      list.push_back(entry);
    }
    return list;
  }();
  return entries;
}

const TaskDaysList& Tasks() {
  static const TaskDaysList tasks = [] {
    std::mt19937 random(9);
    TaskDaysList list(kTasks);
    for (TaskDays& days : list) {
      days.weekdays = static_cast<uint8_t>(random() % 128);
      days.skipDaysOff = random() % 2 == 0;
      if (random() % 3 == 0) days.season = Season{10, 1, 4, 30};
    }
    return list;
  }();
  return tasks;
}

// Reading a calendar file of 10,000 entries, as at start-up and on import.
void BM_ReadCalendarFile(benchmark::State& state) {
  CalendarFile written;
  written.AddAll(Entries());
  const std::string bytes = written.Bytes();
  for (auto _ : state) {
    CalendarFile file(bytes);
    benchmark::DoNotOptimize(file.Entries().data());
  }
  state.counters["file_bytes"] = static_cast<double>(bytes.size());
  state.counters["entries"] = static_cast<double>(written.Entries().size());
}

void BM_BuildIndex(benchmark::State& state) {
  for (auto _ : state) {
    CalendarIndex index(Entries());
    benchmark::DoNotOptimize(index);
  }
  state.counters["entries"] = kEntries;
  state.counters["pieces"] = static_cast<double>(CalendarIndex(Entries()).PieceCount());
}

void BM_LookupDay(benchmark::State& state) {
  const CalendarIndex index(Entries());
  int32_t day = DayNumber({2000, 1, 1});
  for (auto _ : state) {
    benchmark::DoNotOptimize(index.Lookup(day));
    day = day % 20000 + 1;
  }
}

// A minute: the day looked up once, then every task's rule.
void BM_RuleForAllTasksPerMinute(benchmark::State& state) {
  const CalendarIndex index(Entries());
  const TaskDaysList& tasks = Tasks();
  int32_t day = DayNumber({2027, 2, 1});
  int playing = 0;
  for (auto _ : state) {
    const CivilDate date = DateOfDayNumber(day);
    const DayFacts facts = index.Lookup(day);
    playing = 0;
    for (const TaskDays& days : tasks) playing += PlaysOn(days, facts, date) ? 1 : 0;
    benchmark::DoNotOptimize(playing);
    ++day;
  }
  state.counters["tasks"] = kTasks;
  state.counters["entries"] = kEntries;
}

// The same with a lookup for every task, for a caller that does not keep
// the day's facts.
void BM_RuleWithLookupPerTask(benchmark::State& state) {
  const CalendarIndex index(Entries());
  const TaskDaysList& tasks = Tasks();
  const CivilDate date{2027, 2, 1};
  for (auto _ : state) {
    int playing = 0;
    for (const TaskDays& days : tasks) playing += PlaysOnDay(days, index, date) ? 1 : 0;
    benchmark::DoNotOptimize(playing);
  }
  state.counters["tasks"] = kTasks;
}

BENCHMARK(BM_ReadCalendarFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LookupDay)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RuleForAllTasksPerMinute)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RuleWithLookupPerTask)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qom

BENCHMARK_MAIN();
