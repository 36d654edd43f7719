// The days file (qomin4.ini) keeps each task's days and its zones. It is one
// file in one encoding, so a file saved as UTF-8 without a mark is told by
// all its sections, whichever part of it is read or written.
#pragma once

#include <string_view>

#include "tasks/day_texts.h"
#include "tasks/zone_texts.h"

namespace qom {

inline constexpr std::string_view kTaskDaysFileSections[] = {kPlayDaysSection, kSkipDaysOffSection, kSeasonSection,
                                                             kChosenDatesSection, kTaskZonesSection};

}  // namespace qom
