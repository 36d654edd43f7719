// The month calendar's request for the days it shows in bold.
#pragma once

#include <windows.h>
#include <commctrl.h>

namespace qom {

// MCN_GETDAYSTATE as Windows (and Wine) send it: MCN_FIRST - 1, the value
// of the Windows SDK. MinGW-w64's commctrl.h defines it as MCN_FIRST + 3,
// a code no month calendar sends, so a handler comparing with it never
// answers the requests the control makes when it is paged.
inline constexpr UINT kMonthCalendarGetDayState = MCN_FIRST - 1;

}  // namespace qom
