/*
 * Remembers for each server name when it was last asked and on which day it was stopped, and which
 * servers are in a streak of failures. It only answers questions: the caller has to report each
 * request through Asked.
 */
#include "timesync/sync_timing.h"

#include <algorithm>
#include <limits>

namespace qom {

bool SyncTiming::StoppedToday(const std::string& server, const CivilDate& today) const {
  const auto stopped = _stoppedOn.find(server);
  // A stop ends by itself: on another date the comparison fails, and the old entry needs no
  // removal.
  return stopped != _stoppedOn.end() && stopped->second == today;
}

bool SyncTiming::MayAsk(const std::string& server, int64_t nowMs, const CivilDate& today) const {
  if (StoppedToday(server, today)) return false;
  const auto asked = _lastAsked.find(server);
  return asked == _lastAsked.end() || nowMs - asked->second >= kServerIntervalMs;
}

int64_t SyncTiming::EarliestAskMs(const std::vector<std::string>& servers, const CivilDate& today) const {
  int64_t earliest = std::numeric_limits<int64_t>::max();
  for (const std::string& server : servers) {
    if (StoppedToday(server, today)) continue;
    const auto asked = _lastAsked.find(server);
    // A server never asked gives INT64_MIN, so it does not hold back the caller's due time.
    earliest = std::min(earliest, asked == _lastAsked.end() ? std::numeric_limits<int64_t>::min()
                                                            : asked->second + kServerIntervalMs);
  }
  return earliest;
}

std::vector<std::string> FailureStreaks::Record(const std::vector<std::string>& failed,
                                                const std::vector<std::string>& answered) {
  std::vector<std::string> begun;
  for (const std::string& server : failed) {
    // A name not seen before is inserted as false, so its first failure begins a streak.
    bool& failing = _failing[server];
    if (!failing) begun.push_back(server);
    failing = true;
  }
  for (const std::string& server : answered) _failing[server] = false;
  return begun;
}

}  // namespace qom
