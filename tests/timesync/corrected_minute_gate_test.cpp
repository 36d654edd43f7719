// The minute gate on the true clock when a sync moves it across a minute's
// boundary: a forward correction of a few seconds rings that minute at
// once, a backward one does not ring it again, and a larger jump forward
// reports the minute it passed over (the scheduler logs it) instead of
// skipping it silently.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "schedule/minute_gate.h"
#include "support/fake_clock.h"
#include "timesync/true_clock.h"

namespace qom {
namespace {

std::string MinuteText(const LocalTime& t) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
  return text;
}

TEST(CorrectedMinuteGate, EachMinuteOnceAcrossACorrection) {
  struct Case {
    const char* what;
    int64_t correctionMs;
    LocalTime appliedAtPc;  // the PC's time when the sync's offset takes effect
    std::vector<std::string> handled;
    int64_t passedOver;
    std::string enteredAtOnce;  // a minute handled at the wake-up the correction came in
  };
  const Case cases[] = {
      {"+3 s before the boundary", 3000, fakes::At(2026, 12, 21, 10, 0, 59, 500),
       {"09:58", "09:59", "10:00", "10:01", "10:02", "10:03"}, 0, "10:01"},
      {"-3 s after the boundary", -3000, fakes::At(2026, 12, 21, 10, 1, 1, 500),
       {"09:58", "09:59", "10:00", "10:01", "10:02", "10:03"}, 0, ""},
      {"+90 s before the boundary", 90000, fakes::At(2026, 12, 21, 10, 0, 59, 500),
       {"09:58", "09:59", "10:00", "10:02", "10:03", "10:04"}, 1, "10:02"},
      {"-90 s after the boundary", -90000, fakes::At(2026, 12, 21, 10, 1, 1, 500),
       {"09:58", "09:59", "10:00", "10:01"}, 0, ""},
  };
  for (const Case& c : cases) {
    fakes::FakeClock pc(fakes::At(2026, 12, 21, 9, 58, 0, 500), 1000000);
    TrueClock clock(pc);
    MinuteGate gate;
    std::vector<std::string> handled;
    int64_t passedOver = 0;
    std::string enteredAtOnce;
    // One wake-up a second, to the PC's 10:03:30.
    while (LocalMs(pc.Now()) < LocalMs(fakes::At(2026, 12, 21, 10, 3, 30))) {
      const bool correcting = LocalMs(pc.Now()) == LocalMs(c.appliedAtPc);
      if (correcting) clock.SetCorrection(ClockCorrection{{LocalMs(pc.Now()), c.correctionMs * 1000}, 0.0});
      const LocalTime now = clock.Now();
      const MinuteGateDecision decision = gate.OnWakeUp(now, clock.MonotonicMs());
      if (decision.handleNow) handled.push_back(MinuteText(now));
      if (correcting && decision.handleNow) enteredAtOnce = MinuteText(now);
      passedOver += decision.minutesPassedOver;
      pc.Advance(1000);
    }
    EXPECT_EQ(handled, c.handled) << c.what;
    EXPECT_EQ(passedOver, c.passedOver) << c.what;
    EXPECT_EQ(enteredAtOnce, c.enteredAtOnce) << c.what;
  }
}

}  // namespace
}  // namespace qom
