// A simulated PC and network for the time sync: true time runs only when
// the sync waits (for a reply or between tries), the PC's clock is true
// time plus an error, and each server answers as the test set it up.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/ntp_time.h"
#include "timesync/sntp_packet.h"
#include "timesync/time_sync.h"
#include "timesync/true_clock.h"

namespace qom::fakes {

// 2026-12-21 02:00:00 UTC, 10:00 in Beijing.
inline constexpr int64_t kStartTrueUs = 1797818400LL * 1000000;
inline constexpr int64_t kZoneMs = 8 * 3600 * 1000;

// One object serves as both the local and the UTC clock, so the two readings carry the same error
// and a change to errorUs shows in both.
class SimPc : public Clock, public PcUtcClock {
 public:
  explicit SimPc(int64_t pcErrorUs) : errorUs(pcErrorUs) {}
  LocalTime Now() const override { return LocalTimeOfMs((trueUs + errorUs) / 1000 + kZoneMs); }
  int64_t MonotonicMs() const override { return monotonicUs / 1000; }
  int64_t UtcMicros() const override { return trueUs + errorUs; }
  // A refused call is counted too. Only the error moves: true and monotonic time stay, as when a
  // wall clock is set.
  bool Adjust(int64_t deltaUs) override {
    ++adjustCalls;
    if (!mayAdjust) return false;
    errorUs += deltaUs;
    return true;
  }
  // Moves true and monotonic time together and leaves the error alone, so the PC's wall clock
  // advances by the same amount.
  void Pass(int64_t us) {
    trueUs += us;
    monotonicUs += us;
  }

  int64_t trueUs = kStartTrueUs;
  int64_t monotonicUs = 5000000;
  int64_t errorUs;  // the PC's clock minus true time
  bool mayAdjust = true;
  int adjustCalls = 0;
};

struct SimServer {
  UdpEndpoint endpoint;
  int64_t errorUs = 0;        // its clock minus true time
  int64_t outUs = 10000, backUs = 10000;
  bool answers = true;
  std::string kiss;           // a kiss-of-death code instead of the time
  int requests = 0;
};

class SimNetwork : public SntpNetwork {
 public:
  explicit SimNetwork(SimPc& pc) : _pc(pc) {}

  // The reference stays valid as more servers are added, since std::map does not move its
  // elements; tests use it to change a server between syncs. Every host gets the loopback address,
  // so servers need different ports for Send to tell them apart.
  SimServer& Add(const std::string& host, uint16_t port, int64_t errorUs) {
    SimServer& server = servers[host + ":" + std::to_string(port)];
    server.endpoint = {0x7F000001, port};
    server.errorUs = errorUs;
    return server;
  }

  std::optional<UdpEndpoint> Resolve(const TimeServer& server) override {
    ++resolves;
    const auto found = servers.find(server.host + ":" + std::to_string(server.port));
    if (found == servers.end()) return std::nullopt;
    return found->second.endpoint;
  }

  bool Send(const UdpEndpoint& to, std::span<const uint8_t> bytes) override {
    for (auto& [name, server] : servers) {
      if (!(server.endpoint == to)) continue;
      ++server.requests;
      // A silent server still counts the request and the send succeeds, so the caller notices only
      // by the timeout in Receive.
      if (!server.answers || bytes.size() < 48) return true;
      uint64_t transmit = 0;
      for (int i = 0; i < 8; ++i) transmit = (transmit << 8) | bytes[40 + i];
      std::vector<uint8_t> reply(48, 0);
      // 0x24 is leap 0, version 4, mode 4; 0xE4 is the same with leap 3, which goes with stratum 0
      // and the code in the reference ID.
      reply[0] = server.kiss.empty() ? 0x24 : 0xE4;
      reply[1] = server.kiss.empty() ? 2 : 0;
      for (size_t i = 0; i < server.kiss.size() && i < 4; ++i) reply[12 + i] = static_cast<uint8_t>(server.kiss[i]);
      // The server's own clock when the request reaches it. With the default 10 ms each way and
      // 100 µs in the server, the reply lands 20.1 ms after sending, and the round trip without
      // the server's share is 20 ms.
      const int64_t t2 = _pc.trueUs + server.outUs + server.errorUs;
      auto put = [&reply](size_t at, uint64_t value) {
        for (int i = 0; i < 8; ++i) reply[at + i] = static_cast<uint8_t>(value >> (56 - 8 * i));
      };
      put(24, transmit);
      put(32, NtpFromUnixMicros(t2));
      put(40, NtpFromUnixMicros(t2 + 100));
      _inFlight.push_back({_pc.trueUs + server.outUs + 100 + server.backUs, server.endpoint, reply});
      return true;
    }
    return true;  // to nowhere
  }

  std::optional<UdpEndpoint> Receive(std::vector<uint8_t>& bytes, int timeoutMs) override {
    size_t first = _inFlight.size();
    for (size_t i = 0; i < _inFlight.size(); ++i) {
      // The strict comparison lets the datagram queued first win when two arrive at the same
      // moment.
      if (first == _inFlight.size() || _inFlight[i].arrivalUs < _inFlight[first].arrivalUs) first = i;
    }
    const int64_t deadline = _pc.trueUs + int64_t{timeoutMs} * 1000;
    // Nothing arrives in time: the whole timeout passes, and a later datagram stays queued for a
    // following call.
    if (first == _inFlight.size() || _inFlight[first].arrivalUs > deadline) {
      _pc.Pass(deadline - _pc.trueUs);
      return std::nullopt;
    }
    const InFlight datagram = _inFlight[first];
    _inFlight.erase(_inFlight.begin() + static_cast<std::ptrdiff_t>(first));
    // A reply that landed while the sync was waiting elsewhere is handed over at once; time never
    // runs back to its arrival.
    if (datagram.arrivalUs > _pc.trueUs) _pc.Pass(datagram.arrivalUs - _pc.trueUs);
    bytes = datagram.bytes;
    return datagram.from;
  }

  // Replies still travelling are lost (between syncs).
  void DropInFlight() { _inFlight.clear(); }

  std::map<std::string, SimServer> servers;
  int resolves = 0;

 private:
  struct InFlight {
    int64_t arrivalUs;
    UdpEndpoint from;
    std::vector<uint8_t> bytes;
  };
  // Held by reference, so the SimPc must outlive the network.
  SimPc& _pc;
  std::vector<InFlight> _inFlight;
};

}  // namespace qom::fakes
