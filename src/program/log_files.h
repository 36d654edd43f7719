// The activity log kept in files: one file per day in the log folder, named
// by its date, each line appended as it is logged, the old ones deleted.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/civil_date.h"
#include "common/clock.h"
#include "common/file_system.h"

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

// Appends log text to the file of the day the clock reads as it is
// written. A failure is told once: the first one gives the line to show
// instead; later lines are still tried, and their failures are quiet.
class LogFileRecorder {
 public:
  // folder: the log folder, no trailing backslash (GBK).
  LogFileRecorder(FileSystem& files, const Clock& clock, std::string folder);

  // Any thread. "" when the text was written or a failure was told already,
  // else the stamped line that tells it.
  std::string Record(std::string_view text);

 private:
  FileSystem& _files;
  const Clock& _clock;
  const std::string _folder;
  std::mutex _mutex;  // one append at a time keeps the lines in order
  bool _failureTold = false;
};

}  // namespace qom
