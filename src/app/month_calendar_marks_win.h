// The month calendar's second mark: a line under the number of each day
// without bells (停铃日), which the control's bold cannot tell apart from a
// day off. Drawn over the control after it painted itself.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace qom {

// For count months from year-month on: bit d - 1 set for each day to mark.
using MonthMarks = std::function<std::vector<uint32_t>(int year, int month, int count)>;

// Until the control is destroyed; marks lives as long as the control.
void MarkMonthCalendarDays(HWND calendar, const MonthMarks* marks);

}  // namespace qom
