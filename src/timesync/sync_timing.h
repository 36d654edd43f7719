// When the program asks the time servers: at the start, then every hour,
// after a resume and after a change of the system time; never one server
// more often than once a minute, and a server that sent a kiss-of-death
// not again that day.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/civil_date.h"

namespace qom {

inline constexpr int64_t kSyncIntervalMs = 3600 * 1000;
inline constexpr int64_t kServerIntervalMs = 60 * 1000;

// Times are the monotonic counter's ms; days the local calendar's.
class SyncTiming {
 public:
  // A sync as soon as the servers may be asked (start, resume, time change).
  void RequestNow(int64_t nowMs) { _dueMs = nowMs; }
  void RequestAt(int64_t atMs) {
    if (atMs < _dueMs) _dueMs = atMs;
  }
  // A sync ran: the next one in an hour unless an earlier one is asked for.
  void SyncRan(int64_t nowMs) { _dueMs = nowMs + kSyncIntervalMs; }
  int64_t DueMs() const { return _dueMs; }

  bool MayAsk(const std::string& server, int64_t nowMs, const CivilDate& today) const;
  void Asked(const std::string& server, int64_t nowMs) { _lastAsked[server] = nowMs; }
  void StopForToday(const std::string& server, const CivilDate& today) { _stoppedOn[server] = today; }
  bool StoppedToday(const std::string& server, const CivilDate& today) const;
  // The first time one of servers not stopped today may be asked; none
  // (INT64_MAX) when every one is stopped.
  int64_t EarliestAskMs(const std::vector<std::string>& servers, const CivilDate& today) const;

 private:
  int64_t _dueMs = 0;
  std::map<std::string, int64_t> _lastAsked;
  std::map<std::string, CivilDate> _stoppedOn;
};

// One log line per failure streak: a server is named when it fails after
// having answered (or at its first failure), not again until it answered.
class FailureStreaks {
 public:
  // The servers whose streak of failures begins with this sync.
  std::vector<std::string> Record(const std::vector<std::string>& failed, const std::vector<std::string>& answered);

 private:
  std::map<std::string, bool> _failing;
};

}  // namespace qom
