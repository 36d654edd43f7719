// The zones tab's test tone through the real stream session, on a clock
// that jumps: two seconds of RTP for the zone's codec (100 packets of
// 20 ms, the marker on the first), a 1 kHz tone in them, and the BYE; a
// socket that cannot be opened is said in the log.
#include "program/zone_test_tone.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "stream/jumping_waiter.h"
#include "stream/rtp_reader.h"
#include "stream/tone_measure.h"
#include "common/gbk_literals.h"
#include "stream/g711.h"
#include "support/fake_clock.h"
#include "support/fake_log.h"

namespace qom {
namespace {

// Runs the tone sender with real packets but no network and no real waiting. ToneWorld hands it
// factories for a recording sender and a jumping waiter; SendTestTone starts the work, Join waits
// for its end, and only then do the tests read the packets and the log. This record is shared by
// the senders and the test, hence the mutex.
struct Sent {
  std::mutex mutex;
  std::vector<std::vector<uint8_t>> rtp, rtcp;
  std::string openError;
};

class RecordingSender : public DatagramSender {
 public:
  explicit RecordingSender(Sent& sent) : _sent(sent) {}
  // An empty text means the socket opened; openError lets a test choose the failure.
  std::string Open(size_t, const StreamTarget&) override { return _sent.openError; }
  std::string Send(size_t, StreamSend::Port port, std::span<const uint8_t> bytes) override {
    std::lock_guard lock(_sent.mutex);
    (port == StreamSend::Port::Rtp ? _sent.rtp : _sent.rtcp).emplace_back(bytes.begin(), bytes.end());
    return "";
  }
  void Close(size_t) override {}

 private:
  // A reference, since the session owns the sender and the packets must still be there after it is
  // gone.
  Sent& _sent;
};

struct ToneWorld {
  Sent sent;
  test::JumpingClock streamClock{5'000'000};
  fakes::CallJournal calls;
  fakes::FakeLog log{calls};
  fakes::FakeClock clock{fakes::At(2027, 1, 4, 9, 0)};
  // Declared last, so it is destroyed first, while the record, clocks and log its callbacks use
  // still exist.
  StreamZoneToneSender tones{{streamClock, [this] { return std::make_unique<RecordingSender>(sent); },
                              [this] { return std::make_unique<test::JumpingWaiter>(streamClock); }, log, clock}};
};

Zone ZoneOf(ZoneCodec codec) {
  Zone zone;
  zone.number = 2;
  zone.name = "操场";
  zone.address = 0x7F000001;
  zone.codec = codec;
  zone.leadMs = 500;
  return zone;
}

TEST(ZoneTestTone, TwoSecondsOfTheZonesCodecThenTheBye) {
  const struct {
    ZoneCodec codec;
    int payloadType;
    // 20 ms at 64 kbit/s is 160 bytes, for G.722 as for the two G.711 codecs.
    size_t payloadBytes;
  } cases[] = {{ZoneCodec::Pcmu, 0, 160}, {ZoneCodec::Pcma, 8, 160}, {ZoneCodec::G722, 9, 160}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.payloadType);
    ToneWorld world;
    EXPECT_EQ(world.tones.SendTestTone(ZoneOf(c.codec), kZoneTestToneMs), std::nullopt);
    world.tones.Join();
    std::lock_guard lock(world.sent.mutex);
    // 2000 ms in packets of 20 ms; the zone's lead of 500 ms adds none.
    ASSERT_EQ(world.sent.rtp.size(), 100u);
    for (size_t i = 0; i < world.sent.rtp.size(); ++i) {
      const test::RtpFields rtp = test::ReadRtp(world.sent.rtp[i]);
      EXPECT_EQ(rtp.payloadType, c.payloadType);
      EXPECT_EQ(rtp.marker, i == 0 ? 1 : 0);
      EXPECT_EQ(rtp.payloadSize, c.payloadBytes);
    }
    ASSERT_FALSE(world.sent.rtcp.empty());
    const std::vector<test::RtcpPart> last = test::SplitRtcp(world.sent.rtcp.back());
    ASSERT_FALSE(last.empty());
    EXPECT_EQ(last.back().type, 203) << "the stream ends with a BYE";
    EXPECT_TRUE(world.log.Lines().empty());

    if (c.codec == ZoneCodec::Pcmu) {
      std::vector<int16_t> decoded;
      for (const auto& packet : world.sent.rtp) {
        // Skips the 12 bytes of the fixed RTP header.
        for (size_t b = 12; b < packet.size(); ++b) decoded.push_back(DecodeMuLaw(packet[b]));
      }
      // Of 16000 samples, the first and last 800 (100 ms each) are left out, which keeps the quiet
      // ends from upsetting the count of zero crossings.
      EXPECT_NEAR(test::ZeroCrossingFrequency(decoded, 800, 15200, 8000), 1000.0, 10.0);
    }
  }
}

TEST(ZoneTestTone, ASocketThatCannotBeOpenedIsSaidInTheLog) {
  ToneWorld world;
  world.sent.openError = "拒绝访问";
  // The call still reports success: the failure shows only in the log, after Join.
  EXPECT_EQ(world.tones.SendTestTone(ZoneOf(ZoneCodec::Pcmu), kZoneTestToneMs), std::nullopt);
  world.tones.Join();
  EXPECT_TRUE(world.sent.rtp.empty());
  ASSERT_EQ(world.log.Lines().size(), 1u);
  EXPECT_NE(world.log.Lines()[0].find("    区域广播失败：操场"), std::string::npos) << world.log.Lines()[0];
}

TEST(ZoneTestTone, TheSamplesFadeInAndOut) {
  const std::vector<int16_t> tone = ZoneTestToneSamples(8000, 2000);
  ASSERT_EQ(tone.size(), 16000u);
  EXPECT_EQ(tone.front(), 0);
  EXPECT_EQ(tone.back(), 0);
  // A sine at half of full scale has an RMS of 32767 × 0.5 / √2, about 11585. It is measured from
  // 0.5 s to 1.5 s, away from the fades.
  EXPECT_NEAR(test::Rms(tone, 4000, 12000), 32767.0 * 0.5 / std::sqrt(2.0), 200.0);
}

}  // namespace
}  // namespace qom
