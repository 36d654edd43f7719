// The scheduler's real thread, driven one wake-up at a time by a fake waiter.
#include "schedule/scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "audio/audible_broadcast.h"
#include "audio/capture_output.h"
#include "audio/forwarding_output.h"
#include "audio/player_slot.h"
#include "common/gbk_literals.h"
#include "schedule/journal_zone_bell.h"
#include "schedule/steady_second_waiter.h"
#include "support/fake_endpoint_volume.h"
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
  PlayResult PlayMusic(int32_t loopCount, const std::string& path) override {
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
  snapshot->tasks = CompileTasks(rows);
  snapshot->tasks.shrink_to_fit();
  // A fourth row in the index, not among the rows, is passed over.
  snapshot->starts = MinuteIndex(
      CompileTasks({StartsAt("", "a"), StartsAt("", "b"), StartsAt("8:06", "c"), StartsAt("8:06", "d")}),
      &Task::startMinute);
  snapshot->ends = MinuteIndex(CompileTasks(TaskRows(3)), &Task::endMinute);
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
  parts.dayRuleInsteadOfCalendar = [&](const Task&, const LocalTime& minute) {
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

// The zones are armed in the same lead, just before the local player and
// by the same clock reading, start with the start, and what is left of the
// arm is closed after it as the player's is.
TEST_F(ArmingTest, TheZonesAreArmedStartedAndDroppedWithThePlayer) {
  JournalZoneBell zones(calls);
  tasks = {StartsAt("8:05", "1")};
  tasks[0].zones = {0, 2};
  SchedulerParts parts = ArmingParts();
  parts.minuteCheck.zones = &zones;
  Scheduler scheduler(std::move(parts));
  ASSERT_TRUE(scheduler.Start());
  WakeAt(8, 4, 55, 2000);
  WakeAt(8, 5, 0, 7000);
  scheduler.Stop();
  EXPECT_EQ(Seen(), (std::vector<std::string>{Call("ZoneArm", "1 4998"), ArmCall(1, "a.mp3"), kVolume, kStart,
                                              Call("ZoneStart", "1 0,2"), DropArmCall(), Call("ZoneDrop")}));
}

// A task on zones alone arms only its zones.
TEST_F(ArmingTest, ATaskOnZonesAloneArmsNoLocalPlayer) {
  JournalZoneBell zones(calls);
  tasks = {StartsAt("8:05", "1")};
  tasks[0].zones = {2};
  SchedulerParts parts = ArmingParts();
  parts.minuteCheck.zones = &zones;
  Scheduler scheduler(std::move(parts));
  ASSERT_TRUE(scheduler.Start());
  WakeAt(8, 4, 55, 2000);
  WakeAt(8, 5, 0, 7000);
  scheduler.Stop();
  EXPECT_EQ(Seen(), (std::vector<std::string>{Call("ZoneArm", "1 4998"), Call("ZoneStart", "1 2"), DropArmCall(),
                                              Call("ZoneDrop")}));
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

// What plays after the clock leaves a playing bell's run behind: an endless
// task of 12:00 to 12:02 started at 12:00; then the PC sleeps, wakes late
// or the clock is moved. Whenever minutes were passed over or a minute is
// entered late, a run that no longer covers the present minute is stopped
// as its end stops it; one that still does plays on.
struct Wake {
  int day;  // of March 2024
  int hour, minute, second;
  int64_t monotonicMs;
};

struct LeftRunCase {
  const char* name;
  std::vector<Wake> after;  // the wake-ups after the start's minute
  bool stillPlaying;
  std::vector<std::string> lines;  // logged after the start
};

const LeftRunCase kLeftRuns[] = {
    {"SleepOverTheEnd",
     {{5, 12, 1, 0, 60000}, {5, 12, 6, 10, 61000}},
     false,
     {"20240305 120610    时间跳变，跳过4分钟未检查\r\n", "20240305 120610    任务停止播放，任务ID：1\r\n"}},
    {"WakeInsideTheEndMinute",
     {{5, 12, 1, 0, 60000}, {5, 12, 2, 40, 61000}},
     false,
     {"20240305 120240    任务停止播放，任务ID：1\r\n"}},
    {"ClockForwardOverTheEnd",
     {{5, 12, 0, 30, 30000}, {5, 12, 30, 0, 31000}},
     false,
     {"20240305 123000    时间跳变，跳过29分钟未检查\r\n", "20240305 123000    任务停止播放，任务ID：1\r\n"}},
    {"ClockForwardWithinTheRun",
     {{5, 12, 1, 45, 2000}},
     true,
     {}},
    {"ClockBackBeforeTheStart",
     {{5, 12, 1, 0, 60000}, {5, 11, 40, 0, 61000}, {5, 11, 40, 1, 62000}},
     true,
     {}},
    {"ClockBackADay",
     {{5, 12, 1, 0, 60000}, {4, 12, 3, 0, 61000}},
     true,
     {}},
};

class LeftRunTest : public SchedulerTest, public ::testing::WithParamInterface<LeftRunCase> {};

TEST_P(LeftRunTest, ARunTheClockLeftBehindIsStoppedAndOnlyThen) {
  const LeftRunCase& c = GetParam();
  TaskRow endless = StartsAt("12:00", "1");
  endless.Cell(Column::EndTime) = "12:02";
  endless.Cell(Column::LoopCount) = "0";
  tasks = {endless};
  powerOff.Set(true, "12", "2");  // never in a minute entered late
  Scheduler scheduler(Parts(player));
  ASSERT_TRUE(scheduler.Start());
  WakeAt(11, 59, 59, -1000);
  WakeAt(12, 0, 0, 0);
  ASSERT_EQ(player.GetPlayState(), FakePlayer::kPlaying);
  const size_t startLines = log.Lines().size();
  for (const Wake& w : c.after) {
    clock.Set(At(2024, 3, w.day, w.hour, w.minute, w.second, 0), w.monotonicMs);
    waiter.Step();
  }
  scheduler.Stop();

  EXPECT_EQ(player.GetPlayState() == FakePlayer::kPlaying, c.stillPlaying);
  const std::vector<std::string> lines = log.Lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(startLines), lines.end()), c.lines);
  EXPECT_EQ(calls.Count(EndMusicCall()), c.stillPlaying ? 0 : 1);
  EXPECT_EQ(calls.Count(ShutDownCall()), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LeftRunTest, ::testing::ValuesIn(kLeftRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// A run over the present minute that another start or a test playback took
// the player from is left alone: nothing to stop, nothing to say.
TEST_F(SchedulerTest, ARunLeftBehindWhoseMusicWasReplacedEndsQuietly) {
  TaskRow endless = StartsAt("12:00", "1");
  endless.Cell(Column::EndTime) = "12:02";
  endless.Cell(Column::LoopCount) = "0";
  tasks = {endless};
  Scheduler scheduler(Parts(player));
  ASSERT_TRUE(scheduler.Start());
  WakeAt(11, 59, 59, -1000);
  WakeAt(12, 0, 0, 0);
  player.PlayMusic(1, "test.mp3");  // 测试音乐
  WakeAt(12, 6, 10, 1000);
  scheduler.Stop();
  EXPECT_EQ(player.GetPlayState(), FakePlayer::kPlaying);
  EXPECT_EQ(calls.Count(EndMusicCall()), 0);
  EXPECT_EQ(log.Lines().back(), "20240305 120610    时间跳变，跳过5分钟未检查\r\n");
}

// Started at 00:00:02: the task of 23:59 to 00:01 did not start in this
// run, and its end must not stop the test playback that plays now.
TEST_F(SchedulerTest, TheEndOfATaskThisRunDidNotStartStopsNothing) {
  TaskRow overnight = StartsAt("23:59", "3");
  overnight.Cell(Column::EndTime) = "0:01";
  tasks = {overnight};
  Scheduler scheduler(Parts(player));
  ASSERT_TRUE(scheduler.Start());
  WakeAt(0, 0, 2, 0);
  player.PlayMusic(1, "test.mp3");
  WakeAt(0, 0, 40, 38000);
  WakeAt(0, 1, 0, 58000);
  scheduler.Stop();
  EXPECT_EQ(player.GetPlayState(), FakePlayer::kPlaying);
  EXPECT_EQ(calls.Count(EndMusicCall()), 0);
  EXPECT_EQ(log.Lines(), std::vector<std::string>{});
}

// A (8:00-8:05) is cut by B (8:03-8:10): at 8:05 A's end leaves B playing;
// B's own end stops it.
TEST_F(SchedulerTest, AnEndStopsOnlyTheMusicItsOwnStartPlays) {
  TaskRow a = StartsAt("8:00", "1"), b = StartsAt("8:03", "2");
  a.Cell(Column::EndTime) = "8:05";
  b.Cell(Column::EndTime) = "8:10";
  a.Cell(Column::LoopCount) = b.Cell(Column::LoopCount) = "0";
  tasks = {a, b};
  Scheduler scheduler(Parts(player));
  ASSERT_TRUE(scheduler.Start());
  int64_t monotonicMs = 0;
  const auto runMinutes = [&](int first, int last) {  // minutes of the day
    for (int minute = first; minute <= last; ++minute) {
      for (int second : {0, 20, 40}) {
        WakeAt(minute / 60, minute % 60, second, monotonicMs);
        monotonicMs += 20000;
      }
    }
  };
  runMinutes(7 * 60 + 59, 8 * 60 + 5);
  EXPECT_EQ(player.GetPlayState(), FakePlayer::kPlaying) << "A's end stopped B";
  EXPECT_EQ(calls.Count(EndMusicCall()), 0);
  runMinutes(8 * 60 + 6, 8 * 60 + 10);
  scheduler.Stop();
  EXPECT_NE(player.GetPlayState(), FakePlayer::kPlaying);
  EXPECT_EQ(calls.Count(EndMusicCall()), 1);
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"20240305 080000    任务开始播放，任务ID：1\r\n",
                                                   "20240305 080300    任务开始播放，任务ID：2\r\n",
                                                   "20240305 081000    任务停止播放，任务ID：2\r\n"}));
}

// The armed start's music is fed to the device by the arm's own thread from
// shortly before the boundary: the task's volume and the unmute are set
// before its first sample, not when the start at the boundary comes.
TEST_F(ArmingTest, NoSampleOfTheArmedMusicReachesTheOutputBeforeItsVolumeAndUnmute) {
  // The output journals its writes beside the volumes' calls.
  class JournalingOutput final : public ForwardingOutput {
   public:
    JournalingOutput(std::unique_ptr<AudioOutput> inner, CallJournal& journal)
        : ForwardingOutput(std::move(inner)), _journal(journal) {}
    bool Write(std::span<const int16_t> samples) override {
      const bool music = std::any_of(samples.begin(), samples.end(), [](int16_t v) { return v != 0; });
      _journal.Add(Call("Write", music ? "music" : "silence"));
      return ForwardingOutput::Write(samples);
    }

   private:
    CallJournal& _journal;
  };
  CaptureRecorder recorder;
  const AudioOutputFactory captured = recorder.Factory();
  const std::vector<int16_t> music(4096, 1200);
  PlayerSlot slot(
      [&music](const std::string& path) -> std::unique_ptr<PcmDecoder> {
        class Decoder final : public PcmDecoder {
         public:
          explicit Decoder(const std::vector<int16_t>& samples) : _samples(samples) {}
          PcmFormat Format() const override { return {8000, 1}; }
          bool Decode(PcmChunk& chunk) override {
            if (_done) return false;
            _done = true;
            chunk = {{8000, 1}, _samples};
            return true;
          }

         private:
          const std::vector<int16_t>& _samples;
          bool _done = false;
        };
        if (path != "a.mp3") return nullptr;
        return std::make_unique<Decoder>(music);
      },
      [&] { return std::make_unique<JournalingOutput>(captured(), calls); });
  FakeEndpointVolume endpoint{calls};
  endpoint.now = {true, 0.5f};
  AudibleBroadcast audible(&endpoint);
  PlaybackEndWatch watch(slot, audible);
  TaskRow row = StartsAt("8:05", "1");
  row.Cell(Column::Volume) = "40";
  tasks = {row};
  SchedulerParts parts = Parts(watch);
  parts.armLeadSeconds = kArmLeadSeconds;
  parts.minuteCheck.audible = &audible;
  Scheduler scheduler(std::move(parts));
  ASSERT_TRUE(scheduler.Start());
  // 0.2 s before the boundary: the arm's lead begins at once.
  clock.Set(At(2024, 3, 5, 8, 4, 59, 800), 0);
  waiter.Step();
  ASSERT_TRUE(recorder.WaitForSamples(music.size(), std::chrono::seconds(10)));
  WakeAt(8, 5, 0, 200);
  scheduler.Stop();

  const std::vector<std::string> seen = calls.Entries();
  const auto at = [&seen](const std::string& call) {
    return std::find(seen.begin(), seen.end(), call) - seen.begin();
  };
  const auto firstWrite = std::find_if(seen.begin(), seen.end(),
                                       [](const std::string& c) { return c.starts_with("Write("); }) - seen.begin();
  ASSERT_LT(at(SetMutedCall(false)), static_cast<std::ptrdiff_t>(seen.size()));
  ASSERT_LT(at(VolumeCall(kOwnPid, 0.4f)), static_cast<std::ptrdiff_t>(seen.size()));
  EXPECT_LT(at(SetMutedCall(false)), firstWrite);
  EXPECT_LT(at(VolumeCall(kOwnPid, 0.4f)), firstWrite);
  EXPECT_LT(firstWrite, at(Call("Write", "music")));
  EXPECT_EQ(calls.Count(VolumeCall(kOwnPid, 0.4f)), 1) << "set again at the boundary";
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"20240305 080500    任务开始播放，任务ID：1\r\n",
                                                   "20240305 080500    系统音量已静音，已为广播取消静音\r\n"}));
}

std::string TimeText(const std::optional<LocalTime>& t) {
  if (!t) return "the next second";
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t->year, t->month, t->day, t->hour,
                t->minute, t->second, t->millisecond);
  return text;
}

// What the thread sleeps until after a wake-up, by the table: the lead of
// a minute in which a task is heard to start, otherwise the next minute
// (where ends, unticked starts and the power-off are handled).
struct PlannedWakeCase {
  const char* name;
  TaskRows tasks;
  int hour, minute, second;
  std::string due;
};

TaskRow Unticked(TaskRow row) {
  row.stateImage = StateImageForFlag(0);
  return row;
}

TaskRow EndsAt(std::string end, std::string id) {
  TaskRow row = StartsAt("7:00", std::move(id));
  row.Cell(Column::EndTime) = std::move(end);
  return row;
}

const PlannedWakeCase kPlannedWakeCases[] = {
    {"EmptyTable", {}, 8, 4, 10, "2024-03-05 08:05:00.000"},
    {"AStartInTheNextMinute", {StartsAt("8:05", "1")}, 8, 4, 10, "2024-03-05 08:04:55.000"},
    {"AStartInTheLead", {StartsAt("8:05", "1")}, 8, 4, 55, "2024-03-05 08:05:00.000"},
    {"AStartLaterOn", {StartsAt("8:06", "1")}, 8, 4, 10, "2024-03-05 08:05:00.000"},
    {"AnEndOnly", {EndsAt("8:05", "1")}, 8, 4, 10, "2024-03-05 08:05:00.000"},
    {"AnUntickedStart", {Unticked(StartsAt("8:05", "1"))}, 8, 4, 10, "2024-03-05 08:05:00.000"},
    {"AStartAtMidnight", {StartsAt("0:00", "1")}, 23, 59, 10, "2024-03-05 23:59:55.000"},
    {"IntoTheNextDay", {StartsAt("0:00", "1")}, 23, 59, 55, "2024-03-06 00:00:00.000"},
};

class PlannedWakeTest : public ArmingTest, public ::testing::WithParamInterface<PlannedWakeCase> {};

TEST_P(PlannedWakeTest, SleepsUntilWhatTheTableHasDue) {
  tasks = GetParam().tasks;
  Scheduler scheduler(ArmingParts());
  ASSERT_TRUE(scheduler.Start());
  WakeAt(GetParam().hour, GetParam().minute, GetParam().second, 0);
  EXPECT_EQ(TimeText(waiter.Due()), GetParam().due);
  scheduler.Stop();
}

INSTANTIATE_TEST_SUITE_P(Cases, PlannedWakeTest, ::testing::ValuesIn(kPlannedWakeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Through the planned wake-ups alone a start is armed in its lead and
// rings in the first second of its minute.
TEST_F(ArmingTest, TheStartRingsAtItsBoundaryThroughThePlannedWakeUpsAlone) {
  tasks = {StartsAt("8:05", "1")};
  Scheduler scheduler(ArmingParts());
  ASSERT_TRUE(scheduler.Start());
  WakeAt(8, 3, 10, 0);
  EXPECT_EQ(TimeText(waiter.Due()), "2024-03-05 08:04:00.000");
  WakeAt(8, 4, 0, 50000);
  EXPECT_EQ(TimeText(waiter.Due()), "2024-03-05 08:04:55.000");
  WakeAt(8, 4, 55, 105000);
  EXPECT_EQ(TimeText(waiter.Due()), "2024-03-05 08:05:00.000");
  WakeAt(8, 5, 0, 110000);
  EXPECT_EQ(TimeText(waiter.Due()), "2024-03-05 08:06:00.000");
  scheduler.Stop();
  EXPECT_EQ(Seen(), (std::vector<std::string>{ArmCall(1, "a.mp3"), kVolume, kStart, DropArmCall()}));
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"20240305 080500    任务开始播放，任务ID：1\r\n"});
}

// A task added for the coming minute: the program wakes the thread, which
// then sleeps until that minute's lead instead of its start.
TEST_F(ArmingTest, AWakeUpAfterATableChangePlansAnew) {
  Scheduler scheduler(ArmingParts());
  ASSERT_TRUE(scheduler.Start());
  WakeAt(8, 4, 10, 0);
  EXPECT_EQ(TimeText(waiter.Due()), "2024-03-05 08:05:00.000");
  tasks = {StartsAt("8:05", "1")};
  scheduler.WakeUp();
  EXPECT_EQ(waiter.EarlyWakes(), 1);
  EXPECT_TRUE(waiter.WakesAt(At(2024, 3, 5, 8, 4, 20, 2))) << "the wait ends before its due time";
  WakeAt(8, 4, 20, 10000);
  EXPECT_EQ(TimeText(waiter.Due()), "2024-03-05 08:04:55.000");
  EXPECT_FALSE(waiter.WakesAt(At(2024, 3, 5, 8, 4, 54, 2)));
  scheduler.Stop();
}

TEST_F(SchedulerTest, WakesEverySecondOnlyWhileSomethingCountsThem) {
  std::atomic<bool> counting{true};
  SchedulerParts parts = Parts(player);
  parts.secondsCounted = [&](const LocalTime&) { return counting.load(); };
  Scheduler scheduler(std::move(parts));
  ASSERT_TRUE(scheduler.Start());
  WakeAt(8, 4, 10, 0);
  EXPECT_EQ(TimeText(waiter.Due()), "2024-03-05 08:04:11.000");
  counting = false;
  WakeAt(8, 4, 11, 1000);
  EXPECT_EQ(TimeText(waiter.Due()), "2024-03-05 08:05:00.000");
  scheduler.Stop();
}

// A minute's sleep ends on time at the next minute, whose beginning is
// then seen (its power-off runs); the same wake-up forty seconds late, or
// after a suspend, enters the minute late.
struct PlannedSleepCase {
  const char* name;
  int second;
  int64_t monotonicMs;
  size_t shutDowns;
};

class PlannedSleepTest : public SchedulerTest, public ::testing::WithParamInterface<PlannedSleepCase> {};

TEST_P(PlannedSleepTest, TheMinuteAfterAPlannedSleepIsSeenBeginningOnlyOnTime) {
  powerOff.Set(true, "8", "5");
  Scheduler scheduler(Parts(player));
  ASSERT_TRUE(scheduler.Start());
  WakeAt(8, 4, 0, 0);
  ASSERT_EQ(TimeText(waiter.Due()), "2024-03-05 08:05:00.000");
  WakeAt(8, 5, GetParam().second, GetParam().monotonicMs);
  scheduler.Stop();
  EXPECT_EQ(ShutDowns(calls), GetParam().shutDowns);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlannedSleepTest,
                         ::testing::Values(PlannedSleepCase{"OnTime", 0, 60000, 1},
                                           PlannedSleepCase{"AFewSecondsLate", 4, 64000, 1},
                                           PlannedSleepCase{"FortySecondsLate", 40, 100000, 0},
                                           PlannedSleepCase{"Suspended", 0, 20000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SteadySecondWaiter, AnEarlyWakeBeforeTheWaitEndsItAtOnce) {
  FakeClock clock;
  clock.Set(At(2024, 3, 5, 8, 0, 0, 2), 0);
  SteadySecondWaiter waiter(clock);
  waiter.WakeEarly();
  EXPECT_TRUE(waiter.WaitUntil(At(2024, 3, 5, 8, 1, 0)));  // a minute off: ended by the early wake
  waiter.Stop();
  EXPECT_FALSE(waiter.WaitUntil(At(2024, 3, 5, 8, 1, 0)));
}

TEST(SteadySecondWaiter, ADueTimePassedEndsTheWaitAtOnce) {
  FakeClock clock;
  clock.Set(At(2024, 3, 5, 8, 0, 5, 2), 0);
  SteadySecondWaiter waiter(clock);
  EXPECT_TRUE(waiter.WaitUntil(At(2024, 3, 5, 8, 0, 0)));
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
