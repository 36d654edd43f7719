// fuzz-sources: tasks/zone_file.cpp common/ini.cpp common/ini_text.cpp common/text.cpp
// Takes the sections of some zones out of any bytes and checks that the
// zones taken out are gone, that every other zone reads as before, and
// that taking them out again changes no byte.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tasks/zone_file.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<int> removed;
  const int count = input.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < count; ++i) removed.push_back(input.ConsumeIntegralInRange(1, qom::kZoneCount));
  const std::string file = input.ConsumeRemainingBytesAsString();
  const std::string kept = qom::RemoveZoneSections(file, removed);
  const auto isRemoved = [&](int n) { return std::find(removed.begin(), removed.end(), n) != removed.end(); };
  const qom::ZoneFile before = qom::ReadZoneFile(file);
  const qom::ZoneFile after = qom::ReadZoneFile(kept);
  qom::Zones expected;
  for (const qom::Zone& z : before.zones) {
    if (!isRemoved(z.number)) expected.push_back(z);
  }
  Check(after.zones == expected);
  for (const qom::ZoneProblem& p : after.problems) Check(!isRemoved(p.number));
  Check(qom::RemoveZoneSections(kept, removed) == kept);
  return 0;
}
