#include "schedule/minute_check.h"

#include <optional>
#include <vector>

#include "common/gbk_literals.h"
#include "common/text.h"
#include "common/timestamp.h"
#include "schedule/power_off_warning.h"
#include "schedule/time_text.h"
#include "tasks/day_rule.h"

namespace qom {
namespace {

constexpr char kStoppedMessage[] = "    任务停止播放，任务ID：";
constexpr char kStartedMessage[] = "    任务开始播放，任务ID：";
constexpr char kSkippedMessage[] = "    当前任务未启用，自动跳过，任务ID：";
constexpr char kNotTodayMessage[] = "    今日不播放，自动跳过，任务ID：";
constexpr char kNoDeviceMessage[] = "    无法打开声音设备，任务ID：";

// The stamp is taken now, as the line is written, not at the clock reading
// that chose the minute.
void LogTaskLine(const MinuteCheckContext& context, const char* message, const TaskRow& row) {
  AppendStampedLine(context.log, context.clock, message + row.Cell(Column::TaskId));
}

bool IsEnabled(const TaskRow& row) { return row.EnabledFlag() != 0; }

void StopTask(const MinuteCheckContext& context, const TaskRow& row) {
  context.player.PauseMusic();
  LogTaskLine(context, kStoppedMessage, row);
  context.volume.SetSessionVolume(context.ownProcessId, 1.0f);
}

// The start line is written whatever the player found; a missing device
// gets a line of its own after it, and the next start tries again.
void StartTask(const MinuteCheckContext& context, const TaskRow& row) {
  const std::string& stored = row.Cell(Column::MusicPath);
  const std::string path = context.musicPathFor ? context.musicPathFor(stored) : stored;
  const std::vector<std::string> unmuted =
      context.audible ? context.audible->BeforeTaskStarts() : std::vector<std::string>{};
  context.volume.SetSessionVolume(context.ownProcessId, VolumeLevel(row.Cell(Column::Volume)));
  context.player.PlayMusic(PlayerLoopCount(row), path);
  LogTaskLine(context, kStartedMessage, row);
  if (context.player.LastPlayFoundNoDevice()) LogTaskLine(context, kNoDeviceMessage, row);
  // After the start line, so writing them does not delay the music.
  for (const std::string& message : unmuted) AppendStampedLine(context.log, context.clock, message);
}

}  // namespace

int32_t PlayerLoopCount(const TaskRow& row) {
  const int32_t loopCount = TextToInt(row.Cell(Column::LoopCount));
  return loopCount == 0 ? -1 : loopCount;  // 0 means endless
}

namespace {

// The calendar's facts for the minute's day and the day before, looked up
// once for all tasks.
class DayDecision {
 public:
  explicit DayDecision(const MinuteDay* day) : _day(day) {
    if (!day) return;
    _todayFacts = day->calendar.Lookup(day->date);
    _yesterday = DateOfDayNumber(DayNumber(day->date) - 1);
    _yesterdayFacts = day->calendar.Lookup(_yesterday);
  }

  bool StartsToday(const TaskRow& row) const { return !_day || PlaysOn(row.days, _todayFacts, _day->date); }

  // A run whose end time is before its start time began the day before.
  bool RanUntilNow(const TaskRow& row) const {
    if (!_day) return true;
    const std::optional<int> start = TimeTextMinuteOfDay(row.Cell(Column::StartTime));
    const std::optional<int> end = TimeTextMinuteOfDay(row.Cell(Column::EndTime));
    const bool fromYesterday = start && end && !(StartDayOfRun(_day->date, *start, *end) == _day->date);
    return fromYesterday ? PlaysOn(row.days, _yesterdayFacts, _yesterday) : StartsToday(row);
  }

  bool TodayIsDayOff() const { return _day && _todayFacts.dayOff; }

 private:
  const MinuteDay* _day;
  DayFacts _todayFacts, _yesterdayFacts;
  CivilDate _yesterday;
};

}  // namespace

void RunMinuteCheck(const MinuteCheckContext& context, const ScheduleSnapshot& snapshot, int hour, int minute,
                    MinuteEntry entry, const MinuteDay* day) {
  const TaskRows& tasks = *snapshot.rows;
  const DayDecision days(day);

  // In a minute entered late nothing that ends now was started by this run,
  // and a machine that was just started or woken does not go off at once.
  // Its starts still run: a late bell is better than none.
  if (entry == MinuteEntry::AtItsBeginning) {
    // A shutdown request returns at once; the tasks of this minute still run.
    CheckTimedPowerOff(context.powerOff, context.power, hour, minute, days.TodayIsDayOff(), [&context, hour, minute] {
      // The day is read only for a power-off that is due.
      if (context.powerOff.Cancelled(MinuteNumberOnDayOf(context.clock.Now(), hour, minute))) return false;
      AppendStampedLine(context.log, context.clock, "    定时关机");
      return true;
    });

    // Ends first, so a task that ends as another starts leaves the new one playing.
    for (const uint32_t i : snapshot.ends.RowsAt(hour, minute)) {
      if (i >= tasks.size()) continue;  // an index not made from these rows
      const TaskRow& row = tasks[i];
      if (IsEnabled(row)) {
        // A task that did not play stops nothing: the player may be
        // another task's or a test playback.
        if (days.RanUntilNow(row)) StopTask(context, row);
      } else {
        LogTaskLine(context, kSkippedMessage, row);
      }
    }
  }

  for (const uint32_t i : snapshot.starts.RowsAt(hour, minute)) {
    if (i >= tasks.size()) continue;
    const TaskRow& row = tasks[i];
    if (IsEnabled(row)) {
      if (days.StartsToday(row)) {
        StartTask(context, row);
      } else {
        LogTaskLine(context, kNotTodayMessage, row);
      }
    } else {
      LogTaskLine(context, kSkippedMessage, row);
    }
  }
}

void RunMinuteCheck(const MinuteCheckContext& context, const TaskRows& tasks, int hour, int minute,
                    MinuteEntry entry, const MinuteDay* day) {
  RunMinuteCheck(context, *MakeScheduleSnapshot(tasks), hour, minute, entry, day);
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
