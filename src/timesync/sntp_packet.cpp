/*
 * Builds the 48-byte request and turns a reply into a verdict and, for a good one, a clock sample.
 * The two are tied by the transmit stamp: the request carries it at byte 40, its answer returns it
 * at byte 24, and JudgeSntpReply compares all 64 bits. Numbers in the packet are big-endian and
 * are put together byte by byte, so the host's order does not matter.
 */
#include "timesync/sntp_packet.h"

#include "common/ntp_time.h"

namespace qom {
namespace {

constexpr uint8_t kModeClient = 3;
constexpr uint8_t kModeServer = 4;
constexpr uint8_t kVersion = 4;

uint32_t Read32(std::span<const uint8_t> bytes, size_t at) {
  return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
         uint32_t{bytes[at + 3]};
}

uint64_t Read64(std::span<const uint8_t> bytes, size_t at) {
  return (uint64_t{Read32(bytes, at)} << 32) | Read32(bytes, at + 4);
}

bool StopsAsking(const std::string& code) { return code == "RATE" || code == "DENY" || code == "RSTR"; }

}  // namespace

std::array<uint8_t, kSntpPacketSize> BuildSntpRequest(uint64_t transmitNtp) {
  std::array<uint8_t, kSntpPacketSize> packet{};
  // (4 << 3) | 3 = 35.
  packet[0] = static_cast<uint8_t>((kVersion << 3) | kModeClient);  // leap indicator 0
  for (int i = 0; i < 8; ++i) packet[40 + i] = static_cast<uint8_t>(transmitNtp >> (56 - 8 * i));
  return packet;
}

SntpSample SampleOf(int64_t t1, int64_t t2, int64_t t3, int64_t t4) {
  SntpSample sample;
  // With t1 = 1000, t2 = 1600, t3 = 1610 and t4 = 1050 the offset is (600 + 560) / 2 = 580 and the
  // round trip 50 - 10 = 40.
  sample.offsetUs = ((t2 - t1) + (t3 - t4)) / 2;
  sample.roundTripUs = (t4 - t1) - (t3 - t2);
  return sample;
}

SntpJudgement JudgeSntpReply(const SntpRequestSent& request, const SntpDatagram& reply) {
  SntpJudgement judgement;
  const std::span<const uint8_t> bytes = reply.bytes;
  // The reads below go up to byte 47 without a check of their own; this line keeps them in range.
  if (bytes.size() < kSntpPacketSize) return judgement;
  auto verdict = [&judgement](SntpVerdict v) {
    judgement.verdict = v;
    return judgement;
  };
  if (!(reply.from == request.to)) return verdict(SntpVerdict::WrongSource);
  // A first byte of 0x24 splits into leap 0, version 4 and mode 4.
  const uint8_t leap = bytes[0] >> 6;
  const uint8_t version = (bytes[0] >> 3) & 7;
  const uint8_t mode = bytes[0] & 7;
  const uint8_t stratum = bytes[1];
  if (mode != kModeServer) return verdict(SntpVerdict::NotServerMode);
  if (version != 3 && version != 4) return verdict(SntpVerdict::WrongVersion);
  if (Read64(bytes, 24) != request.transmitNtp) return verdict(SntpVerdict::WrongOriginate);
  // Kiss-of-death packets carry leap indicator 3 too: the stratum comes first.
  if (stratum == 0) {
    judgement.kissCode.assign(reinterpret_cast<const char*>(bytes.data()) + 12, 4);
    return verdict(StopsAsking(judgement.kissCode) ? SntpVerdict::KissOfDeath : SntpVerdict::Unsynchronised);
  }
  if (leap == 3) return verdict(SntpVerdict::LeapAlarm);
  if (stratum > 15) return verdict(SntpVerdict::BadStratum);
  const uint64_t transmit = Read64(bytes, 40);
  if (transmit == 0) return verdict(SntpVerdict::ZeroTransmit);

  const int64_t t2 = UnixMicrosFromNtp(Read64(bytes, 32), request.sentUs);
  const int64_t t3 = UnixMicrosFromNtp(transmit, request.sentUs);
  // Filled before the last check, so a RoundTripTooLong judgement holds a sample too; only the
  // verdict tells whether it counts.
  judgement.sample = SampleOf(request.sentUs, t2, t3, reply.receivedUs);
  // An arrival before the request left: the PC's clock was set in between.
  if (judgement.sample.roundTripUs >= kMaxRoundTripUs || reply.receivedUs < request.sentUs) {
    return verdict(SntpVerdict::RoundTripTooLong);
  }
  return verdict(SntpVerdict::Good);
}

}  // namespace qom
