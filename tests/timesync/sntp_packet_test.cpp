// The SNTP exchange: the request's bytes, the time stamps across eras, the
// offset and round trip of an answer, and every rule by which a reply does
// not count.
#include "timesync/sntp_packet.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/ntp_time.h"

namespace qom {
namespace {

// Tests the exchange from the bottom up: the conversion between Unix microseconds and NTP stamps,
// the request's bytes, the arithmetic on the four times, then the judging of whole replies. For
// that last step Reply builds raw packets that are good by default, and each bad case spoils one
// aspect, so the verdict points at a single rule. Expected values are exact except where a sample
// has passed through NTP fractions.
constexpr int64_t kMs = 1000;
constexpr int64_t kSecondUs = 1000000;
// 2026-12-21 12:00:00 UTC.
constexpr int64_t kNoonUs = 1797854400LL * kSecondUs;

TEST(NtpTime, StampsGoBackToTheSameMicrosecondInEveryEra) {
  for (int64_t us : std::initializer_list<int64_t>{kNoonUs, kNoonUs + 123456, 0, 1, -kSecondUs / 2,
                     // after the first era wraps, 2036-02-07 06:28:16 UTC, and a year later
                     2085978496LL * kSecondUs + 999999, 2117514496LL * kSecondUs}) {
    // A stamp holds only 32 bits of seconds, so the second argument supplies a time near the real
    // one to pick the era. It is an hour off here to show that it need not be exact.
    EXPECT_EQ(UnixMicrosFromNtp(NtpFromUnixMicros(us), us + 3600 * kSecondUs), us) << us;
  }
  // 1900-01-01 is second 0 of era 0; 2036-02-07 06:28:16 is second 0 of era 1.
  EXPECT_EQ(NtpFromUnixMicros(-2208988800LL * kSecondUs), 0u);
  // 2085978496 + 2208988800 = 4294967296, which is 2 to the 32nd, so the seconds field wraps to 0.
  EXPECT_EQ(NtpFromUnixMicros(2085978496LL * kSecondUs), 0u);
  // The low 32 bits count fractions of a second; half a second is half their range, 0x80000000.
  EXPECT_EQ(NtpFromUnixMicros(kNoonUs + kSecondUs / 2) & 0xFFFFFFFFu, 0x80000000u);
}

TEST(SntpRequest, IsAVersionFourClientRequestCarryingItsTransmitTime) {
  const std::array<uint8_t, 48> packet = BuildSntpRequest(0x0102030405060708ULL);
  EXPECT_EQ(packet[0], 0x23);  // leap 0, version 4, mode 3
  // Apart from the first byte and the transmit stamp the request is all zeros.
  for (size_t i = 1; i < 40; ++i) EXPECT_EQ(packet[i], 0) << i;
  EXPECT_EQ(std::vector<uint8_t>(packet.begin() + 40, packet.end()), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(SntpSample, OffsetAndRoundTripFromTheFourTimes) {
  struct Case {
    const char* what;
    int64_t t1, t2, t3, t4;
    int64_t offset, roundTrip;
  };
  // The offset is ((t2 - t1) + (t3 - t4)) / 2 and the round trip (t4 - t1) - (t3 - t2). For the
  // asymmetric path that is (90 - 10) / 2 = 40 ms and 100 ms; for the slow server the 300 ms it
  // held the request drop out, leaving 310 - 300 = 10 ms.
  const Case cases[] = {
      {"clocks agree, 20 ms each way", 0, 20 * kMs, 21 * kMs, 41 * kMs, 0, 40 * kMs},
      {"server 20 s ahead", 0, 20010 * kMs, 20011 * kMs, 21 * kMs, 20000 * kMs, 20 * kMs},
      {"server 3 s behind", 10 * kSecondUs, 7 * kSecondUs + 5 * kMs, 7 * kSecondUs + 5 * kMs,
       10 * kSecondUs + 10 * kMs, -3000 * kMs, 10 * kMs},
      // 90 ms out, 10 ms back: half the difference shows as offset.
      {"asymmetric path", 0, 90 * kMs, 90 * kMs, 100 * kMs, 40 * kMs, 100 * kMs},
      {"slow server", 0, 5 * kMs, 305 * kMs, 310 * kMs, 0, 10 * kMs},
  };
  for (const Case& c : cases) {
    const SntpSample sample = SampleOf(c.t1, c.t2, c.t3, c.t4);
    EXPECT_EQ(sample.offsetUs, c.offset) << c.what;
    EXPECT_EQ(sample.roundTripUs, c.roundTrip) << c.what;
  }
}

// A server's reply to request, built field by field.
struct Reply {
  uint8_t leap = 0, version = 4, mode = 4, stratum = 2;
  // The string ends at the NUL, so it holds three characters; the field's fourth byte keeps the
  // zero from the buffer.
  std::string referenceId = "GPS\0";
  int64_t originateUs = 0;      // 0: the request's own transmit stamp
  uint64_t originateRaw = 0;    // used when nonzero
  int64_t receiveUs = 0, transmitUs = 0;
  bool zeroTransmit = false;
  size_t size = 48;

  std::vector<uint8_t> Bytes(uint64_t requestTransmit) const {
    std::vector<uint8_t> bytes(48, 0);
    // Leap takes the top two bits, version the next three and mode the low three: 0, 4 and 4 give
    // 0x24.
    bytes[0] = static_cast<uint8_t>((leap << 6) | (version << 3) | mode);
    bytes[1] = stratum;
    for (size_t i = 0; i < 4 && i < referenceId.size(); ++i) bytes[12 + i] = static_cast<uint8_t>(referenceId[i]);
    auto put = [&bytes](size_t at, uint64_t value) {
      for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (56 - 8 * i));
    };
    // Zero means echo the request's stamp, as a real server does.
    put(24, originateRaw ? originateRaw : requestTransmit);
    put(32, NtpFromUnixMicros(receiveUs));
    put(40, zeroTransmit ? 0 : NtpFromUnixMicros(transmitUs));
    // Cut last, so every write above stays inside the 48 bytes even when the case asks for 47 or
    // 0.
    bytes.resize(size);
    return bytes;
  }
};

TEST(SntpReply, CountsOnlyWhenEveryRuleHolds) {
  const UdpEndpoint server{0x7F000001, 123};
  SntpRequestSent request;
  request.to = server;
  request.sentUs = kNoonUs;
  request.transmitNtp = NtpFromUnixMicros(kNoonUs);
  // A good reply: the server 20 s ahead, 10 ms each way.
  Reply good;
  // The server's clock reads 20.010 s past noon on receipt and 20.011 s on sending. With arrival
  // 21 ms past noon on the PC, the offset is 20 s and the round trip 21 - 1 = 20 ms.
  good.receiveUs = kNoonUs + 20 * kSecondUs + 10 * kMs;
  good.transmitUs = good.receiveUs + 1 * kMs;
  const int64_t arrival = kNoonUs + 21 * kMs;

  struct Case {
    const char* what;
    Reply reply;
    UdpEndpoint from;
    int64_t receivedUs;
    SntpVerdict verdict;
    std::string kissCode;
  };
  // Changes a copy, so good stays intact for the other cases and for the sample check at the end.
  auto with = [&good](auto change) {
    Reply reply = good;
    change(reply);
    return reply;
  };
  const UdpEndpoint otherPort{0x7F000001, 124}, otherAddress{0x7F000002, 123};
  // The kiss cases carry leap 3 as well, yet expect KissOfDeath and not LeapAlarm, so stratum 0
  // has to be judged before the leap bits. In the round-trip cases the server's 1 ms is
  // subtracted: arrival after 1001 ms makes exactly 1000 ms, already too long, while 2 µs less
  // passes.
  const std::vector<Case> cases = {
      {"a good reply", good, server, arrival, SntpVerdict::Good, ""},
      {"version 3", with([](Reply& r) { r.version = 3; }), server, arrival, SntpVerdict::Good, ""},
      {"leap 1 (a second to be added)", with([](Reply& r) { r.leap = 1; }), server, arrival, SntpVerdict::Good, ""},
      {"stratum 15", with([](Reply& r) { r.stratum = 15; }), server, arrival, SntpVerdict::Good, ""},
      {"wrong originate", with([](Reply& r) { r.originateRaw = 0x1234; }), server, arrival,
       SntpVerdict::WrongOriginate, ""},
      {"wrong source port", good, otherPort, arrival, SntpVerdict::WrongSource, ""},
      {"wrong source address", good, otherAddress, arrival, SntpVerdict::WrongSource, ""},
      {"leap 3", with([](Reply& r) { r.leap = 3; }), server, arrival, SntpVerdict::LeapAlarm, ""},
      {"kiss RATE", with([](Reply& r) { r.stratum = 0, r.leap = 3, r.referenceId = "RATE"; }), server, arrival,
       SntpVerdict::KissOfDeath, "RATE"},
      {"kiss DENY", with([](Reply& r) { r.stratum = 0, r.leap = 3, r.referenceId = "DENY"; }), server, arrival,
       SntpVerdict::KissOfDeath, "DENY"},
      {"kiss RSTR", with([](Reply& r) { r.stratum = 0, r.leap = 3, r.referenceId = "RSTR"; }), server, arrival,
       SntpVerdict::KissOfDeath, "RSTR"},
      {"stratum 0, another code", with([](Reply& r) { r.stratum = 0, r.referenceId = "INIT"; }), server, arrival,
       SntpVerdict::Unsynchronised, "INIT"},
      {"stratum 16", with([](Reply& r) { r.stratum = 16; }), server, arrival, SntpVerdict::BadStratum, ""},
      {"zero transmit", with([](Reply& r) { r.zeroTransmit = true; }), server, arrival, SntpVerdict::ZeroTransmit, ""},
      {"a short packet", with([](Reply& r) { r.size = 47; }), server, arrival, SntpVerdict::ShortPacket, ""},
      {"an empty packet", with([](Reply& r) { r.size = 0; }), server, arrival, SntpVerdict::ShortPacket, ""},
      {"a mode-3 echo", with([](Reply& r) { r.mode = 3; }), server, arrival, SntpVerdict::NotServerMode, ""},
      {"a broadcast", with([](Reply& r) { r.mode = 5; }), server, arrival, SntpVerdict::NotServerMode, ""},
      {"version 2", with([](Reply& r) { r.version = 2; }), server, arrival, SntpVerdict::WrongVersion, ""},
      {"version 5", with([](Reply& r) { r.version = 5; }), server, arrival, SntpVerdict::WrongVersion, ""},
      {"a round trip over a second", good, server, kNoonUs + 1500 * kMs, SntpVerdict::RoundTripTooLong, ""},
      {"a round trip of exactly a second", good, server, kNoonUs + 1001 * kMs, SntpVerdict::RoundTripTooLong, ""},
      {"a round trip just under a second", good, server, kNoonUs + 1001 * kMs - 2, SntpVerdict::Good, ""},
      {"arrived before it was sent", good, server, kNoonUs - 1, SntpVerdict::RoundTripTooLong, ""},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> bytes = c.reply.Bytes(request.transmitNtp);
    const SntpJudgement judgement = JudgeSntpReply(request, {c.from, bytes, c.receivedUs});
    EXPECT_EQ(judgement.verdict, c.verdict) << c.what;
    // Compared in every case, so the GPS reference ID of an ordinary reply must not turn up as a
    // kiss code.
    EXPECT_EQ(judgement.kissCode, c.kissCode) << c.what;
  }

  const std::vector<uint8_t> bytes = good.Bytes(request.transmitNtp);
  const SntpJudgement judgement = JudgeSntpReply(request, {server, bytes, arrival});
  // NTP fractions are a little finer than µs: within a µs of the exact values.
  EXPECT_NEAR(static_cast<double>(judgement.sample.offsetUs), 20000.0 * kMs, 2);
  // The two µs allow for rounding in the stamps, which pass through NTP fractions and back.
  EXPECT_NEAR(static_cast<double>(judgement.sample.roundTripUs), 20.0 * kMs, 2);
}

}  // namespace
}  // namespace qom
