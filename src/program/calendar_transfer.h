// The calendar tab's import and export beside the page: the dialogs' types,
// the form an export takes, and what "导入日历" tells the user about a file
// it read: how many entries came in, and for what it left out, how many and
// why (the first few by line).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/clock.h"
#include "program/command_ports.h"
#include "tasks/calendar_import.h"

namespace qom {

// The refusals named one by one; the rest only counted.
constexpr size_t kShownRefusals = 5;

// "第3行：日期无效（2027-13-01）"
std::string RefusalText(const ImportRefusal& refusal, ImportForm form);

// "已导入 12 条日期。" and, where there were some, the lines the calendar
// file cannot read, the events or lines left out with the first reasons,
// and the descriptions whose characters GBK lacks.
std::string ImportResultText(const ImportedCalendar& imported, size_t brought);

// The Open dialog's types: every form "导入日历" reads, then each alone.
std::vector<FileDialogType> CalendarImportTypes();
// The Save dialog's types: the calendar file, and iCalendar (.ics) for
// phones and mail programs.
std::vector<FileDialogType> CalendarExportTypes();
// The name's extension says the form; a name of neither takes the type chosen.
bool ExportsICalendar(const ChosenSaveFile& chosen);

// DTSTAMP is UTC; the clock is the local time of the calendar the program
// keeps, China's (UTC+8). The stamp only dates this copy of the file.
LocalTime ChinaTimeToUtc(const LocalTime& local);

}  // namespace qom
