// The PC clock's rate error: least squares over syncs an hour apart or
// more, bounded to 500 ppm, and the offset it predicts between syncs.
#include "timesync/clock_drift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qom {
namespace {

constexpr int64_t kMinute = 60 * 1000;
constexpr int64_t kHour = 60 * kMinute;
constexpr int64_t kT0 = 1798459200000LL;

// Hourly syncs of a clock whose offset grows at ratePpm, with the given
// measurement noise in µs per sync.
ClockDrift Hourly(int count, double ratePpm, std::vector<int64_t> noiseUs = {}) {
  ClockDrift drift;
  for (int i = 0; i < count; ++i) {
    const int64_t t = kT0 + i * kHour;
    const int64_t noise = noiseUs.empty() ? 0 : noiseUs[i % noiseUs.size()];
    drift.Add({t, 2500000 + static_cast<int64_t>(std::llround(ratePpm * static_cast<double>(i * kHour) / 1000.0)) + noise});
  }
  return drift;
}

TEST(ClockDrift, FitsTheRateOfTheSyncs) {
  struct Case {
    const char* what;
    int syncs;
    double ratePpm;
    std::vector<int64_t> noiseUs;
    double expected, tolerance;
  };
  const Case cases[] = {
      {"78 ppm fast, exact", 5, -78.0, {}, -78.0, 0.001},
      {"100 ppm slow, exact", 25, 100.0, {}, 100.0, 0.001},
      {"100 ppm with 5 ms of noise", 25, 100.0, {5000, -5000, 3000, -2000}, 100.0, 1.0},
      {"beyond the bound", 3, 900.0, {}, 500.0, 0.0},
      {"beyond the bound the other way", 3, -2000.0, {}, -500.0, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(Hourly(c.syncs, c.ratePpm, c.noiseUs).RatePpm(), c.expected, c.tolerance) << c.what;
  }
}

TEST(ClockDrift, NeedsSyncsAnHourApartAndKeepsItsRateOtherwise) {
  ClockDrift drift({}, 42.0);
  drift.Add({kT0, 0});
  drift.Add({kT0 + 30 * kMinute, 90000});  // 50 ppm, but over half an hour only
  EXPECT_EQ(drift.RatePpm(), 42.0);
  drift.Add({kT0 + kHour, 180000});
  EXPECT_NEAR(drift.RatePpm(), 50.0, 1e-9);
  // The clock was set: the points go, the rate stays.
  drift.ForgetPoints();
  EXPECT_TRUE(drift.Points().empty());
  EXPECT_NEAR(drift.RatePpm(), 50.0, 1e-9);
  // A point before the last one (the clock went back) starts the points anew.
  drift.Add({kT0 + 2 * kHour, 0});
  drift.Add({kT0, 5});
  EXPECT_EQ(drift.Points(), (std::vector<OffsetPoint>{{kT0, 5}}));
}

TEST(ClockDrift, KeepsTheLastSyncsOnly) {
  const ClockDrift drift = Hourly(100, 10.0);
  ASSERT_EQ(drift.Points().size(), kMaxOffsetPoints);
  EXPECT_EQ(drift.Points().back().pcMs, kT0 + 99 * kHour);
  EXPECT_EQ(ClockDrift(std::vector<OffsetPoint>(60, {kT0, 0}), 1e9).RatePpm(), 500.0);
}

TEST(ClockDrift, PredictsTheOffsetBetweenSyncs) {
  const OffsetPoint last{kT0, -12300000};
  EXPECT_EQ(PredictOffsetUs(last, 0.0, kT0 + 24 * kHour), -12300000);
  // 100 ppm for a day: 8.64 s more.
  EXPECT_EQ(PredictOffsetUs(last, 100.0, kT0 + 24 * kHour), -12300000 + 8640000);
  EXPECT_EQ(PredictOffsetUs(last, -78.0, kT0 + 24 * kHour), -12300000 - 6739200);
  // The bound holds for a rate given from outside too.
  EXPECT_EQ(PredictOffsetUs(last, 5000.0, kT0 + kHour), -12300000 + 1800000);
}

}  // namespace
}  // namespace qom
