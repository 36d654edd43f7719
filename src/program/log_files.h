// The activity log kept in files: each line appended, as it is logged, to
// the file of its day in the log folder, and the files of days past keeping
// deleted.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "common/civil_date.h"
#include "common/clock.h"
#include "common/file_system.h"
#include "program/log_file_names.h"

namespace qom {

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

// Deletes from folder (GBK, no trailing backslash) the log files of days
// more than keepDays before today. Any other file there is the user's and
// stays; a file that cannot be deleted is left for the next start.
void RemoveExpiredLogFiles(FileSystem& files, const std::string& folder, const CivilDate& today,
                           int keepDays = kLogFileKeepDays);

}  // namespace qom
