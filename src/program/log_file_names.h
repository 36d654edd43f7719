// The names of the log files: one per day, "YYYY-MM-DD.txt", and which of
// the names in the log folder are of days past keeping.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/civil_date.h"

namespace qom {

inline constexpr int kLogFileKeepDays = 180;

// "YYYY-MM-DD.txt".
std::string LogFileName(const CivilDate& day);
// The day a name of that form names; none for any other name (other
// lengths, other characters, no such date).
std::optional<CivilDate> DayOfLogFileName(std::string_view name);

// Of the names in the log folder, those of log files of days more than
// keepDays before today. Nothing else is ever chosen.
std::vector<std::string> ExpiredLogFiles(const std::vector<std::string>& names, const CivilDate& today,
                                         int keepDays = kLogFileKeepDays);

}  // namespace qom
