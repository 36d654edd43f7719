/*
 * Sweeps over the days where entries begin and end, keeping counts of open days off and bell-free
 * entries and a set of open workdays, and stores a piece for each stretch where something is open.
 * The constructor settles which of several overlapping workdays counts. The pieces keep the
 * day-off, no-bells and workday marks side by side, and Lookup decides between them.
 */
#include "tasks/calendar_index.h"

#include <algorithm>
#include <set>
#include <utility>

namespace qom {

CalendarIndex::CalendarIndex(const std::vector<CalendarEntry>& entries) {
  // A sweep over the starts and ends of the entries, in day order.
  struct Event {
    int32_t day;
    bool start;
    size_t entry;
  };
  std::vector<Event> events;
  events.reserve(entries.size() * 2);
  for (size_t e = 0; e < entries.size(); ++e) {
    if (!IsValidDate(entries[e].first) || !IsValidDate(entries[e].last)) continue;
    const int32_t first = DayNumber(entries[e].first), last = DayNumber(entries[e].last);
    if (first > last) continue;  // reversed: no day
    if (entries[e].kind == DayKind::Workday && entries[e].weekday == kNoWeekdayNamed) continue;  // ignored
    events.push_back({first, true, e});
    // An end takes effect the day after: an entry for days 10 to 12 opens at 10 and closes at 13.
    events.push_back({last + 1, false, e});
  }
  // Order within a day is free, since all its events are applied before a piece is made.
  std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.day < b.day; });

  int dayOffs = 0;
  int noBells = 0;
  std::set<std::pair<int32_t, size_t>> workdays;  // (length, entry): the first counts
  for (size_t i = 0; i < events.size();) {
    const int32_t day = events[i].day;
    for (; i < events.size() && events[i].day == day; ++i) {
      const CalendarEntry& entry = entries[events[i].entry];
      if (entry.kind == DayKind::DayOff) {
        dayOffs += events[i].start ? 1 : -1;
      } else if (entry.kind == DayKind::NoBells) {
        noBells += events[i].start ? 1 : -1;
      } else {
        const std::pair<int32_t, size_t> key{DayNumber(entry.last) - DayNumber(entry.first), events[i].entry};
        if (events[i].start) workdays.insert(key);
        else workdays.erase(key);
      }
    }
    // After the last event nothing is open and there is no next day to read.
    if (i == events.size() || (dayOffs == 0 && noBells == 0 && workdays.empty())) continue;
    Piece piece;
    piece.first = day;
    piece.last = events[i].day - 1;
    piece.dayOff = dayOffs > 0;
    piece.noBells = noBells > 0;
    if (!workdays.empty()) {
      const int weekday = entries[workdays.begin()->second].weekday;
      piece.workday = static_cast<int8_t>(weekday >= 0 && weekday <= 6 ? weekday : kOwnWeekday);
    }
    // Touching pieces with equal marks merge: days off 1-3 and 4-5 become 1-5.
    if (!_pieces.empty() && _pieces.back().last + 1 == piece.first && _pieces.back().dayOff == piece.dayOff &&
        _pieces.back().noBells == piece.noBells && _pieces.back().workday == piece.workday) {
      _pieces.back().last = piece.last;
    } else {
      _pieces.push_back(piece);
    }
  }
}

DayFacts CalendarIndex::Lookup(int32_t dayNumber) const {
  DayFacts facts;
  facts.weekday = WeekdayOf(dayNumber);
  // Only the piece before the first one starting after the day can hold it.
  auto it = std::upper_bound(_pieces.begin(), _pieces.end(), dayNumber,
                             [](int32_t day, const Piece& p) { return day < p.first; });
  if (it == _pieces.begin()) return facts;
  --it;
  if (it->last < dayNumber) return facts;
  if (it->workday != kNoWorkday) {
    if (it->workday != kOwnWeekday) facts.weekday = it->workday;
  } else {
    facts.dayOff = it->dayOff;
  }
  // A rest day skips this, so bellsOffOnly stays false there.
  if (it->noBells && !facts.dayOff) {
    facts.dayOff = true;
    facts.bellsOffOnly = true;
  }
  return facts;
}

}  // namespace qom
