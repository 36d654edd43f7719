// The simple network time protocol's one exchange: the client's request and
// the rules by which a reply counts. A reply counts only when it is a
// server-mode reply of version 3 or 4 from the address and port asked, to
// this very request, from a synchronised server (leap indicator not 3,
// stratum 1-15) with a transmit time, and came back within a second.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace qom {

inline constexpr size_t kSntpPacketSize = 48;
inline constexpr int64_t kMaxRoundTripUs = 1000000;

// An IPv4 address (host byte order) and a UDP port.
struct UdpEndpoint {
  uint32_t address = 0;
  uint16_t port = 0;
  friend bool operator==(const UdpEndpoint&, const UdpEndpoint&) = default;
};

// A client request of version 4 whose transmit time is transmitNtp; the
// reply's originate time must give it back.
std::array<uint8_t, kSntpPacketSize> BuildSntpRequest(uint64_t transmitNtp);

// One request as it went out: where to, the transmit stamp it carried and
// the PC's UTC time when it left (T1).
struct SntpRequestSent {
  UdpEndpoint to;
  uint64_t transmitNtp = 0;
  int64_t sentUs = 0;
};

// One datagram as it came in, and the PC's UTC time at its arrival (T4).
struct SntpDatagram {
  UdpEndpoint from;
  std::span<const uint8_t> bytes;
  int64_t receivedUs = 0;
};

// The server's clock against the PC's, and the network's share of the time
// between T1 and T4. offset = ((T2 - T1) + (T3 - T4)) / 2: true time = PC + offset.
struct SntpSample {
  int64_t offsetUs = 0;
  int64_t roundTripUs = 0;
};
SntpSample SampleOf(int64_t t1, int64_t t2, int64_t t3, int64_t t4);

enum class SntpVerdict {
  Good,
  ShortPacket,
  WrongSource,      // another address or port than the one asked
  NotServerMode,    // a request echoed back, a broadcast, ...
  WrongVersion,     // neither 3 nor 4
  WrongOriginate,   // not the answer to this request
  KissOfDeath,      // stratum 0 with RATE, DENY or RSTR: ask this server no more today
  Unsynchronised,   // stratum 0 with another code
  LeapAlarm,        // leap indicator 3: the server's clock is not set
  BadStratum,       // 16 or more
  ZeroTransmit,
  RoundTripTooLong,
};

struct SntpJudgement {
  SntpVerdict verdict = SntpVerdict::ShortPacket;
  std::string kissCode;  // stratum 0: the four characters of the reference id
  SntpSample sample;     // Good only
};

SntpJudgement JudgeSntpReply(const SntpRequestSent& request, const SntpDatagram& reply);

}  // namespace qom
