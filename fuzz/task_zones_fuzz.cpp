// fuzz-sources: tasks/task_zones.cpp common/ini.cpp common/ini_text.cpp common/text.cpp
// Reads any bytes as the task-days file's zone section for some rows,
// brings it in step with other zones, and checks that it then reads as
// those zones, rows past the end as this PC only, and that doing it again
// changes nothing; any text the list parser accepts is a sorted list of
// zone numbers that its own text reads back as.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tasks/task_zones.h"
#include "tasks/zone_file.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string text = input.ConsumeRandomLengthString(64);
  if (const std::optional<qom::TaskZones> zones = qom::ParseTaskZones(text)) {
    Check(!zones->empty() && std::is_sorted(zones->begin(), zones->end()));
    Check(std::adjacent_find(zones->begin(), zones->end()) == zones->end());
    Check(zones->front() >= 0 && zones->back() <= qom::kZoneCount);
    Check(qom::ParseTaskZones(qom::TaskZonesText(*zones)) == zones);
  }

  const std::string file = input.ConsumeRandomLengthString(16384);
  const size_t rows = input.ConsumeIntegralInRange<size_t>(0, 24);
  const qom::TaskZonesList read = qom::ReadTaskZones(file, rows);
  Check(read.size() == rows);
  qom::TaskZonesList wanted(input.ConsumeIntegralInRange<size_t>(0, 24));
  for (qom::TaskZones& zones : wanted) {
    if (input.remaining_bytes() == 0) break;
    const int count = input.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < count; ++i) zones.push_back(input.ConsumeIntegralInRange(1, qom::kZoneCount));
    if (input.ConsumeBool()) zones.push_back(0);
    std::sort(zones.begin(), zones.end());
    zones.erase(std::unique(zones.begin(), zones.end()), zones.end());
  }
  const std::string updated = qom::UpdateTaskZones(file, wanted);
  const qom::TaskZonesList again = qom::ReadTaskZones(updated, wanted.size() + 24);
  for (size_t r = 0; r < again.size(); ++r) {
    Check(qom::SameZones(again[r], r < wanted.size() ? wanted[r] : qom::TaskZones{}));
  }
  Check(qom::UpdateTaskZones(updated, wanted) == updated);
  return 0;
}
