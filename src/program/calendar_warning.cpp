/*
 * Turns the year that YearWithoutDaysOff finds into a text to show and a line to log, with the
 * day's log file as the only record that the line was already written.
 */
#include "program/calendar_warning.h"

#include <optional>

#include "common/gbk_literals.h"
#include "common/text.h"
#include "common/timestamp.h"
#include "program/log_file_names.h"
#include "tasks/calendar_coverage.h"

namespace qom {
namespace {

// The same text is searched for and written, so a change of wording logs the line again on a day
// whose file holds the old one.
std::string LogMessage(int year) { return "    日历中没有" + IntToText(year) + "年的节假日安排"; }

}  // namespace

std::string CalendarWarningText(const std::vector<CalendarEntry>& entries, const CivilDate& today) {
  const std::optional<int> year = YearWithoutDaysOff(entries, today);
  if (!year) return {};
  return "日历：没有" + IntToText(*year) + "年的节假日安排，节假日会照常播放，请在“日历”页导入";
}

bool LogCalendarWarningOncePerDay(const std::vector<CalendarEntry>& entries, LogSink& log, const Clock& clock,
                                  FileSystem& files, const std::string& logFolder) {
  const CivilDate today = DateOf(clock.Now());
  const std::optional<int> year = YearWithoutDaysOff(entries, today);
  if (!year) return false;
  const std::string message = LogMessage(*year);
  // The line as the log file holds it: after its stamp, up to its break.
  std::string logged;
  // A file that cannot be read counts as lacking the line, so the warning is logged.
  if (files.ReadFileBytes(logFolder + "\\" + LogFileName(today), logged) == FileRead::Read &&
      logged.find(message + "\r\n") != std::string::npos) {
    return false;
  }
  AppendStampedLine(log, clock, message);
  return true;
}

}  // namespace qom
