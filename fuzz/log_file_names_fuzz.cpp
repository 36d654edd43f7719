// fuzz-sources: program/log_file_names.cpp common/civil_date.cpp
// Reads any bytes as a name found in the log folder (the user may have put
// anything there) and a day to count from. A name read as a day must be
// exactly the name that day's file gets, and the rotation chooses only such
// names, and only of days before those it keeps.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "program/log_file_names.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const qom::CivilDate today{input.ConsumeIntegralInRange(1971, 2100), input.ConsumeIntegralInRange(1, 12),
                             input.ConsumeIntegralInRange(1, 28)};
  const int keepDays = input.ConsumeIntegralInRange(0, 400);
  const std::string name = input.ConsumeRemainingBytesAsString();

  const std::optional<qom::CivilDate> day = qom::DayOfLogFileName(name);
  if (day) Check(qom::IsValidDate(*day) && qom::LogFileName(*day) == name);

  const std::vector<std::string> expired = qom::ExpiredLogFiles({name, "notes.txt"}, today, keepDays);
  Check(expired.size() <= 1);
  if (!expired.empty()) {
    Check(expired[0] == name && day.has_value());
    Check(qom::DayNumber(*day) < qom::DayNumber(today) - keepDays);
  } else if (day) {
    Check(qom::DayNumber(*day) >= qom::DayNumber(today) - keepDays);
  }
  return 0;
}
