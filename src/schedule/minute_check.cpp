#include "schedule/minute_check.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "audio/play_failure.h"
#include "audio/stop_music.h"
#include "common/gbk_literals.h"
#include "common/text.h"
#include "common/timestamp.h"
#include "schedule/minute_gate.h"
#include "schedule/power_off_warning.h"
#include "tasks/day_rule.h"
#include "tasks/task_zones.h"

namespace qom {
namespace {

constexpr char kStoppedMessage[] = "    任务停止播放，任务ID：";
constexpr char kStartedMessage[] = "    任务开始播放，任务ID：";
constexpr char kSkippedMessage[] = "    当前任务未启用，自动跳过，任务ID：";
constexpr char kNotTodayMessage[] = "    今日不播放，自动跳过，任务ID：";
constexpr char kNoDeviceMessage[] = "    无法打开声音设备，任务ID：";

// The stamp is taken now, as the line is written, not at the clock reading
// that chose the minute.
void LogTaskLine(const MinuteCheckContext& context, const char* message, const std::string& taskId) {
  AppendStampedLine(context.log, context.clock, message + taskId);
}
void LogTaskLine(const MinuteCheckContext& context, const char* message, const Task& task) {
  LogTaskLine(context, message, task.id);
}

// Only a start that is still the player's is stopped: otherwise the music
// that plays is another task's or a test playback, and the task ends
// quietly. Either way the start is over.
void StopOwnStart(const MinuteCheckContext& context, MinuteMemory& memory) {
  const OwnStart start = std::move(*memory.ownStart);
  memory.ownStart.reset();
  if (context.zones) context.zones->Stop();  // the task's end is the zones' too
  if (!start.onThisPc || context.player.CurrentStart() != start.playerStart) return;
  StopMusic(context.player, context.volume, context.ownProcessId,
            [&] { LogTaskLine(context, kStoppedMessage, start.taskId); });
}

std::vector<std::string> Unmute(const MinuteCheckContext& context) {
  return context.audible ? context.audible->BeforeTaskStarts() : std::vector<std::string>{};
}

// The start line is written whatever the player found; what kept it from
// sounding gets a line of its own after it, and the next start tries
// again. armed: the volume and unmute made ahead for this start, when it
// is the armed one, and armedPath where the arm found its music;
// volumeTouched: another start of this minute set the volume since.
PlayResult StartTask(const MinuteCheckContext& context, const Task& task, ArmedSoundSetup* armed,
                     const std::string& armedPath, bool volumeTouched) {
  const std::string& stored = task.musicPath;
  const std::string path = armed && !armedPath.empty() ? armedPath
                           : context.musicPathFor     ? context.musicPathFor(stored)
                                                      : stored;
  const float level = task.volume;
  std::vector<std::string> unmuted;
  if (armed) {
    bool madeNow = false;
    unmuted = armed->Run(&madeNow);
    if ((volumeTouched && !madeNow) || armed->Level() != level) {
      context.volume.SetSessionVolume(context.ownProcessId, level);
    }
  } else {
    unmuted = Unmute(context);
    context.volume.SetSessionVolume(context.ownProcessId, level);
  }
  const PlayResult result = context.player.PlayMusic(task.loops, path);
  LogTaskLine(context, kStartedMessage, task);
  if (result.outcome == PlayOutcome::kNoDevice) LogTaskLine(context, kNoDeviceMessage, task);
  const std::string failure = PlayFailureText(result.outcome, path);
  if (!failure.empty()) AppendStampedLine(context.log, context.clock, "    " + failure);
  // After the start line, so writing them does not delay the music.
  for (const std::string& message : unmuted) AppendStampedLine(context.log, context.clock, message);
  return result;
}

int64_t MinuteNumberOf(const MinuteDay* day, int hour, int minute) {
  const CivilDate date = day ? day->date : CivilDate{1970, 1, 1};
  return LocalMinuteNumber(LocalTime{date.year, date.month, date.day, hour, minute, 0, 0});
}

}  // namespace

std::shared_ptr<ArmedSoundSetup> SoundSetupFor(const MinuteCheckContext& context, float level) {
  return std::make_shared<ArmedSoundSetup>(level, [&context, level] {
    std::vector<std::string> unmuted = Unmute(context);
    context.volume.SetSessionVolume(context.ownProcessId, level);
    return unmuted;
  });
}

void StopRunEndedSince(const MinuteCheckContext& context, MinuteMemory& memory, int64_t presentMinute) {
  if (!memory.ownStart || !memory.ownStart->endMinute) return;
  if (*memory.ownStart->endMinute > presentMinute || memory.ownStart->startMinute >= presentMinute) return;
  StopOwnStart(context, memory);
}

TaskPlaysOn PlaysOnMinuteDay(const MinuteDay* day) {
  if (!day) return {};
  return DayRuleFor(day->date, day->calendar.Lookup(day->date));
}

void RunMinuteCheck(const MinuteCheckContext& context, MinuteMemory& memory, const ScheduleSnapshot& snapshot,
                    int hour, int minute, MinuteEntry entry, const MinuteDay* day) {
  const CivilDate date = day ? day->date : CivilDate{1970, 1, 1};
  const LocalTime minuteStart{date.year, date.month, date.day, hour, minute, 0, 0};
  RunMinutePlan(context, memory, snapshot, PlanMinute(snapshot, minuteStart, PlaysOnMinuteDay(day)), hour, minute,
                entry, day);
}

void RunMinutePlan(const MinuteCheckContext& context, MinuteMemory& memory, const ScheduleSnapshot& snapshot,
                   const MinutePlan& plan, int hour, int minute, MinuteEntry entry, const MinuteDay* day) {
  const Tasks& tasks = snapshot.tasks;
  const int64_t minuteNumber = MinuteNumberOf(day, hour, minute);

  // In a minute entered late the ends are not looked at (a run that ended
  // meanwhile is the scheduler's to stop, StopRunEndedSince), and a machine
  // that was just started or woken does not go off at once. Its starts
  // still run: a late bell is better than none.
  if (entry == MinuteEntry::AtItsBeginning) {
    // A shutdown request returns at once; the tasks of this minute still run.
    // A 停铃日 silences the bells, not the power-off.
    const bool dayOff = day && !day->calendar.Lookup(day->date).IsWorkingDay();
    CheckTimedPowerOff(context.powerOff, context.power, hour, minute, dayOff, [&context, hour, minute] {
      // The day is read only for a power-off that is due.
      if (context.powerOff.Cancelled(MinuteNumberOnDayOf(context.clock.Now(), hour, minute))) return false;
      AppendStampedLine(context.log, context.clock, "    定时关机");
      return true;
    });

    // Ends first, so a task that ends as another starts leaves the new one playing.
    for (const PlannedRow& end : plan.ends) {
      if (end.task >= tasks.size()) continue;  // a plan not made from these tasks
      const Task& task = tasks[end.task];
      if (end.step == PlannedStep::kAct) {
        // A task whose start this run did not make, or whose music was
        // replaced since, stops nothing: the player may be another task's
        // or a test playback.
        if (memory.ownStart && EndsRunOf(*memory.ownStart, task, minuteNumber)) StopOwnStart(context, memory);
      } else {
        LogTaskLine(context, kSkippedMessage, task);
      }
    }
  }

  // The heard start is the one an arm was made for.
  bool volumeTouched = false;
  for (const PlannedRow& start : plan.starts) {
    if (start.task >= tasks.size()) continue;
    const Task& task = tasks[start.task];
    switch (start.step) {
      case PlannedStep::kAct: {
        std::shared_ptr<ArmedSoundSetup> armed;
        std::string armedPath;
        if (plan.heard && plan.heard->task == start.task && memory.armedSound && memory.armedTaskId == task.id) {
          armed = std::move(memory.armedSound);
          memory.armedSound.reset();
          armedPath = std::move(memory.armedPath);
          memory.armedPath.clear();
        }
        // A task on zones that leave out this PC's sound card (zone 0)
        // leaves the sound card alone: its start is the zones' only.
        const bool here = RingsOnThisPc(task.zones);
        PlayResult result;
        if (here) {
          result = StartTask(context, task, armed.get(), armedPath, volumeTouched);
        } else {
          LogTaskLine(context, kStartedMessage, task);
        }
        // The zones ring the start that is heard, as the arm prepared them.
        if (context.zones && plan.heard && plan.heard->task == start.task) context.zones->Start(task);
        if (here) volumeTouched = true;
        memory.ownStart = OwnStartOf(task, result.start, minuteNumber);
        memory.ownStart->onThisPc = here;
        break;
      }
      case PlannedStep::kNotToday:
        LogTaskLine(context, kNotTodayMessage, task);
        break;
      case PlannedStep::kSkip:
        LogTaskLine(context, kSkippedMessage, task);
        break;
    }
  }
}

// The minute item is read only when the hour matched, and neither when the
// box is clear.
void CheckTimedPowerOff(PowerOffSetting& setting, PowerControl& power, int hour, int minute, bool dayOff,
                        const std::function<bool()>& goAhead) {
  if (!setting.Enabled()) return;
  if (TextToInt(setting.HourText()) != hour) return;
  if (TextToInt(setting.MinuteText()) != minute) return;
  if (dayOff && setting.WorkdaysOnly()) return;
  if (goAhead && !goAhead()) return;
  power.ShutDownComputer();
}

}  // namespace qom
