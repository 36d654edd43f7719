// The scheduler's real thread, driven one wake-up at a time by a fake waiter.
#include "schedule/scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/gbk_literals.h"
#include "schedule/steady_second_waiter.h"
#include "support/fake_clock.h"
#include "support/fake_log.h"
#include "support/fake_player.h"
#include "support/fake_power_control.h"
#include "support/fake_power_off_setting.h"
#include "support/fake_session_volume.h"
#include "support/stepped_waiter.h"

namespace qom {
namespace {

using namespace fakes;

constexpr uint32_t kOwnPid = 77;
// The scheduler thread's own hooks, in the journal beside the fakes' calls.
const std::string kThreadStart = Call("onThreadStart"), kThreadEnd = Call("onThreadEnd");

// A player whose every start fails after it was asked for.
class ThrowingPlayer : public FakePlayer {
 public:
  using FakePlayer::FakePlayer;
  void PlayMusic(int32_t loopCount, const std::string& path) override {
    FakePlayer::PlayMusic(loopCount, path);
    throw std::runtime_error("player failed");
  }
};

TaskRow StartsAt(std::string start, std::string id) {
  TaskRow row;
  row.cells = {"", std::move(id), std::move(start), "", "1", "a.mp3", "100"};
  row.stateImage = StateImageForFlag(1);
  return row;
}

class SchedulerTest : public ::testing::Test {
 protected:
  // One wake-up with the clock at the given time of 2024-03-05.
  void WakeAt(int hour, int minute, int second, int64_t monotonicMs) {
    clock.Set(At(2024, 3, 5, hour, minute, second, 2), monotonicMs);
    waiter.Step();
  }
  SchedulerParts Parts(MusicPlayer& usedPlayer) {
    return SchedulerParts{
        .takeSnapshot =
            [this] {
              ++snapshots;
              if (snapshotThrows) throw std::runtime_error("no snapshot");
              return MakeScheduleSnapshot(tasks);
            },
        .minuteCheck = {.powerOff = powerOff,
                        .power = power,
                        .player = usedPlayer,
                        .volume = volume,
                        .log = log,
                        .clock = clock,
                        .ownProcessId = kOwnPid},
        .waiter = waiter,
        .onThreadStart = [this] { calls.Add(kThreadStart); },
        .onThreadEnd = [this] { calls.Add(kThreadEnd); },
    };
  }

  CallJournal calls;
  FakePowerOffSetting powerOff{calls};
  FakePowerControl power{calls};
  FakePlayer player{calls};
  FakeSessionVolume volume{calls};
  FakeLog log{calls};
  FakeClock clock;
  SteppedWaiter waiter;
  TaskRows tasks;
  std::atomic<int> snapshots{0};
  std::atomic<bool> snapshotThrows{false};
};

TEST_F(SchedulerTest, TakesASnapshotOnlyForMinutesItHandles) {
  tasks = {StartsAt("8:05", "1")};
  Scheduler scheduler(Parts(player));
  ASSERT_TRUE(scheduler.Start());

  WakeAt(8, 4, 59, 0);    // the first wake-up handles its minute, 08:04, entered late
  WakeAt(8, 5, 0, 1000);  // 08:05: the task starts
  WakeAt(8, 5, 0, 1010);  // a second wake-up in the same second
  WakeAt(8, 5, 1, 2000);
  WakeAt(8, 5, 59, 60000);
  EXPECT_EQ(snapshots, 2);
  scheduler.Stop();

  EXPECT_EQ(calls.Entries(),
            (std::vector<std::string>{kThreadStart, "Enabled()",
                                      VolumeCall(kOwnPid, 1.0f), PlayCall(1, "a.mp3"),
                                      LogCall("20240305 080500    任务开始播放，任务ID：1\r\n"),
                                      kThreadEnd}));
}

TEST_F(SchedulerTest, LogsTheMinutesPassedOverBeforeHandlingTheNewMinute) {
  tasks = {StartsAt("12:00", "9")};
  Scheduler scheduler(Parts(player));
  ASSERT_TRUE(scheduler.Start());
  WakeAt(10, 0, 30, 0);
  calls.Clear();

  WakeAt(12, 0, 31, 1000);  // the clock was set forward two hours
  scheduler.Stop();

  EXPECT_EQ(calls.Entries(),
            (std::vector<std::string>{LogCall("20240305 120031    时间跳变，跳过119分钟未检查\r\n"),
                                      VolumeCall(kOwnPid, 1.0f),
                                      PlayCall(1, "a.mp3"),
                                      LogCall("20240305 120031    任务开始播放，任务ID：9\r\n"),
                                      kThreadEnd}));
}

// A failure in one minute loses that minute only; it is not retried, and the
// next minute is handled as usual.
TEST_F(SchedulerTest, AFailingMinuteDoesNotEndTheThreadAndIsNotRetried) {
  ThrowingPlayer throwingPlayer(calls);
  tasks = {StartsAt("8:05", "1"), StartsAt("8:06", "2")};
  Scheduler scheduler(Parts(throwingPlayer));
  ASSERT_TRUE(scheduler.Start());

  snapshotThrows = true;
  WakeAt(8, 4, 0, 0);
  snapshotThrows = false;
  WakeAt(8, 4, 59, 59000);
  WakeAt(8, 5, 0, 60000);
  WakeAt(8, 5, 1, 61000);
  WakeAt(8, 5, 59, 119000);
  WakeAt(8, 6, 0, 120000);
  scheduler.Stop();

  EXPECT_EQ(snapshots, 3);
  EXPECT_EQ(calls.Entries(),
            (std::vector<std::string>{kThreadStart, "Enabled()", VolumeCall(kOwnPid, 1.0f),
                                      PlayCall(1, "a.mp3"), "Enabled()",
                                      VolumeCall(kOwnPid, 1.0f), PlayCall(1, "a.mp3"),
                                      kThreadEnd}));
}

// The program started inside the minute: the task that ends now was never
// played by it, and the PC that was just switched on is not switched off.
TEST_F(SchedulerTest, TheMinuteOfTheStartOnlyStartsTasks) {
  TaskRow ending = StartsAt("7:00", "1");
  ending.Cell(Column::EndTime) = "17:30";
  tasks = {ending, StartsAt("17:30", "2")};
  powerOff.Set(true, "17", "30");
  Scheduler scheduler(Parts(player));
  ASSERT_TRUE(scheduler.Start());

  WakeAt(17, 30, 20, 0);
  scheduler.Stop();

  EXPECT_EQ(calls.Entries(),
            (std::vector<std::string>{kThreadStart, VolumeCall(kOwnPid, 1.0f), PlayCall(1, "a.mp3"),
                                      LogCall("20240305 173020    任务开始播放，任务ID：2\r\n"),
                                      kThreadEnd}));
}

size_t ShutDowns(const CallJournal& calls) { return static_cast<size_t>(calls.Count(ShutDownCall())); }

// Booted at 17:30:20 with the power-off at 17:30: no shutdown then, nor
// after waking from a sleep into 17:30 the next day; the day after, running
// through 17:30, it shuts down.
TEST_F(SchedulerTest, PowersOffOnlyInAMinuteWhoseBeginningItSaw) {
  powerOff.Set(true, "17", "30");
  Scheduler scheduler(Parts(player));
  ASSERT_TRUE(scheduler.Start());
  auto wakeOn = [&](int day, int hour, int minute, int second, int64_t monotonicMs) {
    clock.Set(At(2024, 3, day, hour, minute, second, 2), monotonicMs);
    waiter.Step();
  };
  constexpr int64_t kDay = 86400000;

  wakeOn(5, 17, 30, 20, 0);
  wakeOn(5, 17, 30, 21, 1000);
  EXPECT_EQ(ShutDowns(calls), 0u) << "shut down in the minute of the start";

  wakeOn(6, 17, 29, 50, kDay);
  wakeOn(6, 17, 30, 40, kDay + 50000);  // asleep in between
  EXPECT_EQ(ShutDowns(calls), 0u) << "shut down in the minute of the wake-up";

  wakeOn(7, 17, 29, 59, 2 * kDay);
  wakeOn(7, 17, 30, 0, 2 * kDay + 1000);
  scheduler.Stop();
  EXPECT_EQ(ShutDowns(calls), 1u);
}

TEST_F(SchedulerTest, StopEndsAWaitingThreadAndRunsTheEndHookOnIt) {
  std::thread::id startThread, endThread;
  SchedulerParts parts = Parts(player);
  parts.onThreadStart = [&] { startThread = std::this_thread::get_id(); };
  parts.onThreadEnd = [&] { endThread = std::this_thread::get_id(); };
  Scheduler scheduler(std::move(parts));
  ASSERT_TRUE(scheduler.Start());
  WakeAt(8, 0, 0, 0);

  scheduler.Stop();  // joins: both hooks have run once it returns

  EXPECT_NE(startThread, std::thread::id());
  EXPECT_NE(startThread, std::this_thread::get_id());
  EXPECT_EQ(endThread, startThread);
  scheduler.Stop();  // a second stop is harmless
}

TEST_F(SchedulerTest, StopBeforeStartAndDestructionWithoutStopAreHarmless) {
  {
    Scheduler never(Parts(player));
    never.Stop();
  }
  {
    Scheduler running(Parts(player));
    ASSERT_TRUE(running.Start());
  }  // the destructor stops and joins
  EXPECT_EQ(calls.Entries().back(), kThreadEnd);
}

// A minute reads the rows its snapshot's index names, never the others:
// here every row's texts name 08:05, but the index (built from other texts)
// names only the third row (and one that is not there), and for 08:06. A
// scan of the rows would stop and start all three at 08:05.
TEST_F(SchedulerTest, AMinuteReadsOnlyTheRowsTheIndexNamesForIt) {
  auto snapshot = std::make_shared<ScheduleSnapshot>();
  TaskRows rows;
  for (const char* id : {"1", "2", "3"}) {
    TaskRow row = StartsAt("8:05", id);
    row.Cell(Column::EndTime) = "8:05";
    rows.push_back(row);
  }
  rows.shrink_to_fit();  // a read past the rows is caught by the address sanitizer
  snapshot->rows = std::make_shared<const TaskRows>(std::move(rows));
  // A fourth row in the index, not among the rows, is passed over.
  snapshot->starts = MinuteIndex({StartsAt("", "a"), StartsAt("", "b"), StartsAt("8:06", "c"), StartsAt("8:06", "d")},
                                 Column::StartTime);
  snapshot->ends = MinuteIndex(TaskRows(3), Column::EndTime);
  SchedulerParts parts = Parts(player);
  parts.takeSnapshot = [&] {
    ++snapshots;
    return std::shared_ptr<const ScheduleSnapshot>(snapshot);
  };
  Scheduler scheduler(std::move(parts));
  ASSERT_TRUE(scheduler.Start());
  WakeAt(8, 4, 59, 0);
  WakeAt(8, 5, 0, 1000);
  WakeAt(8, 5, 30, 31000);
  const std::vector<std::string> atEightFive = calls.Entries();
  WakeAt(8, 5, 59, 60000);
  WakeAt(8, 6, 0, 61000);
  scheduler.Stop();

  EXPECT_EQ(atEightFive, (std::vector<std::string>{kThreadStart, "Enabled()"}));
  EXPECT_EQ(snapshots, 3);  // 08:04, 08:05, 08:06: once a minute, not once a second
  EXPECT_EQ(calls.Entries(),
            (std::vector<std::string>{kThreadStart, "Enabled()", "Enabled()", VolumeCall(kOwnPid, 1.0f),
                                      PlayCall(1, "a.mp3"),
                                      LogCall("20240305 080600    任务开始播放，任务ID：3\r\n"), kThreadEnd}));
}

// A moved program folder: the player gets the path where the file is now.
TEST_F(SchedulerTest, PlaysTheMusicWhereItsPathLeadsNow) {
  tasks = {StartsAt("8:05", "1")};
  SchedulerParts parts = Parts(player);
  parts.minuteCheck.musicPathFor = [](const std::string& stored) { return "E:\\own\\" + stored; };
  Scheduler scheduler(std::move(parts));
  ASSERT_TRUE(scheduler.Start());
  WakeAt(8, 5, 0, 0);
  scheduler.Stop();
  const std::vector<std::string> seen = calls.Entries();
  EXPECT_NE(std::find(seen.begin(), seen.end(), PlayCall(1, "E:\\own\\a.mp3")), seen.end());
}

// Arming: the scheduler gets the start of the coming minute ready in the
// lead before it, once, and the minute check's own calls stay as they were.
class ArmingTest : public SchedulerTest {
 protected:
  SchedulerParts ArmingParts() {
    SchedulerParts parts = Parts(player);
    parts.armLeadSeconds = kArmLeadSeconds;
    return parts;
  }
  // What the journal holds between the thread's two hooks.
  std::vector<std::string> Seen() {
    std::vector<std::string> seen = calls.Entries();
    std::erase(seen, kThreadStart);
    std::erase(seen, kThreadEnd);
    std::erase(seen, std::string("Enabled()"));
    std::erase_if(seen, [](const std::string& c) { return c.starts_with("AppendLog("); });
    return seen;
  }
  const std::string kStart = PlayCall(1, "a.mp3"), kVolume = VolumeCall(kOwnPid, 1.0f);
};

TEST_F(ArmingTest, ArmsOnceInTheLeadAndClosesTheArmAfterTheStart) {
  tasks = {StartsAt("8:05", "1")};
  Scheduler scheduler(ArmingParts());
  ASSERT_TRUE(scheduler.Start());
  WakeAt(8, 4, 53, 0);  // handles 08:04, entered late
  WakeAt(8, 4, 54, 1000);
  EXPECT_EQ(Seen(), std::vector<std::string>{}) << "armed before the lead";
  WakeAt(8, 4, 55, 2000);
  WakeAt(8, 4, 56, 3000);
  WakeAt(8, 4, 59, 6000);
  EXPECT_EQ(Seen(), std::vector<std::string>{ArmCall(1, "a.mp3")});
  EXPECT_EQ(player.LastArmStartsInMs(), 4998) << "armed at 08:04:55.002";
  WakeAt(8, 5, 0, 7000);
  scheduler.Stop();
  EXPECT_EQ(Seen(), (std::vector<std::string>{ArmCall(1, "a.mp3"), kVolume, kStart, DropArmCall()}));
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"20240305 080500    任务开始播放，任务ID：1\r\n"});
}

// What the table says at the boundary decides; the arm is dropped before
// the minute check when it no longer matches.
struct ChangeCase {
  const char* name;
  void (*change)(TaskRows& tasks);
  bool armUsable;
};

const ChangeCase kChanges[] = {
    {"Unchanged", [](TaskRows&) {}, true},
    {"Unticked", [](TaskRows& t) { t[0].stateImage = StateImageForFlag(0); }, false},
    {"Deleted", [](TaskRows& t) { t.clear(); }, false},
    {"OtherFile", [](TaskRows& t) { t[0].Cell(Column::MusicPath) = "b.mp3"; }, false},
    {"OtherLoopCount", [](TaskRows& t) { t[0].Cell(Column::LoopCount) = "2"; }, false},
    {"MovedToAnotherMinute", [](TaskRows& t) { t[0].Cell(Column::StartTime) = "8:06"; }, false},
    {"ALaterRowNowStartsToo", [](TaskRows& t) { t.push_back(StartsAt("8:05", "2")); }, false},
    {"OnlyTheVolumeChanged", [](TaskRows& t) { t[0].Cell(Column::Volume) = "40"; }, true},
};

class ArmChangeTest : public ArmingTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ArmChangeTest, TheArmIsUsedOnlyWhenTheTableStillSaysSo) {
  tasks = {StartsAt("8:05", "1")};
  Scheduler scheduler(ArmingParts());
  ASSERT_TRUE(scheduler.Start());
  WakeAt(8, 4, 57, 0);
  GetParam().change(tasks);
  WakeAt(8, 5, 0, 3000);
  scheduler.Stop();
  const std::vector<std::string> seen = Seen();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front(), ArmCall(1, "a.mp3"));
  // Closed once: before the check when the table changed, after it when
  // the check could use it.
  ASSERT_EQ(std::count(seen.begin(), seen.end(), DropArmCall()), 1);
  const size_t dropAt = size_t(std::find(seen.begin(), seen.end(), DropArmCall()) - seen.begin());
  if (GetParam().armUsable) {
    EXPECT_EQ(dropAt, seen.size() - 1);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), kStart), 1);
  } else {
    EXPECT_EQ(dropAt, 1u) << "the changed arm was dropped after the start";
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, ArmChangeTest, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArmingTest, ArmsTheLaterRowOfOneMinuteAndTheMinuteStillStartsBoth) {
  TaskRow second = StartsAt("8:05", "2");
  second.Cell(Column::MusicPath) = "b.mp3";
  tasks = {StartsAt("8:05", "1"), second};
  Scheduler scheduler(ArmingParts());
  ASSERT_TRUE(scheduler.Start());
  WakeAt(8, 4, 58, 0);
  WakeAt(8, 5, 0, 2000);
  scheduler.Stop();
  EXPECT_EQ(Seen(), (std::vector<std::string>{ArmCall(1, "b.mp3"), kVolume, kStart, kVolume,
                                              PlayCall(1, "b.mp3"), DropArmCall()}));
}

TEST_F(ArmingTest, ATaskThatDoesNotPlayThatDayIsNotArmed) {
  tasks = {StartsAt("0:00", "1")};
  SchedulerParts parts = ArmingParts();
  std::vector<int> daysAsked;
  parts.playsOn = [&](const TaskRow&, const LocalTime& minute) {
    daysAsked.push_back(minute.day);
    return false;
  };
  Scheduler scheduler(std::move(parts));
  ASSERT_TRUE(scheduler.Start());
  WakeAt(23, 59, 56, 0);
  scheduler.Stop();
  EXPECT_EQ(Seen(), std::vector<std::string>{});
  EXPECT_EQ(daysAsked, std::vector<int>{6}) << "the day asked about is that of the coming minute, tomorrow";
}

TEST_F(ArmingTest, AClockSetBackOutOfTheLeadDropsTheArm) {
  tasks = {StartsAt("8:05", "1")};
  Scheduler scheduler(ArmingParts());
  ASSERT_TRUE(scheduler.Start());
  WakeAt(8, 4, 57, 0);
  WakeAt(8, 4, 20, 1000);  // handled already: the gate lets it pass
  scheduler.Stop();
  EXPECT_EQ(Seen(), (std::vector<std::string>{ArmCall(1, "a.mp3"), DropArmCall()}));
}

// The volumes' first use costs a while on some systems: the sound is got
// ready in the lead, after the arm (its start counted from the clock read
// before), once per coming start and only for one.
TEST_F(ArmingTest, TheSoundIsGotReadyInTheLeadOfAMinuteWithAStartOnly) {
  tasks = {StartsAt("8:05", "1")};
  SchedulerParts parts = ArmingParts();
  parts.prepareSound = [&] { calls.Add("PrepareSound()"); };
  Scheduler scheduler(std::move(parts));
  ASSERT_TRUE(scheduler.Start());
  WakeAt(8, 4, 50, 0);
  WakeAt(8, 4, 55, 5000);
  WakeAt(8, 4, 56, 6000);
  WakeAt(8, 5, 0, 10000);
  WakeAt(8, 5, 55, 65000);  // nothing starts at 08:06
  scheduler.Stop();
  EXPECT_EQ(Seen(), (std::vector<std::string>{ArmCall(1, "a.mp3"), "PrepareSound()", kVolume, kStart, DropArmCall()}));
}

TEST_F(ArmingTest, NothingIsArmedWhenNoTaskStartsInTheComingMinute) {
  tasks = {StartsAt("8:06", "1")};
  Scheduler scheduler(ArmingParts());
  ASSERT_TRUE(scheduler.Start());
  WakeAt(8, 4, 50, 0);
  WakeAt(8, 4, 56, 6000);
  WakeAt(8, 4, 57, 7000);
  scheduler.Stop();
  EXPECT_EQ(snapshots, 2) << "one for 08:04, one for the lead of 08:05, no more";
  EXPECT_EQ(Seen(), std::vector<std::string>{});
}

TEST(SteadySecondWaiter, StopEndsAWaitInProgressAndEveryLaterOne) {
  FakeClock clock;
  clock.Set(At(2024, 3, 5, 8, 0, 0, 0), 0);  // a whole second to wait
  SteadySecondWaiter waiter(clock);
  std::atomic<int> result{-1};
  std::thread sleeper([&] { result = waiter.WaitForNextSecond() ? 1 : 0; });
  waiter.Stop();
  sleeper.join();
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(waiter.WaitForNextSecond());
}

TEST(SteadySecondWaiter, WakesAtTheNextBoundaryOfItsClock) {
  FakeClock clock;
  clock.Set(At(2024, 3, 5, 8, 0, 0, 999), 0);  // the boundary is a millisecond away
  SteadySecondWaiter waiter(clock);
  EXPECT_TRUE(waiter.WaitForNextSecond());
}

}  // namespace
}  // namespace qom
