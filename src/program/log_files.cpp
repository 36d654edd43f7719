/*
 * Appends log text to the file of the current day and clears out old files by the names in the
 * folder. The first failed append comes back as a line to show.
 */
#include "program/log_files.h"

#include "common/gbk_literals.h"
#include "common/timestamp.h"

namespace qom {

LogFileRecorder::LogFileRecorder(FileSystem& files, const Clock& clock, std::string folder)
    : _files(files), _clock(clock), _folder(std::move(folder)) {}

std::string LogFileRecorder::Record(std::string_view text) {
  std::lock_guard lock(_mutex);
  // Read under the lock, so that waiting for another append cannot leave this text with an
  // outdated day.
  const LocalTime now = _clock.Now();
  const std::string path = _folder + "\\" + LogFileName(DateOf(now));
  // The append comes first in the condition, so it is tried even after a failure was told.
  if (_files.AppendToFile(path, text) || _failureTold) return "";
  _failureTold = true;
  return FormatTimeStamp(now, "", "", TimeStampFormat::kDateSpaceTime) + "    日志文件写入失败：" + path + "\r\n";
}

void RemoveExpiredLogFiles(FileSystem& files, const std::string& folder, const CivilDate& today, int keepDays) {
  for (const std::string& name : ExpiredLogFiles(files.FileNamesIn(folder), today, keepDays)) {
    files.RemoveFile(folder + "\\" + name);
  }
}

}  // namespace qom
