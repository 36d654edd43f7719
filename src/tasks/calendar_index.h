// The calendar's entries as the days they make.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/civil_date.h"
#include "tasks/calendar_entry.h"

namespace qom {

// What the calendar says about one day.
struct DayFacts {
  bool dayOff = false;  // for the bells: a 休息日 (that no workday covers) or a 停铃日
  int weekday = 0;  // whose tasks play: a workday's timetable, else the day's own
  // A 停铃日 that is not a 休息日: a day off for the bells only, a working
  // day for the power-off's "仅工作日".
  bool bellsOffOnly = false;

  bool IsWorkingDay() const { return !dayOff || bellsOffOnly; }
  friend bool operator==(const DayFacts&, const DayFacts&) = default;
};

// The entries turned into sorted, disjoint pieces once, so a lookup is a
// binary search. A workday wins over the days off around it; of workdays
// over the same day the shortest entry counts, then the earlier one. A
// 停铃日 silences the bells whatever else the day is (a workday keeps its
// timetable for the tasks that still ring).
class CalendarIndex {
 public:
  CalendarIndex() = default;
  explicit CalendarIndex(const std::vector<CalendarEntry>& entries);

  DayFacts Lookup(int32_t dayNumber) const;
  DayFacts Lookup(const CivilDate& date) const { return Lookup(DayNumber(date)); }
  bool IsDayOff(const CivilDate& date) const { return Lookup(date).dayOff; }
  size_t PieceCount() const { return _pieces.size(); }

 private:
  struct Piece {
    int32_t first = 0, last = 0;
    bool dayOff = false;
    bool noBells = false;
    int8_t workday = kNoWorkday;  // kOwnWeekday, 0-6, or kNoWorkday
  };
  static constexpr int8_t kNoWorkday = -2;
  std::vector<Piece> _pieces;
};

}  // namespace qom
