// Saving and loading a table of 100,000 tasks: in memory, and through real
// files (temporary file, flush, rename).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "common/posix_file_system.h"
#include "tasks/task_file.h"

namespace qom {
namespace {

constexpr int kTasks = 100000;

const TaskRows& Table() {
  static const TaskRows table = [] {
    TaskRows rows(kTasks);
    for (int r = 0; r < kTasks; ++r) {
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
    char pattern[] = "/tmp/qom-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    return std::string(pattern);
  }();
  return folder;
}

void Report(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.counters["tasks"] = kTasks;
}

void BM_EncodeTaskFile(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string encoded = EncodeTaskFile(Table());
    bytes = encoded.size();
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
  Report(state, EncodeTaskFile(Table()).size());
}

void BM_LoadTaskFileFromDisk(benchmark::State& state) {
  PosixFileSystem fs;
  const std::string path = TempFolder() + "/qomin2.ebb";
  if (!SaveTaskFile(fs, Table(), path)) state.SkipWithError("save failed");
  for (auto _ : state) {
    TaskRows rows = LoadTaskFile(fs, path);
    benchmark::DoNotOptimize(rows.data());
  }
  Report(state, EncodeTaskFile(Table()).size());
}

BENCHMARK(BM_EncodeTaskFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTaskFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTaskFileToDisk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTaskFileFromDisk)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qom

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(qom::TempFolder());
  return 0;
}
