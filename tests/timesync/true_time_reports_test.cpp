// The sender reports of a zone's stream carry the program's true time:
// the PC's wall clock plus the offset the time servers measured (moved on
// at the PC clock's rate error since the sync), the time the bells ring
// by; before any sync, the PC's own.
#include <gtest/gtest.h>

#include "common/ntp_time.h"
#include "stream/rtp_reader.h"
#include "stream/true_time_stream_clock.h"
#include "support/fake_clock.h"
#include "timesync/true_clock.h"

namespace qom {
namespace {

using fakes::At;
using test::Be32;

// The PC's stream clock: a timeline, and a wall clock that runs with it.
class PcStreamClock : public StreamClock {
 public:
  int64_t now = 0;
  int64_t unixAtZero = 0;
  int64_t NowUs() const override { return now; }
  int64_t UnixMicros() const override { return unixAtZero + now; }
};

constexpr int64_t kMinuteUs = 30'000'000;

// The NTP time of the first sender report of a stream whose first packet
// leaves at kMinuteUs, with the PC's wall clock at pcUnixAtSend then.
uint64_t FirstReportNtp(const StreamClock& clock) {
  auto music = std::make_shared<std::vector<uint8_t>>(1600, 0xFF);
  ZoneStream stream(clock, RtpPacketiser(music, StreamCodec::Pcmu, 1, {1, 2, 3}), kMinuteUs, "qom");
  for (const StreamSend& send : stream.Due()) {
    if (send.port != StreamSend::Port::Rtcp) continue;
    EXPECT_EQ(send.bytes[1], 200) << "a sender report";
    return uint64_t{Be32(send.bytes, 8)} << 32 | Be32(send.bytes, 12);
  }
  ADD_FAILURE() << "no sender report with the first packet";
  return 0;
}

TEST(TrueTimeReports, TheReportsWallClockIsThePcsPlusTheMeasuredOffset) {
  struct Case {
    const char* what;
    bool synced;
    int64_t offsetUs;  // measured at the sync
    double ratePpm;
    int64_t syncBeforeMs;  // how long before the report the sync was
    int64_t expectedOffsetUs;
  } cases[] = {
      {"no sync yet: the PC's time", false, 0, 0, 0, 0},
      {"the PC 2.5 s slow", true, 2'500'000, 0, 1000, 2'500'000},
      {"the PC 0.8 s fast", true, -800'000, 0, 1000, -800'000},
      // 100 ppm for 10 000 s since the sync: another second.
      {"a day's drift on", true, 400'000, 100, 10'000'000, 1'400'000},
  };
  for (const Case& c : cases) {
    // 2026-12-21 10:00:30 on the PC's clock when the first packet leaves.
    fakes::FakeClock pc(At(2026, 12, 21, 10, 0, 30));
    TrueClock trueClock(pc);
    if (c.synced) {
      const int64_t pcMs = LocalMs(pc.Now());
      trueClock.SetCorrection(ClockCorrection{{pcMs - c.syncBeforeMs, c.offsetUs}, c.ratePpm});
    }
    PcStreamClock pcStream;
    pcStream.now = kMinuteUs;
    const int64_t pcUnixAtSend = 1'797'847'230'000'000;  // the same moment in UTC
    pcStream.unixAtZero = pcUnixAtSend - kMinuteUs;
    const TrueTimeStreamClock clock(pcStream, [&] { return trueClock.OffsetUsNow(); });

    EXPECT_EQ(clock.NowUs(), kMinuteUs) << c.what << ": the timeline is the PC's";
    const uint64_t ntp = FirstReportNtp(clock);
    EXPECT_EQ(ntp, NtpFromUnixMicros(pcUnixAtSend + c.expectedOffsetUs)) << c.what;
    // And not the PC's own, once there is an offset.
    if (c.expectedOffsetUs != 0) {
      EXPECT_NE(ntp, FirstReportNtp(pcStream)) << c.what;
    }
  }
}

}  // namespace
}  // namespace qom
