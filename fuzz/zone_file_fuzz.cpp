// fuzz-sources: tasks/zone_file.cpp common/ini.cpp common/ini_text.cpp common/text.cpp
// Reads any bytes as a zone file and checks that every zone it gives is in
// range, that writing those zones back changes what the file means in no
// way (and a second write changes no byte), and that zones of our own
// written into it read back as written while the others stay as they were.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tasks/zone_file.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool InRange(const qom::Zone& z) {
  return z.number >= 1 && z.number <= qom::kZoneCount && !z.name.empty() && z.address != 0 &&
         z.address != 0xFFFFFFFF && z.port >= 1024 && z.port <= 65534 && z.port % 2 == 0 && z.ttl >= 1 &&
         z.ttl <= 255 && z.leadMs >= 0 && z.leadMs <= 2000;
}

bool SameMeaning(const qom::ZoneFile& a, const qom::ZoneFile& b) {
  if (a.zones != b.zones || a.problems.size() != b.problems.size()) return false;
  for (size_t i = 0; i < a.problems.size(); ++i) {
    if (a.problems[i].number != b.problems[i].number || a.problems[i].key != b.problems[i].key) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string file = input.ConsumeRandomLengthString(16384);
  const qom::ZoneFile read = qom::ReadZoneFile(file);
  Check(read.zones.size() + read.problems.size() <= qom::kZoneCount);
  int last = 0;
  for (const qom::Zone& zone : read.zones) {
    Check(InRange(zone));
    Check(zone.number > last);
    last = zone.number;
  }
  for (const qom::ZoneProblem& problem : read.problems) {
    Check(problem.number >= 1 && problem.number <= qom::kZoneCount);
    Check(!qom::ZoneProblemLogLine(problem).empty());
  }

  const std::string same = qom::UpdateZoneFile(file, read.zones);
  Check(SameMeaning(qom::ReadZoneFile(same), read));
  Check(qom::UpdateZoneFile(same, read.zones) == same);

  qom::Zones mine;
  while (input.remaining_bytes() > 0 && mine.size() < 4) {
    qom::Zone zone;
    zone.number = input.ConsumeIntegralInRange(1, qom::kZoneCount);
    if (std::any_of(mine.begin(), mine.end(), [&](const qom::Zone& z) { return z.number == zone.number; })) break;
    zone.name = "zone" + std::to_string(input.ConsumeIntegral<uint16_t>());
    zone.address = input.ConsumeIntegralInRange<uint32_t>(1, 0xFFFFFFFE);
    zone.port = static_cast<uint16_t>(input.ConsumeIntegralInRange(512, 32767) * 2);
    zone.codec = input.PickValueInArray({qom::ZoneCodec::Pcmu, qom::ZoneCodec::Pcma, qom::ZoneCodec::G722});
    zone.ttl = input.ConsumeIntegralInRange(1, 255);
    zone.leadMs = input.ConsumeIntegralInRange(0, 2000);
    zone.enabled = input.ConsumeBool();
    mine.push_back(zone);
  }
  const qom::ZoneFile after = qom::ReadZoneFile(qom::UpdateZoneFile(file, mine));
  for (const qom::Zone& zone : mine) {
    Check(std::count(after.zones.begin(), after.zones.end(), zone) == 1);
  }
  auto isMine = [&](int number) {
    return std::any_of(mine.begin(), mine.end(), [&](const qom::Zone& z) { return z.number == number; });
  };
  for (const qom::Zone& zone : read.zones) {
    if (!isMine(zone.number)) Check(std::count(after.zones.begin(), after.zones.end(), zone) == 1);
  }
  return 0;
}
