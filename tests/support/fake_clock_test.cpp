// The settable clock: time that passes is carried through the calendar, and
// with a step per reading each reading comes later than the one before.
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <tuple>

namespace qom {
namespace {

using fakes::At;
using fakes::FakeClock;

// A tuple brings the equality that EXPECT_EQ needs, over the fields that At sets.
auto Fields(const LocalTime& t) {
  return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond);
}

TEST(FakeClock, TimeThatPassesIsCarriedThroughTheCalendar) {
  const struct {
    const char* what;
    LocalTime from;
    // 64 bits are needed: the thirty days below are 2'592'000'000 ms, more than a 32-bit int
    // holds.
    int64_t ms;
    LocalTime to;
  } cases[] = {
      {"nothing", At(2024, 3, 5, 8, 5, 0, 2), 0, At(2024, 3, 5, 8, 5, 0, 2)},
      {"into the next second", At(2024, 3, 5, 8, 5, 0, 999), 1, At(2024, 3, 5, 8, 5, 1, 0)},
      {"into the next minute and hour", At(2024, 3, 5, 8, 59, 59), 1500, At(2024, 3, 5, 9, 0, 0, 500)},
      {"into a leap day", At(2024, 2, 28, 23, 59, 59), 1000, At(2024, 2, 29, 0, 0, 0)},
      {"past February of a common year", At(2023, 2, 28, 12, 0, 0), 86400000, At(2023, 3, 1, 12, 0, 0)},
      {"February of a century year", At(1900, 2, 28, 0, 0, 0), 86400000, At(1900, 3, 1, 0, 0, 0)},
      {"into the new year", At(2023, 12, 31, 23, 59, 30), 45000, At(2024, 1, 1, 0, 0, 15)},
      {"a month of days", At(2024, 1, 31, 6, 0, 0), 30LL * 86400000, At(2024, 3, 1, 6, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The counter starts at 1000 rather than 0, so the check shows that Advance adds to it and
    // does not overwrite it.
    FakeClock clock(c.from, 1000);
    clock.Advance(c.ms);
    // With no step set, this reading moves nothing, and the counter checked next still shows the
    // advance alone.
    EXPECT_EQ(Fields(clock.Now()), Fields(c.to));
    EXPECT_EQ(clock.MonotonicMs(), 1000 + c.ms);
  }
}

TEST(FakeClock, AStepPerReadingMovesOnAfterEachAnswer) {
  FakeClock clock(At(2024, 3, 5, 8, 5, 59), 0);
  clock.SetMsPerRead(1000);
  EXPECT_EQ(Fields(clock.Now()), Fields(At(2024, 3, 5, 8, 5, 59)));
  EXPECT_EQ(Fields(clock.Now()), Fields(At(2024, 3, 5, 8, 6, 0)));
  // Two readings of 1000 ms each; the second answered 8:06:00 and left the clock at 8:06:01.
  // Reading the counter adds no step.
  EXPECT_EQ(clock.MonotonicMs(), 2000);

  // Set replaces both times, and may take the counter back, here from 2000 to 7. It leaves the
  // step as it was, so without the next line the second reading would be 15:30:01.
  clock.Set(At(2018, 5, 9, 15, 30), 7);
  clock.SetMsPerRead(0);
  EXPECT_EQ(Fields(clock.Now()), Fields(At(2018, 5, 9, 15, 30)));
  EXPECT_EQ(Fields(clock.Now()), Fields(At(2018, 5, 9, 15, 30)));
  EXPECT_EQ(clock.MonotonicMs(), 7);
}

}  // namespace
}  // namespace qom
