// The minute check against fakes: which tasks stop and start at a minute,
// with what loop count, path and volume, in what order, and what is logged.
// The minute lies on Tuesday 2024-03-05; the starts of the day before it
// have run (the ends stop only what this run started).
#include "schedule/minute_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "schedule/rows_to_snapshot.h"
#include "support/fake_clock.h"
#include "support/fake_endpoint_volume.h"
#include "support/fake_log.h"
#include "support/fake_player.h"
#include "support/fake_power_control.h"
#include "support/fake_power_off_setting.h"
#include "support/fake_session_volume.h"
#include "schedule/minute_gate.h"
#include "schedule/journal_zone_bell.h"
#include "schedule/starts_before.h"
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
  return {EndMusicCall(), Stopped(id), Volume(1.0f)};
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
    // Of two tasks started together the music is the later one's: only its
    // end stops it.
    {"EveryFlagButZeroIsEnabled",
     {Task(-1, "1", "7:00", "8:05"), Task(2, "2", "7:00", "8:05"), Task(-1, "3", "8:05", "9:00"),
      Task(2, "4", "8:05", "9:00")},
     8, 5,
     Join({{kPowerOffRead}, StopCalls("2"), StartCalls("3", 1.0f, 1), StartCalls("4", 1.0f, 1)})},
    {"ARowWithoutACheckBoxStopsAtItsEnd",
     {Task(-1, "1", "7:00", "8:05")},
     8, 5,
     Join({{kPowerOffRead}, StopCalls("1")})},

    // A (8:00-8:05) was cut by B (8:03-8:10): A's end leaves B's music
    // playing, and says nothing.
    {"AnEndLeavesTheMusicOfALaterStartAlone",
     {Task(1, "1", "8:00", "8:05"), Task(1, "2", "8:03", "8:10")},
     8, 5,
     {kPowerOffRead}},
    // A start that names no minute never started: its end stops nothing.
    {"AnEndWithoutAStartStopsNothing",
     {Task(1, "1", "x", "8:05")},
     8, 5,
     {kPowerOffRead}},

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
  // The minute check of hour:minute on the clock's day, after the day's
  // starts before it when asked for.
  void Run(const MinuteCheckContext& context, const TaskRows& tasks, int hour, int minute,
           MinuteEntry entry = MinuteEntry::AtItsBeginning) {
    const MinuteDay day{kDate, calendar};
    RunMinuteCheck(context, memory, tasks, hour, minute, entry, &day);
  }
  void RunStartsBeforeIt(const TaskRows& tasks, int hour, int minute) {
    RunStartsBefore(Context(), memory, tasks, kDate, hour, minute, calendar);
    calls.Clear();
  }

  static constexpr CivilDate kDate{2024, 3, 5};
  const CalendarIndex calendar{std::vector<CalendarEntry>{}};
  MinuteMemory memory;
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
  world.RunStartsBeforeIt(c.tasks, c.hour, c.minute);
  world.powerOff.Set(c.powerOff.enabled, c.powerOff.hour, c.powerOff.minute);

  world.Run(world.Context(), c.tasks, c.hour, c.minute, c.entry);

  EXPECT_EQ(world.calls.Entries(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, MinuteCheckTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each line carries the time at which it was written: the clock here moves
// on a second at every reading.
TEST(MinuteCheckTimeStamps, EachLineReadsTheClockWhenItIsWritten) {
  MinuteWorld world;
  const TaskRows tasks = {Task(1, "1", "7:00", "8:05"), Task(0, "2", "8:05", ""),
                          Task(1, "3", "8:05", "")};
  world.RunStartsBeforeIt({tasks[0]}, 8, 5);
  const size_t earlier = world.log.Lines().size();
  world.clock.SetMsPerRead(1000);

  world.Run(world.Context(), tasks, 8, 5);

  const std::vector<std::string> lines = world.log.Lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(earlier), lines.end()),
            (std::vector<std::string>{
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
  world.Run(context, tasks, 8, 5);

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

  world.Run(context, tasks, 8, 5);
  EXPECT_EQ(world.calls.Entries(),
            Join({{kPowerOffRead, SetMutedCall(false), SetLevelCall(0.2f)},
                  StartCalls("1", 1.0f, 1),
                  {LogCall(std::string(kStamp) + "    系统音量已静音，已为广播取消静音\r\n"),
                   LogCall(std::string(kStamp) + "    系统音量过低，已调至20%\r\n")}}));

  world.calls.Clear();
  world.Run(context, tasks, 8, 6);
  EXPECT_EQ(world.calls.Entries(), Join({{kPowerOffRead, EndMusicCall(), SetMutedCall(true), SetLevelCall(0.1f)},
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

  world.Run(context, TaskRows{}, 8, 5);
  EXPECT_EQ(world.calls.Entries(), (std::vector<std::string>{kPowerOffRead, "HourText()", "MinuteText()",
                                                             LogCall(std::string(kStamp) + "    定时关机\r\n"),
                                                             ShutDownCall()}));

  world.calls.Clear();
  setting.cancelled = LocalMinuteNumber(At(2024, 3, 5, 8, 5));
  world.Run(context, TaskRows{}, 8, 5);
  EXPECT_EQ(world.log.Lines().size(), 1u);
  EXPECT_EQ(world.calls.IndexOf(ShutDownCall()), -1);

  // The same minute of the next day goes ahead.
  world.clock.SetNow(At(2024, 3, 6, 8, 5));
  world.Run(context, TaskRows{}, 8, 5);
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
  world.Run(world.Context(), tasks, 8, 5);
  EXPECT_EQ(world.calls.Entries(),
            Join({{kPowerOffRead}, StartCalls("1", 1.0f, 1), {noDevice1}, {Skipped("2")},
                  StartCalls("3", 1.0f, 2, "b.mp3"), {noDevice3}}));

  world.calls.Clear();
  world.player.SetNoDevice(false);
  world.Run(world.Context(), tasks, 8, 5);
  EXPECT_EQ(world.calls.Entries(), Join({{kPowerOffRead}, StartCalls("1", 1.0f, 1), {Skipped("2")},
                                         StartCalls("3", 1.0f, 2, "b.mp3")}));
}

// The end of a task whose music a test playback (or anything else)
// replaced leaves the player alone and says nothing; the next start of
// the task is its own again.
TEST(MinuteCheckOwnStart, AnEndStopsOnlyWhileThePlayerHoldsItsStart) {
  MinuteWorld world;
  const TaskRows tasks = {Task(1, "1", "8:00", "8:05"), Task(1, "2", "8:10", "8:15")};
  world.Run(world.Context(), tasks, 8, 0);
  world.player.PlayMusic(1, "test.mp3");  // 测试音乐 meanwhile
  world.calls.Clear();
  world.Run(world.Context(), tasks, 8, 5);
  EXPECT_EQ(world.calls.Entries(), std::vector<std::string>{kPowerOffRead});

  world.Run(world.Context(), tasks, 8, 10);
  world.calls.Clear();
  world.Run(world.Context(), tasks, 8, 15);
  EXPECT_EQ(world.calls.Entries(), Join({{kPowerOffRead}, StopCalls("2")}));
  world.calls.Clear();
  world.Run(world.Context(), tasks, 8, 15);  // stopped once: nothing is left to stop
  EXPECT_EQ(world.calls.Entries(), std::vector<std::string>{kPowerOffRead});
}

// What a start found instead of music is said right after its start line,
// with the path it was given.
TEST(MinuteCheckCannotSound, AStartThatFindsNothingToPlaySaysWhyAfterItsStartLine) {
  const struct {
    PlayOutcome outcome;
    std::vector<std::string> after;
  } cases[] = {
      {PlayOutcome::kFileMissing, {LogCall(std::string(kStamp) + "    音乐文件不存在，无法播放：D:\\铃\\a.mp3\r\n")}},
      {PlayOutcome::kNotPlayable,
       {LogCall(std::string(kStamp) + "    音乐文件无法播放（不是MP3）：D:\\铃\\a.mp3\r\n")}},
      {PlayOutcome::kNoDevice, {LogCall(std::string(kStamp) + "    无法打开声音设备，任务ID：1\r\n")}},
      {PlayOutcome::kPlaying, {}},
  };
  for (const auto& c : cases) {
    MinuteWorld world;
    world.player.SetFailure(c.outcome);
    const TaskRows tasks = {Task(1, "1", "8:05", "", "1", "D:\\铃\\a.mp3")};
    world.Run(world.Context(), tasks, 8, 5);
    std::vector<std::string> expected = Join({{kPowerOffRead}, StartCalls("1", 1.0f, 1, "D:\\铃\\a.mp3")});
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(world.calls.Entries(), expected) << static_cast<int>(c.outcome);
  }
}

// The armed start's volume and unmute were made as the arm's lead began:
// the start does not make them again (its music was already sounding at
// that level) unless its level changed or another start of the minute
// set another one since; the unmute's lines follow its start line.
TEST(MinuteCheckArmedSound, TheArmedStartTakesTheVolumeAndUnmuteMadeAhead) {
  const struct {
    const char* name;
    TaskRows tasks;
    float armedLevel;
    std::vector<std::string> expected;
  } cases[] = {
      {"MadeAhead",
       {Task(1, "1", "8:05", "", "1", "a.mp3", "40")},
       0.4f,
       Join({{kPowerOffRead, PlayCall(1, "a.mp3"), Started("1"),
              LogCall(std::string(kStamp) + "    系统音量已静音，已为广播取消静音\r\n")}})},
      {"LevelChangedSince",
       {Task(1, "1", "8:05", "", "1", "a.mp3", "60")},
       0.4f,
       Join({{kPowerOffRead, Volume(0.6f), PlayCall(1, "a.mp3"), Started("1"),
              LogCall(std::string(kStamp) + "    系统音量已静音，已为广播取消静音\r\n")}})},
      {"AnEarlierStartOfTheMinute",
       {Task(1, "2", "8:05", "", "1", "b.mp3", "70"), Task(1, "1", "8:05", "", "1", "a.mp3", "40")},
       0.4f,
       Join({{kPowerOffRead}, StartCalls("2", 0.7f, 1, "b.mp3"),
             {Volume(0.4f), PlayCall(1, "a.mp3"), Started("1"),
              LogCall(std::string(kStamp) + "    系统音量已静音，已为广播取消静音\r\n")}})},
  };
  for (const auto& c : cases) {
    MinuteWorld world;
    FakeEndpointVolume endpoint{world.calls};
    endpoint.now = {true, 0.5f};
    AudibleBroadcast audible(&endpoint);
    MinuteCheckContext context = world.Context();
    context.audible = &audible;
    world.memory.armedSound = SoundSetupFor(context, c.armedLevel);
    world.memory.armedTaskId = "1";
    world.memory.armedSound->Run();  // the arm's lead
    EXPECT_EQ(world.calls.Entries(), (std::vector<std::string>{SetMutedCall(false), Volume(c.armedLevel)}))
        << c.name;
    world.calls.Clear();

    world.Run(context, c.tasks, 8, 5);
    EXPECT_EQ(world.calls.Entries(), c.expected) << c.name;
    EXPECT_EQ(world.memory.armedSound, nullptr) << c.name << ": used once";
  }
}

// An arm whose lead has not begun yet by the start (its thread was late)
// is made by the start itself, in the usual order, and not again by the
// arm's thread afterwards.
TEST(MinuteCheckArmedSound, AStartBeforeTheLeadMakesTheVolumeItselfOnce) {
  MinuteWorld world;
  MinuteCheckContext context = world.Context();
  std::shared_ptr<ArmedSoundSetup> setup = SoundSetupFor(context, 0.4f);
  world.memory.armedSound = setup;
  world.memory.armedTaskId = "1";
  world.Run(context, {Task(1, "1", "8:05", "", "1", "a.mp3", "40")}, 8, 5);
  EXPECT_EQ(world.calls.Entries(), Join({{kPowerOffRead}, StartCalls("1", 0.4f, 1)}));
  world.calls.Clear();
  setup->Run();  // the arm's thread, late
  EXPECT_EQ(world.calls.Entries(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qom

namespace qom {
namespace {

// The zones start with the start that is heard, after its local start and
// line, and stop with its end, before the local pause.
TEST(MinuteCheckZones, TheHeardStartRingsItsZonesAndItsEndStopsThem) {
  MinuteWorld world;
  JournalZoneBell zones(world.calls);
  MinuteCheckContext context = world.Context();
  context.zones = &zones;
  TaskRows tasks = {Task(1, "1", "8:05", ""), Task(1, "2", "8:05", "8:06")};
  tasks[1].zones = {0, 3};

  world.Run(context, tasks, 8, 5);
  EXPECT_EQ(world.calls.Entries(),
            Join({{kPowerOffRead}, StartCalls("1", 1.0f, 1), StartCalls("2", 1.0f, 1), {Call("ZoneStart", "2 0,3")}}));

  world.calls.Clear();
  world.Run(context, tasks, 8, 6);
  EXPECT_EQ(world.calls.Entries(), Join({{kPowerOffRead, Call("ZoneStop"), EndMusicCall()}, {Stopped("2"), Volume(1.0f)}}));
}

// A task on zones that leave out zone 0 leaves the sound card alone: its
// start line and its zones, and at its end the zones' stop only.
TEST(MinuteCheckZones, ATaskOnZonesAloneLeavesTheSoundCardAlone) {
  MinuteWorld world;
  JournalZoneBell zones(world.calls);
  MinuteCheckContext context = world.Context();
  context.zones = &zones;
  TaskRows tasks = {Task(1, "1", "8:05", "8:06")};
  tasks[0].zones = {3};

  world.Run(context, tasks, 8, 5);
  EXPECT_EQ(world.calls.Entries(), (std::vector<std::string>{kPowerOffRead, Started("1"), Call("ZoneStart", "1 3")}));

  world.calls.Clear();
  world.Run(context, tasks, 8, 6);
  EXPECT_EQ(world.calls.Entries(), (std::vector<std::string>{kPowerOffRead, Call("ZoneStop")}));
}

}  // namespace
}  // namespace qom
