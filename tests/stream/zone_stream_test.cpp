#include "stream/zone_stream.h"

#include <gtest/gtest.h>

#include "stream/rtp_reader.h"

namespace qom {
namespace {

using test::Be32;

// A clock the test sets; its wall clock runs a fixed offset from it.
class TestClock : public StreamClock {
 public:
  int64_t now = 0;
  static constexpr int64_t kUnixOffset = 1'700'000'000'000'000;
  int64_t NowUs() const override { return now; }
  int64_t UnixMicros() const override { return now + kUnixOffset; }
};

constexpr int64_t kMinute = 60'000'000;
constexpr RtpStreamIds kIds{0x5EED, 40000, 123456};

ZoneStream MakeStream(const TestClock& clock, size_t musicBytes, int32_t loops, int32_t leadMs) {
  auto music = std::make_shared<std::vector<uint8_t>>(musicBytes, 0x55);
  return ZoneStream(clock, RtpPacketiser(music, StreamCodec::Pcmu, loops, kIds), FirstSendUs(kMinute, leadMs),
                    "qom");
}

struct Sent {
  int64_t at;
  StreamSend send;
};

// Steps the clock to each time the stream asks for, as a sender's timer
// would, late by lateUs each time.
std::vector<Sent> RunToEnd(TestClock& clock, ZoneStream& stream, int64_t lateUs = 0, int64_t limit = 100000) {
  std::vector<Sent> sent;
  while (limit-- > 0) {
    const std::optional<int64_t> next = stream.NextDueUs();
    if (!next) break;
    clock.now = std::max(clock.now, *next + lateUs);
    for (StreamSend& s : stream.Due()) sent.push_back({clock.now, std::move(s)});
  }
  return sent;
}

std::vector<int64_t> RtpTimes(const std::vector<Sent>& sent) {
  std::vector<int64_t> times;
  for (const Sent& s : sent) {
    if (s.send.port == StreamSend::Port::Rtp) times.push_back(s.at);
  }
  return times;
}

TEST(ZoneStream, FirstPacketLeavesAtTheMinuteLessTheLeadThenEvery20Ms) {
  for (int32_t lead : {0, 150, 2000}) {
    TestClock clock;
    clock.now = kMinute - 10'000'000;  // prepared ten seconds ahead
    ZoneStream stream = MakeStream(clock, 160 * 600, 1, lead);
    EXPECT_TRUE(stream.Due().empty()) << "nothing before its time";
    const std::vector<int64_t> times = RtpTimes(RunToEnd(clock, stream));
    ASSERT_EQ(times.size(), 600u);
    for (size_t k = 0; k < times.size(); ++k) {
      ASSERT_EQ(times[k], kMinute - lead * 1000 + int64_t(k) * 20000) << "packet " << k << " lead " << lead;
    }
  }
}

// A sender woken late sends what it missed at once; the schedule itself
// never slips, however late each look.
TEST(ZoneStream, LateLooksCatchUpWithoutDrift) {
  TestClock clock;
  ZoneStream stream = MakeStream(clock, 160 * 100, 1, 0);
  clock.now = kMinute + 65'000;  // three packets due, the fourth not yet
  std::vector<StreamSend> first = stream.Due();
  size_t rtp = 0;
  for (const StreamSend& s : first) rtp += s.port == StreamSend::Port::Rtp;
  EXPECT_EQ(rtp, 4u);
  EXPECT_EQ(stream.NextDueUs(), kMinute + 80'000);
  const std::vector<int64_t> times = RtpTimes(RunToEnd(clock, stream, 7'000));
  ASSERT_EQ(times.size(), 96u);
  // Each packet leaves 7 ms after its time, the last as the first.
  EXPECT_EQ(times.front(), kMinute + 80'000 + 7'000);
  EXPECT_EQ(times.back(), kMinute + 99 * 20'000 + 7'000);
}

// Reports with the first packet and every 5 s (250 packets) after it, each
// pairing the wall clock with the RTP clock at its instant, and the counts
// of what went before; the BYE when the last packet's 20 ms are over.
TEST(ZoneStream, ReportsEveryFiveSecondsAndByeAtTheEnd) {
  TestClock clock;
  ZoneStream stream = MakeStream(clock, 160 * 600, 1, 500);
  const std::vector<Sent> sent = RunToEnd(clock, stream);
  std::vector<size_t> reportsAfter;  // how many RTP packets went before each report
  size_t rtp = 0;
  for (const Sent& s : sent) {
    if (s.send.port == StreamSend::Port::Rtp) {
      ++rtp;
      continue;
    }
    const auto& p = s.send.bytes;
    const auto parts = test::SplitRtcp(p);
    ASSERT_GE(parts.size(), 2u);
    ASSERT_EQ(parts[0].type, 200);
    EXPECT_EQ(Be32(p, 4), kIds.ssrc);
    const int64_t instant = FirstSendUs(kMinute, 500) + int64_t(rtp > 0 ? rtp - 1 : 0) * 20000;
    const bool bye = parts.size() == 3;
    const int64_t reportAt = bye ? FirstSendUs(kMinute, 500) + 600 * 20000 : instant;
    const NtpTime ntp = NtpTimeOfUnixMicros(reportAt + TestClock::kUnixOffset);
    EXPECT_EQ(Be32(p, 8), ntp.seconds);
    EXPECT_EQ(Be32(p, 12), ntp.fraction);
    EXPECT_EQ(Be32(p, 16), kIds.firstTimestamp + uint32_t((reportAt - FirstSendUs(kMinute, 500)) / 125));
    EXPECT_EQ(Be32(p, 20), rtp);
    EXPECT_EQ(Be32(p, 24), rtp * 160);
    if (bye) {
      EXPECT_EQ(parts[2].type, 203);
      EXPECT_EQ(&s, &sent.back()) << "the BYE is the last word";
      EXPECT_EQ(s.at, reportAt);
    } else {
      reportsAfter.push_back(rtp);
    }
  }
  EXPECT_EQ(reportsAfter, (std::vector<size_t>{1, 251, 501}));
  EXPECT_TRUE(stream.Finished());
  EXPECT_FALSE(stream.NextDueUs().has_value());
  EXPECT_TRUE(stream.Due().empty());
}

// The stream ends with the task's end, a stop, or the last loop.
TEST(ZoneStream, EndsAtStopOrWithTheLoops) {
  struct Case {
    const char* what;
    size_t musicBytes;
    int32_t loops;
    std::optional<int64_t> stopAt;  // after the minute
    std::optional<int64_t> stopNowAt;
    size_t packets;
    int64_t byeAt;  // after the minute
  } cases[] = {
      {"three loops", 160 * 10, 3, {}, {}, 30, 600'000},
      {"task's end", 160 * 10, -1, 1'000'000, {}, 50, 1'000'000},
      {"task's end between packets", 160 * 10, -1, 1'010'000, {}, 51, 1'010'000},
      {"end after the music", 160 * 10, 1, 5'000'000, {}, 10, 200'000},
      {"stop from the menu", 160 * 10, -1, {}, 330'000, 17, 330'000},
  };
  for (const Case& c : cases) {
    TestClock clock;
    clock.now = kMinute - 1'000'000;
    ZoneStream stream = MakeStream(clock, c.musicBytes, c.loops, 0);
    if (c.stopAt) stream.StopAt(kMinute + *c.stopAt);
    std::vector<Sent> sent;
    if (c.stopNowAt) {
      clock.now = kMinute + *c.stopNowAt;
      for (StreamSend& s : stream.Due()) sent.push_back({clock.now, std::move(s)});
      stream.Stop();
    }
    for (Sent& s : RunToEnd(clock, stream)) sent.push_back(std::move(s));
    EXPECT_EQ(RtpTimes(sent).size(), c.packets) << c.what;
    ASSERT_FALSE(sent.empty()) << c.what;
    EXPECT_EQ(test::SplitRtcp(sent.back().send.bytes).size(), 3u) << c.what << ": ends with the BYE";
    EXPECT_EQ(sent.back().at, kMinute + c.byeAt) << c.what;
    EXPECT_TRUE(stream.Finished()) << c.what;
  }
}

TEST(ZoneStream, StoppedBeforeItsFirstPacketSendsNothing) {
  TestClock clock;
  clock.now = kMinute - 5'000;
  ZoneStream stream = MakeStream(clock, 160 * 10, 2, 0);
  EXPECT_TRUE(stream.Due().empty());
  stream.Stop();
  EXPECT_TRUE(RunToEnd(clock, stream).empty());
  EXPECT_TRUE(stream.Finished());
}

}  // namespace
}  // namespace qom
