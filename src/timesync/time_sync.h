// One sync with the time servers and what follows from it: the offset the
// true clock adds, the rate, the log lines, the kept state and, when asked
// for, the Windows clock set. It runs on a thread of its own, through ports
// the Windows layer implements over Winsock and the system clock.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/log_sink.h"
#include "timesync/clock_drift.h"
#include "timesync/clock_texts.h"
#include "timesync/offset_choice.h"
#include "timesync/server_list.h"
#include "timesync/sntp_packet.h"
#include "timesync/sync_timing.h"
#include "timesync/timesync_state.h"
#include "timesync/true_clock.h"

namespace qom {

// An offset larger than this is not applied by itself: the PC's date is
// likely wrong (a dead battery), and the user sets it.
inline constexpr int64_t kMaxAppliedOffsetUs = 1000LL * 1000000;
// The Windows clock is set only when it is further off than this.
inline constexpr int64_t kSetPcClockOverUs = 500000;
// A new offset is logged when it moved by more than this since the last logged one.
inline constexpr int64_t kLoggedMoveUs = 500000;
// An offset this much further from the prediction than the rate's bound
// allows means the PC's clock was set: the syncs before are not fitted.
inline constexpr int64_t kClockStepUs = 1000000;
inline constexpr int kTriesPerServer = 4;
inline constexpr int kTryIntervalMs = 2000;
inline constexpr int kReplyWaitMs = 1000;

// UDP over IPv4: the name's address, one datagram out, one in.
class SntpNetwork {
 public:
  virtual ~SntpNetwork() = default;
  virtual std::optional<UdpEndpoint> Resolve(const TimeServer& server) = 0;
  virtual bool Send(const UdpEndpoint& to, std::span<const uint8_t> bytes) = 0;
  // Waits up to timeoutMs for a datagram; none when none came.
  virtual std::optional<UdpEndpoint> Receive(std::vector<uint8_t>& bytes, int timeoutMs) = 0;
};

// The PC's clock in UTC, as the packets carry it, and its setting.
class PcUtcClock {
 public:
  virtual ~PcUtcClock() = default;
  virtual int64_t UtcMicros() const = 0;
  // Moves the system clock on by deltaUs; false when it may not (not elevated).
  virtual bool Adjust(int64_t deltaUs) = 0;
};

struct TimeSyncParts {
  SntpNetwork& network;
  PcUtcClock& utc;
  const Clock& pc;        // the PC's local clock and the monotonic counter
  TrueClock& trueClock;   // gets the offset
  LogSink& log;           // stamped with the true clock
  // Waits between the tries; false: the program is closing, the sync ends.
  std::function<bool(int ms)> pause;
  // The state to keep, after every change of it (the caller saves it on its own thread).
  std::function<void(const TimeSyncState&)> keep;
};

class TimeSync {
 public:
  // state: what the last run kept; its offset holds until a sync.
  TimeSync(TimeSyncParts parts, const TimeSyncState& state);

  // Any thread. The settings as the user left them.
  void SetServers(std::vector<TimeServer> servers);
  void SetAdjustPcClock(bool adjust);
  // The box cleared: the true clock is the PC's own until it is ticked
  // again, when the offset kept comes back (and a sync is asked for).
  void SetActive(bool active);
  // Any thread: a sync is wanted now (start, resume); the system time was
  // changed (the offsets before no longer line up).
  void RequestSync();
  void OnSystemTimeChanged();

  // The sync thread: runs a sync if one is due; returns the ms to wait until
  // the next one is (or a request comes).
  int64_t RunIfDue();
  // Runs one sync now with the servers that may be asked.
  void RunSync();

  // Any thread: what the Home tab's line shows.
  ClockStatus Status() const;

 private:
  struct Outcome {
    std::vector<ServerSample> answers;
    std::vector<std::string> failed;
    std::vector<std::string> answered;
  };
  Outcome Ask(const std::vector<TimeServer>& servers);
  void Apply(const ServerSample& chosen);
  int64_t WaitMsLocked();
  TimeSyncState StateLocked() const;
  void AppendLine(const std::string& text);

  TimeSyncParts _parts;
  mutable std::mutex _mutex;  // guards everything below
  std::vector<TimeServer> _servers;
  bool _adjustPcClock = false;
  SyncTiming _timing;
  FailureStreaks _streaks;
  ClockDrift _drift;
  std::string _lastServer;
  std::optional<int64_t> _refusedUs;
  std::optional<int64_t> _loggedOffsetUs;  // this run's last logged offset
};

}  // namespace qom
