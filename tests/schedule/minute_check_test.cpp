// The minute check against fakes: which tasks stop and start at a minute,
// with what loop count, path and volume, in what order, and what is logged.
#include "schedule/minute_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "support/fake_clock.h"
#include "support/fake_endpoint_volume.h"
#include "support/fake_log.h"
#include "support/fake_player.h"
#include "support/fake_power_control.h"
#include "support/fake_power_off_setting.h"
#include "support/fake_session_volume.h"
#include "schedule/minute_gate.h"
#include "tasks/music_path.h"

namespace qom {
namespace {

using namespace fakes;

constexpr uint32_t kOwnPid = 4242;
constexpr char kStamp[] = "20240305 080500";  // what the fixed clock reads

TaskRow Task(int32_t flag, std::string id, std::string start, std::string end,
             std::string loops = "1", std::string path = "a.mp3", std::string volume = "100") {
  TaskRow row;
  row.cells = {"", std::move(id), std::move(start), std::move(end), std::move(loops),
               std::move(path), std::move(volume)};
  row.stateImage = StateImageForFlag(flag);
  return row;
}

std::string Stopped(const std::string& id) {
  return LogCall(std::string(kStamp) + "    任务停止播放，任务ID：" + id + "\r\n");
}
std::string Started(const std::string& id) {
  return LogCall(std::string(kStamp) + "    任务开始播放，任务ID：" + id + "\r\n");
}
std::string Skipped(const std::string& id) {
  return LogCall(std::string(kStamp) + "    当前任务未启用，自动跳过，任务ID：" + id + "\r\n");
}
std::string Volume(float level) { return VolumeCall(kOwnPid, level); }

// The calls of a stop of an enabled task, in their order.
std::vector<std::string> StopCalls(const std::string& id) {
  return {PauseCall(), Stopped(id), Volume(1.0f)};
}
// The calls of a start of an enabled task.
std::vector<std::string> StartCalls(const std::string& id, float level, int32_t loops,
                                    const std::string& path = "a.mp3") {
  return {Volume(level), PlayCall(loops, path), Started(id)};
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> pieces) {
  std::vector<std::string> all;
  for (const auto& piece : pieces) all.insert(all.end(), piece.begin(), piece.end());
  return all;
}

struct PowerOffState {
  bool enabled = false;
  std::string hour = "0";
  std::string minute = "0";
};

struct MinuteCase {
  const char* name;
  TaskRows tasks;
  int hour;
  int minute;
  std::vector<std::string> expected;
  PowerOffState powerOff = {};
  MinuteEntry entry = MinuteEntry::AtItsBeginning;
};

// With the power-off box clear, only the box itself is read, first of all.
const std::string kPowerOffRead = "Enabled()";

const MinuteCase kCases[] = {
    {"SeveralTasksStartInTableOrder",
     {Task(1, "1", "8:05", "9:00", "1", "a.mp3", "50"), Task(1, "2", "9:05", "9:30"),
      Task(1, "3", "8:05", "9:00", "2", "b.mp3", "25")},
     8, 5,
     Join({{kPowerOffRead}, StartCalls("1", 0.5f, 1), StartCalls("3", 0.25f, 2, "b.mp3")})},

    // The ending task is below the starting one, yet it is stopped first, so
    // the new task is left playing at its own volume.
    {"EndsAreHandledBeforeStarts",
     {Task(1, "1", "8:05", "9:00", "1", "a.mp3", "70"), Task(1, "2", "7:00", "8:05")},
     8, 5,
     Join({{kPowerOffRead}, StopCalls("2"), StartCalls("1", 0.7f, 1)})},

    {"StartEqualToEndStopsThenStarts",
     {Task(1, "5", "8:05", "8:05", "1", "a.mp3", "40")},
     8, 5,
     Join({{kPowerOffRead}, StopCalls("5"), StartCalls("5", 0.4f, 1)})},

    // -1 is a row without a check box; any flag but 0 counts as enabled.
    {"EveryFlagButZeroIsEnabled",
     {Task(-1, "1", "7:00", "8:05"), Task(2, "2", "7:00", "8:05"), Task(-1, "3", "8:05", "9:00"),
      Task(2, "4", "8:05", "9:00")},
     8, 5,
     Join({{kPowerOffRead}, StopCalls("1"), StopCalls("2"), StartCalls("3", 1.0f, 1),
           StartCalls("4", 1.0f, 1)})},

    // Unticked while it played: at its end only the skip line, no pause.
    {"DisabledTaskIsSkippedAtEndAndStartWithoutTouchingPlayback",
     {Task(0, "1", "7:00", "8:05"), Task(0, "2", "8:05", "9:00"), Task(0, "3", "8:05", "8:05")},
     8, 5,
     {kPowerOffRead, Skipped("1"), Skipped("3"), Skipped("2"), Skipped("3")}},

    // 0, an empty cell and a cell that is no number become -1 (endless);
    // other negative counts are passed on as they are.
    {"LoopCounts",
     {Task(1, "1", "8:05", "", "3"), Task(1, "2", "8:05", "", "0"), Task(1, "3", "8:05", "", "-2"),
      Task(1, "4", "8:05", "", ""), Task(1, "5", "8:05", "", "abc")},
     8, 5,
     Join({{kPowerOffRead}, StartCalls("1", 1.0f, 3), StartCalls("2", 1.0f, -1),
           StartCalls("3", 1.0f, -2), StartCalls("4", 1.0f, -1), StartCalls("5", 1.0f, -1)})},

    // Levels outside 0..1 are passed on; the volume control refuses them.
    {"VolumesBecomeLevels",
     {Task(1, "1", "8:05", "", "1", "a.mp3", "50"), Task(1, "2", "8:05", "", "1", "a.mp3", "0"),
      Task(1, "3", "8:05", "", "1", "a.mp3", "150"), Task(1, "4", "8:05", "", "1", "a.mp3", "33"),
      Task(1, "5", "8:05", "", "1", "a.mp3", "")},
     8, 5,
     Join({{kPowerOffRead}, StartCalls("1", 0.5f, 1), StartCalls("2", 0.0f, 1),
           StartCalls("3", 1.5f, 1), StartCalls("4", static_cast<float>(33 / 100.0), 1),
           StartCalls("5", 0.0f, 1)})},

    // Leading zeros, a one-digit minute, a third part and full-width digits
    // all name 08:05; a full-width colon does not split, so "8：05" names nothing.
    {"TimeTextSpellings",
     {Task(1, "1", "8:05", ""), Task(1, "2", "08:05", ""), Task(1, "3", "8:5", ""),
      Task(1, "4", "8:05:30", ""), Task(1, "5", "８:０５", ""), Task(1, "6", "8:06", ""),
      Task(1, "7", "9:05", ""), Task(1, "8", "18:05", ""), Task(1, "9", "8：05", "")},
     8, 5,
     Join({{kPowerOffRead}, StartCalls("1", 1.0f, 1), StartCalls("2", 1.0f, 1),
           StartCalls("3", 1.0f, 1), StartCalls("4", 1.0f, 1), StartCalls("5", 1.0f, 1)})},

    {"PartsThatAreNoNumbersCountAsZero",
     {Task(1, "1", "x:y", ""), Task(1, "2", "0:0", ""), Task(1, "3", "8:05", "")},
     0, 0,
     Join({{kPowerOffRead}, StartCalls("1", 1.0f, 1), StartCalls("2", 1.0f, 1)})},

    {"PartsThatAreNoNumbersDoNotMatchOtherMinutes",
     {Task(1, "1", "x:y", "x:y")},
     8, 5,
     {kPowerOffRead}},

    // "8" and "" have no minute part and never match; the rows after them
    // are still handled. "8:" does have two parts: its empty minute part is
    // text to integer of "", which is 0, so it names 08:00.
    {"TextsWithoutMinutePart",
     {Task(1, "1", "8", "8"), Task(1, "2", "8:", "9:00"), Task(1, "3", "", ""),
      Task(1, "4", "8:00", "8:")},
     8, 0,
     Join({{kPowerOffRead}, StopCalls("4"), StartCalls("2", 1.0f, 1), StartCalls("4", 1.0f, 1)})},

    // The shutdown request returns at once; this minute's tasks still run.
    {"PowerOffMinuteStillStopsAndStartsTasks",
     {Task(1, "1", "7:30", "8:00"), Task(1, "2", "6:00", "7:30")},
     7, 30,
     Join({{"Enabled()", "HourText()", "MinuteText()", LogCall(std::string(kStamp) + "    定时关机\r\n"),
            ShutDownCall()},
           StopCalls("2"), StartCalls("1", 1.0f, 1)}),
     {true, "7", "30"}},

    {"PowerOffIsCheckedBeforeTheTasks",
     {Task(1, "1", "7:30", "")},
     7, 30,
     Join({{"Enabled()", "HourText()"}, StartCalls("1", 1.0f, 1)}),
     {true, "8", "30"}},

    {"TaskIdAndPathArePassedOnUnchanged",
     {Task(1, " 早操-1 ", "8:05", "", "1", "D:\\音乐\\晨 曲.mp3"), Task(0, "课间", "8:05", "")},
     8, 5,
     Join({{kPowerOffRead}, StartCalls(" 早操-1 ", 1.0f, 1, "D:\\音乐\\晨 曲.mp3"),
           {Skipped("课间")}})},

    // Entered late (the program started or woke inside the minute): nothing
    // that ends now was playing, and the power-off is not even looked at.
    {"LateMinuteRunsOnlyTheStartPass",
     {Task(1, "1", "7:00", "8:05"), Task(0, "2", "7:00", "8:05"), Task(1, "3", "8:05", "9:00"),
      Task(0, "4", "8:05", "9:00")},
     8, 5,
     Join({StartCalls("3", 1.0f, 1), {Skipped("4")}}),
     {true, "8", "5"},
     MinuteEntry::Late},

    {"LateMinuteOfThePowerOffDoesNotShutDown",
     {Task(1, "1", "8:05", "8:05")},
     8, 5,
     StartCalls("1", 1.0f, 1),
     {true, "8", "5"},
     MinuteEntry::Late},

    {"NoTaskAtThisMinute", {Task(1, "1", "8:04", "8:06")}, 8, 5, {kPowerOffRead}},
    {"EmptyTable", {}, 8, 5, {kPowerOffRead}},
};

// The fakes of one minute check, all recording into one journal; the clock
// reads 2024-03-05 08:05:00.
struct MinuteWorld {
  MinuteCheckContext Context() { return {powerOff, power, player, volume, log, clock, kOwnPid}; }

  CallJournal calls;
  FakePowerOffSetting powerOff{calls};
  FakePowerControl power{calls};
  FakePlayer player{calls};
  FakeSessionVolume volume{calls};
  FakeLog log{calls};
  FakeClock clock{At(2024, 3, 5, 8, 5, 0)};
};

class MinuteCheckTest : public ::testing::TestWithParam<MinuteCase> {};

TEST_P(MinuteCheckTest, CallsAndLogLinesInOrder) {
  const MinuteCase& c = GetParam();
  MinuteWorld world;
  world.powerOff.Set(c.powerOff.enabled, c.powerOff.hour, c.powerOff.minute);

  RunMinuteCheck(world.Context(), c.tasks, c.hour, c.minute, c.entry);

  EXPECT_EQ(world.calls.Entries(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MinuteCheckTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each line carries the time at which it was written: the clock here moves
// on a second at every reading.
TEST(MinuteCheckTimeStamps, EachLineReadsTheClockWhenItIsWritten) {
  MinuteWorld world;
  world.clock.SetMsPerRead(1000);
  const TaskRows tasks = {Task(1, "1", "7:00", "8:05"), Task(0, "2", "8:05", ""),
                          Task(1, "3", "8:05", "")};

  RunMinuteCheck(world.Context(), tasks, 8, 5);

  EXPECT_EQ(world.log.Lines(), (std::vector<std::string>{
                                   "20240305 080500    任务停止播放，任务ID：1\r\n",
                                   "20240305 080501    当前任务未启用，自动跳过，任务ID：2\r\n",
                                   "20240305 080502    任务开始播放，任务ID：3\r\n",
                               }));
}

// The program folder was moved from D:\\old: a task naming the old library
// plays the same file of this copy's library; a task whose file is nowhere
// is started with its stored path, as before.
TEST(MinuteCheckMusicPath, AStartPlaysTheFileWhereItIsNow) {
  MinuteWorld world;
  const std::string own = "E:\\广播\\QOMdata\\sound";
  const TaskRows tasks = {Task(1, "1", "8:05", "", "1", "D:\\old\\QOMdata\\sound\\a.mp3"),
                          Task(1, "2", "8:05", "", "1", "D:\\old\\QOMdata\\sound\\gone.mp3")};
  const auto musicPathFor = [&own](const std::string& stored) {
    return ResolveMusicPath(stored, own, [&own](const std::string& path) { return path == own + "\\a.mp3"; });
  };

  MinuteCheckContext context = world.Context();
  context.musicPathFor = musicPathFor;
  RunMinuteCheck(context, tasks, 8, 5);

  EXPECT_EQ(world.calls.Entries(), Join({{kPowerOffRead}, StartCalls("1", 1.0f, 1, own + "\\a.mp3"),
                                 StartCalls("2", 1.0f, 1, "D:\\old\\QOMdata\\sound\\gone.mp3")}));
}

// A task on a muted, quiet PC: the device is made loud enough before the
// music starts and told of after the start line; the end pass, pausing
// through the watch, puts the user's setting back.
TEST(MinuteCheckAudible, ATaskUnmutesBeforeItsMusicAndItsEndPutsTheMuteBack) {
  MinuteWorld world;
  FakeEndpointVolume endpoint{world.calls};
  endpoint.now = {true, 0.1f};
  AudibleBroadcast audible(&endpoint);
  PlaybackEndWatch watch(world.player, audible);
  MinuteCheckContext context{world.powerOff, world.power, watch, world.volume, world.log, world.clock, kOwnPid};
  context.audible = &audible;
  const TaskRows tasks = {Task(1, "1", "8:05", "8:06")};

  RunMinuteCheck(context, tasks, 8, 5);
  EXPECT_EQ(world.calls.Entries(),
            Join({{kPowerOffRead, SetMutedCall(false), SetLevelCall(0.2f)},
                  StartCalls("1", 1.0f, 1),
                  {LogCall(std::string(kStamp) + "    系统音量已静音，已为广播取消静音\r\n"),
                   LogCall(std::string(kStamp) + "    系统音量过低，已调至20%\r\n")}}));

  world.calls.Clear();
  RunMinuteCheck(context, tasks, 8, 6);
  EXPECT_EQ(world.calls.Entries(), Join({{kPowerOffRead, PauseCall(), SetMutedCall(true), SetLevelCall(0.1f)},
                                         {Stopped("1"), Volume(1.0f)}}));
}

// The power-off is logged before Windows is asked; one the user cancelled
// for this minute is not asked for at all, nor logged.
TEST(MinuteCheckPowerOff, LogsThePowerOffAndSkipsACancelledOne) {
  class CancellingSetting : public FakePowerOffSetting {
   public:
    using FakePowerOffSetting::FakePowerOffSetting;
    bool Cancelled(int64_t minuteNumber) override { return minuteNumber == cancelled; }
    int64_t cancelled = -1;
  };
  MinuteWorld world;
  CancellingSetting setting{world.calls};
  setting.Set(true, "8", "5");
  MinuteCheckContext context{setting, world.power, world.player, world.volume, world.log, world.clock, kOwnPid};

  RunMinuteCheck(context, TaskRows{}, 8, 5);
  EXPECT_EQ(world.calls.Entries(), (std::vector<std::string>{kPowerOffRead, "HourText()", "MinuteText()",
                                                             LogCall(std::string(kStamp) + "    定时关机\r\n"),
                                                             ShutDownCall()}));

  world.calls.Clear();
  setting.cancelled = LocalMinuteNumber(At(2024, 3, 5, 8, 5));
  RunMinuteCheck(context, TaskRows{}, 8, 5);
  EXPECT_EQ(world.log.Lines().size(), 1u);
  EXPECT_EQ(world.calls.IndexOf(ShutDownCall()), -1);

  // The same minute of the next day goes ahead.
  world.clock.SetNow(At(2024, 3, 6, 8, 5));
  RunMinuteCheck(context, TaskRows{}, 8, 5);
  EXPECT_NE(world.calls.IndexOf(ShutDownCall()), -1);
}

// Without a sound device the start is still logged, then the device's own
// line; the program goes on, and the next start tries again.
TEST(MinuteCheckNoDevice, EachStartThatFindsNoDeviceSaysSoAfterItsStartLine) {
  MinuteWorld world;
  const TaskRows tasks = {Task(1, "1", "8:05", ""), Task(0, "2", "8:05", ""),
                          Task(1, "3", "8:05", "", "2", "b.mp3")};
  const std::string noDevice1 = LogCall(std::string(kStamp) + "    无法打开声音设备，任务ID：1\r\n");
  const std::string noDevice3 = LogCall(std::string(kStamp) + "    无法打开声音设备，任务ID：3\r\n");

  world.player.SetNoDevice(true);
  RunMinuteCheck(world.Context(), tasks, 8, 5);
  EXPECT_EQ(world.calls.Entries(),
            Join({{kPowerOffRead}, StartCalls("1", 1.0f, 1), {noDevice1}, {Skipped("2")},
                  StartCalls("3", 1.0f, 2, "b.mp3"), {noDevice3}}));

  world.calls.Clear();
  world.player.SetNoDevice(false);
  RunMinuteCheck(world.Context(), tasks, 8, 5);
  EXPECT_EQ(world.calls.Entries(), Join({{kPowerOffRead}, StartCalls("1", 1.0f, 1), {Skipped("2")},
                                         StartCalls("3", 1.0f, 2, "b.mp3")}));
}

}  // namespace
}  // namespace qom
