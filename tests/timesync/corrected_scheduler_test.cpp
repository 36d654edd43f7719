// The scheduler on the true clock when a sync corrects it across the
// boundary of a task's minute: the task rings once, at once after a forward
// correction of a few seconds and not again after a backward one; a
// correction that jumps over the whole minute says so in the log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "schedule/scheduler.h"
#include "support/call_journal.h"
#include "support/fake_clock.h"
#include "support/fake_log.h"
#include "support/fake_player.h"
#include "support/fake_power_control.h"
#include "support/fake_power_off_setting.h"
#include "support/fake_session_volume.h"
#include "support/stepped_waiter.h"
#include "timesync/true_clock.h"

namespace qom {
namespace {

using namespace fakes;

int Count(const std::vector<std::string>& lines, const std::string& text) {
  int count = 0;
  for (const std::string& line : lines) count += line.find(text) != std::string::npos;
  return count;
}

TEST(CorrectedScheduler, TheTaskOfTheMinuteRingsOnceAcrossACorrection) {
  struct Case {
    const char* what;
    int64_t correctionMs;
    LocalTime appliedAtPc;
    int starts;
    int jumps;  // "时间跳变" lines
    std::string startStamp;  // of the start's line: when it rang, on the true clock
  };
  const Case cases[] = {
      {"+3 s before the boundary", 3000, At(2026, 12, 21, 10, 0, 59, 500), 1, 0, "20261221 100102"},
      {"-3 s after the boundary", -3000, At(2026, 12, 21, 10, 1, 1, 500), 1, 0, "20261221 100100"},
      {"+90 s before the boundary", 90000, At(2026, 12, 21, 10, 0, 59, 500), 0, 1, ""},
      {"-90 s after the boundary", -90000, At(2026, 12, 21, 10, 1, 1, 500), 1, 0, "20261221 100100"},
  };
  for (const Case& c : cases) {
    CallJournal calls;
    FakePowerOffSetting powerOff{calls};
    FakePowerControl power{calls};
    FakePlayer player{calls};
    FakeSessionVolume volume{calls};
    FakeLog log{calls};
    FakeClock pc(At(2026, 12, 21, 9, 58, 0, 500), 1000000);
    TrueClock clock(pc);
    SteppedWaiter waiter;
    TaskRow row;
    row.cells = {"", "1", "10:01", "", "1", "a.mp3", "100"};
    row.stateImage = StateImageForFlag(1);
    const TaskRows tasks = {row};
    Scheduler scheduler(SchedulerParts{
        .takeSnapshot = [&tasks] { return MakeScheduleSnapshot(tasks); },
        .minuteCheck = {.powerOff = powerOff, .power = power, .player = player, .volume = volume, .log = log,
                        .clock = clock, .ownProcessId = 7},
        .waiter = waiter,
    });
    ASSERT_TRUE(scheduler.Start());
    // A wake-up a second, to the PC's 10:03:30.
    for (LocalTime now = pc.Now(); LocalMs(now) < LocalMs(At(2026, 12, 21, 10, 3, 30)); now = pc.Now()) {
      if (LocalMs(now) == LocalMs(c.appliedAtPc)) {
        clock.SetCorrection(ClockCorrection{{LocalMs(now), c.correctionMs * 1000}, 0.0});
      }
      ASSERT_TRUE(waiter.Step()) << c.what;
      pc.Advance(1000);
    }
    scheduler.Stop();
    const std::vector<std::string> lines = log.Lines();
    EXPECT_EQ(Count(lines, "任务开始播放，任务ID：1"), c.starts) << c.what;
    EXPECT_EQ(Count(lines, "时间跳变，跳过1分钟未检查"), c.jumps) << c.what;
    if (!c.startStamp.empty()) {
      EXPECT_EQ(Count(lines, c.startStamp + "    任务开始播放，任务ID：1"), 1) << c.what;
    }
  }
}

}  // namespace
}  // namespace qom
