#include "schedule/minute_check.h"

#include <optional>
#include <vector>

#include "common/gbk_literals.h"
#include "common/text.h"
#include "common/timestamp.h"
#include "tasks/day_rule.h"

namespace qom {
namespace {

constexpr char kStoppedMessage[] = "    任务停止播放，任务ID：";
constexpr char kStartedMessage[] = "    任务开始播放，任务ID：";
constexpr char kSkippedMessage[] = "    当前任务未启用，自动跳过，任务ID：";
constexpr char kNotTodayMessage[] = "    今日不播放，自动跳过，任务ID：";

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

void StartTask(const MinuteCheckContext& context, const TaskRow& row) {
  int32_t loopCount = TextToInt(row.Cell(Column::LoopCount));
  if (loopCount == 0) loopCount = -1;  // 0 means endless
  const std::string& stored = row.Cell(Column::MusicPath);
  const std::string path = context.musicPathFor ? context.musicPathFor(stored) : stored;
  context.volume.SetSessionVolume(context.ownProcessId, VolumeLevel(row.Cell(Column::Volume)));
  context.player.PlayMusic(loopCount, path);
  LogTaskLine(context, kStartedMessage, row);
}

// Split at every ":"; the first part is the hour, the second the minute,
// further parts are ignored. A text without a second part ("", "8") names
// no minute at all. The minute part is converted only once the hour matched.
bool TimeTextMatches(const std::string& timeText, int hour, int minute) {
  const std::vector<std::string> parts = SplitGbk(timeText, ':');
  if (parts.size() < 2) return false;
  if (TextToInt(parts[0]) != hour) return false;
  return TextToInt(parts[1]) == minute;
}

// The minute of the day a time text names, by the same reading as above;
// nothing when it names none.
std::optional<int> MinuteOfDay(const std::string& timeText) {
  const std::vector<std::string> parts = SplitGbk(timeText, ':');
  if (parts.size() < 2) return std::nullopt;
  return TextToInt(parts[0]) * 60 + TextToInt(parts[1]);
}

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
    const std::optional<int> start = MinuteOfDay(row.Cell(Column::StartTime));
    const std::optional<int> end = MinuteOfDay(row.Cell(Column::EndTime));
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

void RunMinuteCheck(const MinuteCheckContext& context, const TaskRows& tasks, int hour, int minute,
                    MinuteEntry entry, const MinuteDay* day) {
  const size_t rowCount = tasks.size();
  const DayDecision days(day);

  // In a minute entered late nothing that ends now was started by this run,
  // and a machine that was just started or woken does not go off at once.
  // Its starts still run: a late bell is better than none.
  if (entry == MinuteEntry::AtItsBeginning) {
    // A shutdown request returns at once; the tasks of this minute still run.
    CheckTimedPowerOff(context.powerOff, context.power, hour, minute, days.TodayIsDayOff());

    // Ends first, so a task that ends as another starts leaves the new one playing.
    for (size_t i = 0; i < rowCount; ++i) {
      const TaskRow& row = tasks[i];
      if (!TimeTextMatches(row.Cell(Column::EndTime), hour, minute)) continue;
      if (IsEnabled(row)) {
        // A task that did not play stops nothing: the player may be
        // another task's or a test playback.
        if (days.RanUntilNow(row)) StopTask(context, row);
      } else {
        LogTaskLine(context, kSkippedMessage, row);
      }
    }
  }

  for (size_t i = 0; i < rowCount; ++i) {
    const TaskRow& row = tasks[i];
    if (!TimeTextMatches(row.Cell(Column::StartTime), hour, minute)) continue;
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

// The minute item is read only when the hour matched, and neither when the
// box is clear.
void CheckTimedPowerOff(PowerOffSetting& setting, PowerControl& power, int hour, int minute, bool dayOff) {
  if (!setting.Enabled()) return;
  if (TextToInt(setting.HourText()) != hour) return;
  if (TextToInt(setting.MinuteText()) != minute) return;
  if (dayOff && setting.WorkdaysOnly()) return;
  power.ShutDownComputer();
}

}  // namespace qom
