// Saving and loading a table of 100,000 tasks: the task file in memory and
// through real files (temporary file, flush, rename), and the enabled-flag
// and task-days files of the same table in memory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "common/posix_file_system.h"
#include "support/memory_file_system.h"
#include "tasks/enabled_flags.h"
#include "tasks/task_days.h"
#include "tasks/task_file.h"

namespace qom {
namespace {

// Times encoding, decoding, saving and loading over inputs that function-local statics build on
// first use and then share between benchmarks. The benchmarks run a loop and then hand a byte
// count to Report, which turns it into throughput and counters. The flag and days benchmarks seed
// their input from cached bytes, so an unchanged save can be told from one that rewrites. The disk
// benchmarks share one temporary folder, which main removes after the run.
constexpr int kTasks = 100000;

const TaskRows& Table() {
  static const TaskRows table = [] {
    TaskRows rows(kTasks);
    for (int r = 0; r < kTasks; ++r) {
      // Hours and minutes are not zero-padded, and the second hour wraps at midnight: r = 61 gives
      // "62", "13:1" and "14:30", while r = 23 gives "23:23" and "0:30".
      rows[static_cast<size_t>(r)].cells = {"", std::to_string(r + 1), std::to_string(r % 24) + ":" + std::to_string(r % 60),
                                            std::to_string((r + 1) % 24) + ":30", "0",
                                            "C:\\broadcast\\QOMdata\\sound\\20240101120000track" + std::to_string(r) + ".mp3",
                                            "100"};
    }
    return rows;
  }();
  return table;
}

std::string TempFolder() {
  static const std::string folder = [] {
    // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/qom-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    return std::string(pattern);
  }();
  return folder;
}

void Report(benchmark::State& state, size_t bytes) {
  // The library wants the total over all iterations, so Report belongs after the loop, when the
  // iteration count is final.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.counters["tasks"] = kTasks;
}

void BM_EncodeTaskFile(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string encoded = EncodeTaskFile(Table());
    bytes = encoded.size();
    // Keeps the compiler from dropping an encode whose result is otherwise unused.
    benchmark::DoNotOptimize(encoded.data());
  }
  Report(state, bytes);
}

void BM_DecodeTaskFile(benchmark::State& state) {
  const std::string encoded = EncodeTaskFile(Table());
  for (auto _ : state) {
    TaskRows rows = DecodeTaskFile(encoded);
    benchmark::DoNotOptimize(rows.data());
  }
  Report(state, encoded.size());
}

void BM_SaveTaskFileToDisk(benchmark::State& state) {
  PosixFileSystem fs;
  const std::string path = TempFolder() + "/qomin2.ebb";
  for (auto _ : state) {
    if (!SaveTaskFile(fs, Table(), path)) state.SkipWithError("save failed");
  }
  // The size comes from one more encode, outside the timed loop, not from the file on disk.
  Report(state, EncodeTaskFile(Table()).size());
}

void BM_LoadTaskFileFromDisk(benchmark::State& state) {
  PosixFileSystem fs;
  const std::string path = TempFolder() + "/qomin2.ebb";
  // Writes its own input, so the benchmark also works when a filter leaves out the one that saves.
  if (!SaveTaskFile(fs, Table(), path)) state.SkipWithError("save failed");
  for (auto _ : state) {
    TaskRows rows = LoadTaskFile(fs, path);
    benchmark::DoNotOptimize(rows.data());
  }
  Report(state, EncodeTaskFile(Table()).size());
}

// The enabled-flag file as a save of every row ticked leaves it.
const TaskRows& TickedTable() {
  static const TaskRows table = [] {
    TaskRows rows(kTasks);
    for (TaskRow& row : rows) row.stateImage = StateImageForFlag(1);
    return rows;
  }();
  return table;
}

const std::string& TickedFlagsFile() {
  static const std::string bytes = [] {
    fakes::MemoryFileSystem fs;
    // No benchmark state is at hand in this initializer to carry an error, so a failed save ends
    // the process.
    if (!SaveEnabledFlags(fs, "qomin3.ini", TickedTable())) std::abort();
    return fs.files.at("qomin3.ini");
  }();
  return bytes;
}

void BM_LoadEnabledFlags(benchmark::State& state) {
  fakes::MemoryFileSystem fs;
  fs.files["qomin3.ini"] = TickedFlagsFile();
  // The rows start without flags and are not reset between iterations; from the second one on, the
  // load sets flags that are already set.
  TaskRows rows(kTasks);
  for (auto _ : state) {
    LoadEnabledFlags(fs, "qomin3.ini", rows);
    benchmark::DoNotOptimize(rows.data());
  }
  // Looking at the last row shows that the load reached the end of the table.
  if (rows.back().EnabledFlag() != 1) state.SkipWithError("flags not read");
  Report(state, TickedFlagsFile().size());
}

void BM_SaveEnabledFlagsUnchanged(benchmark::State& state) {
  fakes::MemoryFileSystem fs;
  fs.files["qomin3.ini"] = TickedFlagsFile();
  for (auto _ : state) {
    if (!SaveEnabledFlags(fs, "qomin3.ini", TickedTable())) state.SkipWithError("save failed");
  }
  // Any replacement means a save did not recognise equal content, and the time would then be that
  // of another path.
  if (fs.replacements != 0) state.SkipWithError("an unchanged save wrote the file");
  Report(state, TickedFlagsFile().size());
}

void BM_SaveEnabledFlagsAllChanged(benchmark::State& state) {
  fakes::MemoryFileSystem fs;
  const TaskRows cleared(kTasks);  // every row not enabled
  for (auto _ : state) {
    state.PauseTiming();
    // The previous save left the cleared flags in the file. Without putting the ticked ones back,
    // each later iteration would measure an unchanged save; the pause keeps this copy out of the
    // time.
    fs.files["qomin3.ini"] = TickedFlagsFile();
    state.ResumeTiming();
    if (!SaveEnabledFlags(fs, "qomin3.ini", cleared)) state.SkipWithError("save failed");
  }
  Report(state, TickedFlagsFile().size());
}

// Days files of the table: every row with its own keys, and every row with
// keys that say what a row without keys means.
TaskDaysList OwnDays() {
  TaskDaysList list(kTasks);
  for (size_t r = 0; r < list.size(); ++r) {
    // The remainder is taken before the 1 is added, so the value runs from 1 to kAllWeekdays and
    // is never zero.
    list[r].weekdays = static_cast<uint8_t>(1 + r % kAllWeekdays);
    list[r].skipDaysOff = true;
    // Only the first number varies, from 1 to 12: r = 0 gives {1, 1, 12, 31} and r = 14 gives {3,
    // 1, 12, 31}.
    list[r].season = Season{1 + static_cast<int>(r % 12), 1, 12, 31};
  }
  return list;
}

const std::string& KeyedDaysFile() {
  static const std::string bytes = UpdateTaskDays({}, OwnDays());
  return bytes;
}

const std::string& DefaultDaysFile() {
  // Starts from the keyed file, so that the default rows meet existing keys instead of an empty
  // file.
  static const std::string bytes = UpdateTaskDays(KeyedDaysFile(), TaskDaysList(kTasks));
  return bytes;
}

void ReadDays(benchmark::State& state, const std::string& file) {
  for (auto _ : state) {
    TaskDaysList list = ReadTaskDays(file, kTasks);
    benchmark::DoNotOptimize(list.data());
  }
  Report(state, file.size());
}

// The empty file makes the reported byte count zero; only the time tells anything here.
void BM_ReadTaskDaysNoFile(benchmark::State& state) { ReadDays(state, {}); }
void BM_ReadTaskDaysDefaultKeys(benchmark::State& state) { ReadDays(state, DefaultDaysFile()); }
// The file is built while the argument is evaluated, before the timed loop in ReadDays starts.
void BM_ReadTaskDaysEveryRowKeyed(benchmark::State& state) { ReadDays(state, KeyedDaysFile()); }

void UpdateDays(benchmark::State& state, const std::string& file, const TaskDaysList& list) {
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string updated = UpdateTaskDays(file, list);
    // Counts the bytes produced, where ReadDays counts those read, so an empty input still reports
    // a size.
    bytes = updated.size();
    benchmark::DoNotOptimize(updated.data());
  }
  Report(state, bytes);
}

void BM_UpdateTaskDaysNoFileDefaultRows(benchmark::State& state) { UpdateDays(state, {}, TaskDaysList(kTasks)); }
// OwnDays gives the same list on each call, the one the keyed file was made from, so the update
// has nothing to change.
void BM_UpdateTaskDaysKeyedUnchanged(benchmark::State& state) { UpdateDays(state, KeyedDaysFile(), OwnDays()); }
void BM_UpdateTaskDaysNoFileEveryRowKeyed(benchmark::State& state) { UpdateDays(state, {}, OwnDays()); }

void BM_SaveTaskDaysKeyedUnchanged(benchmark::State& state) {
  fakes::MemoryFileSystem fs;
  fs.files["qomin4.ini"] = KeyedDaysFile();
  const TaskDaysList list = OwnDays();
  for (auto _ : state) {
    if (!SaveTaskDays(fs, "qomin4.ini", list)) state.SkipWithError("save failed");
  }
  if (fs.replacements != 0) state.SkipWithError("an unchanged save wrote the file");
  Report(state, KeyedDaysFile().size());
}

BENCHMARK(BM_EncodeTaskFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTaskFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTaskFileToDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTaskFileFromDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEnabledFlags)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveEnabledFlagsUnchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveEnabledFlagsAllChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTaskDaysNoFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTaskDaysDefaultKeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTaskDaysEveryRowKeyed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateTaskDaysNoFileDefaultRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateTaskDaysKeyedUnchanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateTaskDaysNoFileEveryRowKeyed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTaskDaysKeyedUnchanged)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qom

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // If no disk benchmark ran, this call creates the folder and removes it at once.
  std::filesystem::remove_all(qom::TempFolder());
  return 0;
}
