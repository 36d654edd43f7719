#include "schedule/minute_check.h"

#include "common/gbk_literals.h"
#include "common/text.h"
#include "common/timestamp.h"
#include "schedule/time_text.h"

namespace qom {
namespace {

constexpr char kStoppedMessage[] = "    任务停止播放，任务ID：";
constexpr char kStartedMessage[] = "    任务开始播放，任务ID：";
constexpr char kSkippedMessage[] = "    当前任务未启用，自动跳过，任务ID：";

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

}  // namespace

void RunMinuteCheck(const MinuteCheckContext& context, const ScheduleSnapshot& snapshot, int hour, int minute,
                    MinuteEntry entry) {
  const TaskRows& tasks = snapshot.rows;

  // In a minute entered late nothing that ends now was started by this run,
  // and a machine that was just started or woken does not go off at once.
  // Its starts still run: a late bell is better than none.
  if (entry == MinuteEntry::AtItsBeginning) {
    // A shutdown request returns at once; the tasks of this minute still run.
    CheckTimedPowerOff(context.powerOff, context.power, hour, minute);

    // Ends first, so a task that ends as another starts leaves the new one playing.
    for (const uint32_t i : snapshot.ends.RowsAt(hour, minute)) {
      if (i >= tasks.size()) continue;  // an index not made from these rows
      const TaskRow& row = tasks[i];
      if (IsEnabled(row)) {
        StopTask(context, row);
      } else {
        LogTaskLine(context, kSkippedMessage, row);
      }
    }
  }

  for (const uint32_t i : snapshot.starts.RowsAt(hour, minute)) {
    if (i >= tasks.size()) continue;
    const TaskRow& row = tasks[i];
    if (IsEnabled(row)) {
      StartTask(context, row);
    } else {
      LogTaskLine(context, kSkippedMessage, row);
    }
  }
}

void RunMinuteCheck(const MinuteCheckContext& context, const TaskRows& tasks, int hour, int minute,
                    MinuteEntry entry) {
  RunMinuteCheck(context, *MakeScheduleSnapshot(tasks), hour, minute, entry);
}

// The minute item is read only when the hour matched, and neither when the
// box is clear.
void CheckTimedPowerOff(PowerOffSetting& setting, PowerControl& power, int hour, int minute) {
  if (!setting.Enabled()) return;
  if (TextToInt(setting.HourText()) != hour) return;
  if (TextToInt(setting.MinuteText()) != minute) return;
  power.ShutDownComputer();
}

}  // namespace qom
