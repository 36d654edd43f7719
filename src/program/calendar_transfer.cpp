/*
 * Supplies the message texts, dialog file types and time conversion for importing and exporting a
 * calendar. ImportResultText builds the closing message from RefusalText, which gets its wording
 * from Reason. ExportsICalendar depends on the order of the types in CalendarExportTypes.
 */
#include "program/calendar_transfer.h"

#include "common/civil_date.h"
#include "common/gbk_literals.h"
#include "common/text.h"

namespace qom {
namespace {

constexpr char kCalendarFileType[] = "日历文件（.ini）";
// Zero-based position of the iCalendar type in CalendarExportTypes; reordering that list means
// changing this too.
constexpr size_t kIcsType = 1;

std::string Count(size_t n) { return IntToText(static_cast<int32_t>(n)); }

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  // The size test comes first because the subtraction would wrap for a text shorter than the
  // ending, and substr would throw.
  return text.size() >= end.size() && EqualsAsciiNoCase(text.substr(text.size() - end.size()), end);
}

std::string Reason(ImportProblem problem, ImportForm form) {
  switch (problem) {
    case ImportProblem::NoDate: return form == ImportForm::ICalendar ? "没有开始日期（DTSTART）" : "没有日期";
    case ImportProblem::BadDate: return "日期无效";
    case ImportProblem::EndBeforeStart: return "结束日期早于开始日期";
    case ImportProblem::TooLong: return "时间太长（休息日最多366天，上班日最多31天）";
    case ImportProblem::UtcTime: return "时间是UTC时间，不能确定是哪一天";
    case ImportProblem::Recurring: return "重复的事件（RRULE）不能导入";
    case ImportProblem::Cancelled: return "事件已取消";
    case ImportProblem::Unfinished: return "事件不完整（没有END:VEVENT）";
    case ImportProblem::NoWeekday: return "上班日的星期无效";
  }
  return {};
}

}  // namespace

std::string RefusalText(const ImportRefusal& refusal, ImportForm form) {
  std::string text = "第" + Count(refusal.line) + "行：" + Reason(refusal.problem, form);
  if (!refusal.text.empty()) text += "（" + refusal.text + "）";
  return text;
}

std::string ImportResultText(const ImportedCalendar& imported, size_t brought) {
  std::string text = "已导入 " + Count(brought) + " 条日期。";
  if (imported.ignoredLines > 0) text += "文件中有 " + Count(imported.ignoredLines) + " 行无法识别，未导入。";
  if (!imported.refused.empty()) {
    const char* unit = imported.form == ImportForm::ICalendar ? " 个事件未导入：" : " 行未导入：";
    text += "\r\n\r\n有 " + Count(imported.refused.size()) + unit;
    // The line above counts all refusals, but only the first kShownRefusals are spelled out; a
    // line of dots stands for the rest.
    for (size_t i = 0; i < imported.refused.size() && i < kShownRefusals; ++i) {
      text += "\r\n" + RefusalText(imported.refused[i], imported.form);
    }
    if (imported.refused.size() > kShownRefusals) text += "\r\n……";
  }
  if (imported.lostCharacters > 0) {
    text += "\r\n\r\n" + Count(imported.lostCharacters) + " 条说明中有无法显示的字符，已换成“?”。";
  }
  return text;
}

std::vector<FileDialogType> CalendarImportTypes() {
  return {{"所有日历（.ini、.ics、.txt、.csv）", "*.ini;*.ics;*.txt;*.csv"},
          {kCalendarFileType, "*.ini"},
          {"iCalendar（.ics）", "*.ics"},
          {"文本或CSV（.txt、.csv）", "*.txt;*.csv"},
          {"所有文件", "*.*"}};
}

std::vector<FileDialogType> CalendarExportTypes() { return {{kCalendarFileType, "*.ini"}, {"iCalendar（.ics）", "*.ics"}}; }

// Takes the input as UTC+8 whatever the computer's time zone is. For 03:00, 10800 - 28800 leaves
// -18000 seconds, so the result is 19:00 on the day before.
LocalTime ChinaTimeToUtc(const LocalTime& local) {
  int64_t seconds = int64_t{DayNumber(DateOf(local))} * 86400 + local.hour * 3600 + local.minute * 60 + local.second;
  seconds -= 8 * 3600;
  // Rounds down below zero as well, where plain division would round towards zero: -1 second gives
  // -86400 / 86400 = day -1, and inDay becomes 86399.
  const int64_t day = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  const int64_t inDay = seconds - day * 86400;
  const CivilDate date = DateOfDayNumber(static_cast<int32_t>(day));
  LocalTime utc;
  utc.year = date.year;
  utc.month = date.month;
  utc.day = date.day;
  utc.hour = static_cast<int>(inDay / 3600);
  utc.minute = static_cast<int>(inDay / 60 % 60);
  utc.second = static_cast<int>(inDay % 60);
  return utc;
}

bool ExportsICalendar(const ChosenSaveFile& chosen) {
  // The name's ending outranks the chosen type: "a.ICS" is iCalendar under either type, and
  // "a.ini" is not even under the iCalendar type. The type decides for other endings.
  return EndsWithNoCase(chosen.path, ".ics") || (chosen.type == kIcsType && !EndsWithNoCase(chosen.path, ".ini"));
}

}  // namespace qom
