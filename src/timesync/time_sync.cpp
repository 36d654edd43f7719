/*
 * Decides when a sync is due, asks the servers and puts the chosen offset into force. RunIfDue
 * works out the wait and calls RunSync, which picks the servers under the lock, lets Ask do the
 * network work without it, then takes it again to record failures and hand the chosen answer to
 * Apply. Apply feeds the drift, the true clock, the log and the kept state. The mutex is not
 * recursive, so the private helpers that rely on it expect the caller to hold it.
 */
#include "timesync/time_sync.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "common/civil_date.h"
#include "common/timestamp.h"
#include "common/ntp_time.h"

namespace qom {

TimeSync::TimeSync(TimeSyncParts parts, const TimeSyncState& state)
    : _parts(std::move(parts)), _drift(state.points, state.ratePpm), _lastServer(state.server) {
  // The last kept point is in force before the first sync, so the true clock is corrected even if
  // no server answers.
  if (!_drift.Points().empty()) _parts.trueClock.SetCorrection(ClockCorrection{_drift.Points().back(), _drift.RatePpm()});
  _timing.RequestNow(_parts.pc.MonotonicMs());
}

void TimeSync::SetServers(std::vector<TimeServer> servers) {
  std::lock_guard lock(_mutex);
  _servers = std::move(servers);
}

void TimeSync::SetAdjustPcClock(bool adjust) {
  std::lock_guard lock(_mutex);
  _adjustPcClock = adjust;
}

void TimeSync::SetActive(bool active) {
  std::lock_guard lock(_mutex);
  if (!active) {
    // Only the true clock loses its correction; the points stay in _drift, from which the lines
    // below restore it.
    _parts.trueClock.SetCorrection(std::nullopt);
    return;
  }
  if (!_drift.Points().empty()) _parts.trueClock.SetCorrection(ClockCorrection{_drift.Points().back(), _drift.RatePpm()});
  _timing.RequestNow(_parts.pc.MonotonicMs());
}

void TimeSync::RequestSync() {
  std::lock_guard lock(_mutex);
  _timing.RequestNow(_parts.pc.MonotonicMs());
}

void TimeSync::OnSystemTimeChanged() {
  std::lock_guard lock(_mutex);
  // With no points left, the next Apply has no prediction to compare with and starts the fit anew.
  _drift.ForgetPoints();
  _timing.RequestNow(_parts.pc.MonotonicMs());
}

int64_t TimeSync::RunIfDue() {
  {
    // The lock ends with this block because RunSync takes it itself.
    std::lock_guard lock(_mutex);
    const int64_t wait = WaitMsLocked();
    if (wait > 0) return wait;
  }
  RunSync();
  std::lock_guard lock(_mutex);
  return std::max<int64_t>(0, WaitMsLocked());
}

// Due, but every server was asked within the minute: when the first may be.
int64_t TimeSync::WaitMsLocked() {
  std::vector<std::string> names;
  for (const TimeServer& server : _servers) names.push_back(TimeServerName(server));
  const int64_t now = _parts.pc.MonotonicMs();
  // The later of the two counts: with the only server asked at 100000 ms and a sync requested at
  // 110000, it is due at 160000, a wait of 50000 ms. An empty server list gives INT64_MAX, as when
  // all are stopped.
  const int64_t due = std::max(_timing.DueMs(), _timing.EarliestAskMs(names, DateOf(_parts.pc.Now())));
  if (due == std::numeric_limits<int64_t>::max()) {
    _timing.SyncRan(now);  // every one stopped for today: looked at again in an hour
    return kSyncIntervalMs;
  }
  return due - now;
}

void TimeSync::RunSync() {
  std::vector<TimeServer> servers;
  {
    std::lock_guard lock(_mutex);
    const int64_t now = _parts.pc.MonotonicMs();
    const CivilDate today = DateOf(_parts.pc.Now());
    for (const TimeServer& server : _servers) {
      const std::string name = TimeServerName(server);
      if (!_timing.MayAsk(name, now, today)) continue;
      // Noted before anything is sent, so a server that cannot be resolved or reached also waits
      // out its minute.
      _timing.Asked(name, now);
      servers.push_back(server);
    }
    // Set before the asking, not after it: a RequestSync that comes during the network work then
    // moves the due time forward and is not overwritten.
    _timing.SyncRan(now);
  }
  if (servers.empty()) return;
  // Runs without the lock, as it can take several seconds and Status and the setters must not wait
  // for it.
  const Outcome outcome = Ask(servers);

  std::lock_guard lock(_mutex);
  const std::vector<std::string> begun = _streaks.Record(outcome.failed, outcome.answered);
  if (!begun.empty()) AppendLine(NoAnswerLogLine(begun));
  // Without an answer the offset in force stays, moving on at its rate.
  const std::optional<ServerSample> chosen = ChooseOffset(outcome.answers);
  if (chosen) Apply(*chosen);
}

// Every server is asked in each round; a round waits up to a second for the
// replies and the next starts two seconds after it.
TimeSync::Outcome TimeSync::Ask(const std::vector<TimeServer>& servers) {
  struct Asked {
    std::string name;
    std::optional<UdpEndpoint> endpoint;
    std::optional<SntpSample> best;
    bool stopped = false;
  };
  std::vector<Asked> asked;
  // Names are resolved once per sync. A server without an address stays in the list, is skipped in
  // each round and ends up among the failed.
  for (const TimeServer& server : servers) asked.push_back({TimeServerName(server), _parts.network.Resolve(server), {}, false});

  std::vector<uint8_t> bytes;
  for (int round = 0; round < kTriesPerServer; ++round) {
    const int64_t roundStart = _parts.pc.MonotonicMs();
    std::vector<std::optional<SntpRequestSent>> sent(asked.size());
    size_t waiting = 0;
    for (size_t i = 0; i < asked.size(); ++i) {
      if (!asked[i].endpoint || asked[i].stopped) continue;
      SntpRequestSent request;
      request.to = *asked[i].endpoint;
      request.sentUs = _parts.utc.UtcMicros();
      request.transmitNtp = NtpFromUnixMicros(request.sentUs);
      if (!_parts.network.Send(request.to, BuildSntpRequest(request.transmitNtp))) continue;
      sent[i] = request;
      ++waiting;
    }
    if (waiting == 0) break;
    while (waiting > 0) {
      // Measured from the start of the round, so stray datagrams cannot stretch the wait beyond
      // kReplyWaitMs.
      const int64_t left = kReplyWaitMs - (_parts.pc.MonotonicMs() - roundStart);
      if (left <= 0) break;
      const std::optional<UdpEndpoint> from = _parts.network.Receive(bytes, static_cast<int>(left));
      if (!from) break;
      const int64_t receivedUs = _parts.utc.UtcMicros();
      for (size_t i = 0; i < asked.size(); ++i) {
        // Matched by address and port. A zero endpoint from Receive fits no request, since listed
        // ports start at 1, and the loop just waits on.
        if (!sent[i] || !(sent[i]->to == *from)) continue;
        const SntpJudgement judgement = JudgeSntpReply(*sent[i], {*from, bytes, receivedUs});
        if (judgement.verdict == SntpVerdict::WrongOriginate) continue;  // a late reply to an earlier round
        if (judgement.verdict == SntpVerdict::Good) KeepBest(asked[i].best, judgement.sample);
        if (judgement.verdict == SntpVerdict::KissOfDeath) {
          asked[i].stopped = true;
          std::lock_guard lock(_mutex);
          _timing.StopForToday(asked[i].name, DateOf(_parts.pc.Now()));
        }
        // Any other verdict, good or bad, settles this request: a second datagram from there is
        // ignored until the next round.
        sent[i].reset();
        --waiting;
        break;
      }
    }
    if (round + 1 < kTriesPerServer) {
      // A round that took 300 ms leaves a rest of 1700 ms.
      const int64_t rest = kTryIntervalMs - (_parts.pc.MonotonicMs() - roundStart);
      // Closing ends the rounds, but the samples gathered so far still go into the outcome.
      if (rest > 0 && !_parts.pause(static_cast<int>(rest))) break;
    }
  }

  Outcome outcome;
  for (const Asked& server : asked) {
    if (server.best) {
      outcome.answers.push_back({server.name, *server.best});
      outcome.answered.push_back(server.name);
    } else if (!server.stopped) {
      outcome.failed.push_back(server.name);
    }
  }
  return outcome;
}

// Called with the lock held. A refused offset returns early and leaves the correction, the points
// and the kept state as they were.
void TimeSync::Apply(const ServerSample& chosen) {
  const int64_t offsetUs = chosen.sample.offsetUs;
  if (std::llabs(offsetUs) > kMaxAppliedOffsetUs) {
    // The same refusal is not logged every hour: after 2000 s, an offset of 2000.3 s is no news,
    // one of 2001 s is.
    const bool news = !_refusedUs || std::llabs(*_refusedUs - offsetUs) > kLoggedMoveUs;
    _refusedUs = offsetUs;
    if (news) {
      AppendLine(TooFarLogLine(offsetUs));
      AppendLine(TooFarAdviceLogLine());
    }
    return;
  }
  _refusedUs.reset();
  _lastServer = chosen.server;
  const OffsetPoint point{LocalMs(_parts.pc.Now()), offsetUs};
  // Further from the prediction than the largest rate allows: the PC's
  // clock was set while the program was not running (Windows' own weekly
  // sync); the syncs before no longer line up with this one.
  if (!_drift.Points().empty()) {
    const OffsetPoint& last = _drift.Points().back();
    // One ppm is 1 us per second, hence the division of the ms by 1000. At a rate of 100 ppm, an
    // hour (3600000 ms) would allow 360000 us on top of kClockStepUs.
    const int64_t allowedUs =
        kClockStepUs + static_cast<int64_t>(kMaxRatePpm * static_cast<double>(std::llabs(point.pcMs - last.pcMs)) / 1000.0);
    if (std::llabs(offsetUs - PredictOffsetUs(last, _drift.RatePpm(), point.pcMs)) > allowedUs) _drift.ForgetPoints();
  }
  // Added before RatePpm is read, so the correction below uses the rate with this point in it.
  _drift.Add(point);
  _parts.trueClock.SetCorrection(ClockCorrection{point, _drift.RatePpm()});
  // Stamped with the time just measured.
  if (!_loggedOffsetUs || std::llabs(*_loggedOffsetUs - offsetUs) > kLoggedMoveUs) {
    _loggedOffsetUs = offsetUs;
    AppendLine(SyncLogLine(offsetUs, chosen.server));
  }
  if (_adjustPcClock && std::llabs(offsetUs) > kSetPcClockOverUs) {
    if (_parts.utc.Adjust(offsetUs)) {
      AppendLine(PcClockSetLogLine(offsetUs));
      // The PC clock now stands where true time was: what was measured
      // before no longer lines up. Measured anew once the servers may be asked.
      _drift.ForgetPoints();
      // The offset just moved into the PC clock must leave the true clock, or it would be counted
      // twice.
      _parts.trueClock.SetCorrection(ClockCorrection{{LocalMs(_parts.pc.Now()), 0}, _drift.RatePpm()});
      _loggedOffsetUs = 0;
      // The servers were asked moments ago, so WaitMsLocked holds this sync back until their
      // minute is over.
      _timing.RequestNow(_parts.pc.MonotonicMs());
      // keep runs under the lock: it must not call back into a method that takes it.
      _parts.keep(StateLocked());
      return;
    }
    AppendLine(PcClockNotSetLogLine());
  }
  _parts.keep(StateLocked());
}

TimeSyncState TimeSync::StateLocked() const { return {_drift.Points(), _drift.RatePpm(), _lastServer}; }

void TimeSync::AppendLine(const std::string& text) { AppendStampedLine(_parts.log, _parts.trueClock, text); }

ClockStatus TimeSync::Status() const {
  std::lock_guard lock(_mutex);
  ClockStatus status;
  status.refusedOffsetUs = _refusedUs;
  const std::optional<ClockCorrection> correction = _parts.trueClock.Correction();
  if (!correction) return status;
  const int64_t pcMs = LocalMs(_parts.pc.Now());
  status.synced = true;
  status.offsetUs = PredictOffsetUs(correction->last, correction->ratePpm, pcMs);
  status.server = _lastServer;
  // The point holds the PC's time; adding its offset gives the true time of the sync. The us are
  // divided by 1000 to match the ms.
  status.syncedAt = LocalTimeOfMs(correction->last.pcMs + correction->last.offsetUs / 1000);
  status.sinceSyncMs = pcMs - correction->last.pcMs;
  status.ratePpm = correction->ratePpm;
  return status;
}

}  // namespace qom
