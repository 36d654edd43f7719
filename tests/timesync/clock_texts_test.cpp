// The clock's line on the Home tab and its log lines, byte for byte.
#include "timesync/clock_texts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "common/gbk_literals.h"
#include "support/fake_clock.h"

namespace qom {
namespace {

// Offsets are in microseconds and ages in milliseconds, so kMs is the microseconds in a
// millisecond, while kHourMs is the milliseconds in an hour.
constexpr int64_t kMs = 1000;
constexpr int64_t kHourMs = 3600 * 1000;

TEST(ClockTexts, TheHomeLineInEachOfItsForms) {
  ClockStatus synced;
  synced.synced = true;
  synced.server = "ntp.aliyun.com";
  synced.syncedAt = fakes::At(2026, 12, 21, 10, 32, 41);
  synced.sinceSyncMs = 2 * kHourMs;
  struct Case {
    const char* what;
    ClockStatus status;
    std::string text;
  };
  // A negative offset means the PC's clock is fast, a positive one that it is slow.
  auto with = [&synced](int64_t offsetUs, int64_t sinceMs = 2 * kHourMs) {
    ClockStatus status = synced;
    status.offsetUs = offsetUs;
    status.sinceSyncMs = sinceMs;
    return status;
  };
  // The status is otherwise a synced one, so this case also shows that a refused offset takes over
  // the line. 365 days of 86400 seconds give the 31536000.0 in the text.
  ClockStatus refused = with(0);
  refused.refusedOffsetUs = -86400LL * 1000000 * 365;
  // From 50 ms on, the line names fast or slow with one decimal; below that it reads as accurate
  // with two, so 49 ms shows 0.05. An age of exactly 24 hours still shows the time of the sync,
  // and one millisecond more turns it into days.
  const Case cases[] = {
      {"never synced", ClockStatus{}, "时钟：未校准（无法连接时间服务器）"},
      {"PC fast", with(-12300 * kMs), "时钟：比标准时间快 12.3 秒，已校准（ntp.aliyun.com，10:32）"},
      {"PC fast, rounded", with(-12349 * kMs), "时钟：比标准时间快 12.3 秒，已校准（ntp.aliyun.com，10:32）"},
      {"PC slow", with(20000 * kMs), "时钟：比标准时间慢 20.0 秒，已校准（ntp.aliyun.com，10:32）"},
      {"at 50 ms", with(50 * kMs), "时钟：比标准时间慢 0.1 秒，已校准（ntp.aliyun.com，10:32）"},
      {"accurate", with(-10 * kMs), "时钟：准确（误差 0.01 秒，ntp.aliyun.com，10:32）"},
      {"accurate, slow", with(49 * kMs), "时钟：准确（误差 0.05 秒，ntp.aliyun.com，10:32）"},
      {"a day old", with(-12300 * kMs, 24 * kHourMs), "时钟：比标准时间快 12.3 秒，已校准（ntp.aliyun.com，10:32）"},
      {"over a day old", with(-12300 * kMs, 24 * kHourMs + 1),
       "时钟：比标准时间快 12.3 秒，已校准（ntp.aliyun.com，1 天前）"},
      {"three days old", with(-5 * kMs, 3 * 24 * kHourMs + 5), "时钟：准确（误差 0.01 秒，ntp.aliyun.com，3 天前）"},
      {"too far", refused, "时钟：与标准时间相差过大（电脑时钟快31536000.0秒），未自动校准"},
  };
  for (const Case& c : cases) EXPECT_EQ(ClockLineText(c.status), c.text) << c.what;
}

TEST(ClockTexts, TheLogLines) {
  EXPECT_EQ(SyncLogLine(-12300 * kMs, "ntp.aliyun.com"), "    时间校准：电脑时钟快12.3秒，服务器：ntp.aliyun.com");
  EXPECT_EQ(SyncLogLine(20000 * kMs, "127.0.0.1:12300"), "    时间校准：电脑时钟慢20.0秒，服务器：127.0.0.1:12300");
  EXPECT_EQ(NoAnswerLogLine({"ntp.aliyun.com", "ntp.tencent.com", "cn.pool.ntp.org"}),
            "    时间服务器无响应：ntp.aliyun.com,ntp.tencent.com,cn.pool.ntp.org");
  EXPECT_EQ(TooFarLogLine(-3601 * 1000 * kMs), "    电脑时钟与标准时间相差过大，未自动校准：快3601.0秒");
  // The sign reads the other way round here: a positive offset is a slow clock, which is set
  // forward, and a negative one a fast clock, which is set back.
  EXPECT_EQ(PcClockSetLogLine(20000 * kMs), "    已校准电脑时间：拨快20.0秒");
  EXPECT_EQ(PcClockSetLogLine(-700 * kMs), "    已校准电脑时间：拨慢0.7秒");
}

// The line is looked at again just when it would read otherwise: a
// millisecond before, the offset moved on at its rate still reads the same;
// then it does not.
TEST(ClockTexts, TheLineChangesByItselfJustWhenItsOffsetsFigureDoes) {
  ClockStatus synced;
  synced.synced = true;
  synced.server = "ntp.aliyun.com";
  synced.syncedAt = fakes::At(2026, 12, 21, 10, 32, 41);
  synced.sinceSyncMs = 2 * kHourMs;
  // The values sit on both sides of the points where the figure steps: 4999 µs rounds to 0.00 and
  // 5000 to 0.01, 49999 is still accurate and 50000 is not, and 149999 shows 0.1 but 150000 shows
  // 0.2.
  const int64_t offsets[] = {-1234567, -150001, -150000, -50000, -49999, -45000, -5001, -5000, -4999, -1, 0,
                             1,        4999,    5000,    14999,  15000,  45000,  49999, 50000, 149999, 150000};
  const double rates[] = {-50.0, -1.5, 0.7, 20.0};
  for (const int64_t offset : offsets) {
    for (const double rate : rates) {
      ClockStatus status = synced;
      status.offsetUs = offset;
      status.ratePpm = rate;
      const std::optional<int64_t> ms = MsUntilClockLineChanges(status);
      ASSERT_TRUE(ms.has_value()) << offset << " " << rate;
      auto movedBy = [&](int64_t afterMs) {
        ClockStatus later = status;
        // A rate in ppm times milliseconds, divided by 1000, gives microseconds. From 4999 µs at
        // 20 ppm, 49 ms add 0.98, cut to 0, while 50 ms add 1 and reach 5000, so the answer is 50.
        later.offsetUs = offset + static_cast<int64_t>(std::trunc(rate * static_cast<double>(afterMs) / 1000.0));
        // The age has to move too, because at a slow rate it can change the line first: from 50000
        // µs at 0.7 ppm the next figure is over 39 hours away, the switch to days only 22.
        later.sinceSyncMs += afterMs;
        return ClockLineText(later);
      };
      EXPECT_EQ(movedBy(*ms - 1), ClockLineText(status)) << offset << " " << rate << " after " << *ms;
      EXPECT_NE(movedBy(*ms), ClockLineText(status)) << offset << " " << rate << " after " << *ms;
    }
  }
}

TEST(ClockTexts, TheLineChangesByItselfWithItsAgeInDaysOrNotAtAll) {
  ClockStatus synced;
  synced.synced = true;
  synced.server = "ntp.aliyun.com";
  synced.sinceSyncMs = 24 * kHourMs - 10;
  EXPECT_EQ(MsUntilClockLineChanges(synced), 11) << "named by its age once more than a day old";
  // Later day counts step at the full day, so 48 hours and 5 ms lack 24 hours less 5 ms to three
  // days, with no extra millisecond as in the first switch.
  synced.sinceSyncMs = 48 * kHourMs + 5;
  EXPECT_EQ(MsUntilClockLineChanges(synced), 24 * kHourMs - 5);
  synced.ratePpm = 0.001;  // an offset's figure that moves slower than the days
  EXPECT_EQ(MsUntilClockLineChanges(synced), 24 * kHourMs - 5);

  ClockStatus never;
  never.ratePpm = 5.0;
  EXPECT_EQ(MsUntilClockLineChanges(never), std::nullopt) << "not synced: only a sync changes it";
  // The copy keeps its rate and age, yet there is no time to wait for, since the refused line
  // shows neither an age nor a moving figure.
  ClockStatus refused = synced;
  refused.refusedOffsetUs = 300 * kMs * 1000;
  EXPECT_EQ(MsUntilClockLineChanges(refused), std::nullopt);
}

}  // namespace
}  // namespace qom
