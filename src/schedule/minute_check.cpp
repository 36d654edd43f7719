#include "schedule/minute_check.h"

#include <vector>

#include "common/gbk_literals.h"
#include "common/text.h"
#include "common/timestamp.h"

namespace qom {
namespace {

constexpr char kStoppedMessage[] = "    任务停止播放，任务ID：";
constexpr char kStartedMessage[] = "    任务开始播放，任务ID：";
constexpr char kSkippedMessage[] = "    当前任务未启用，自动跳过，任务ID：";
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
  context.volume.SetSessionVolume(context.ownProcessId, VolumeLevel(row.Cell(Column::Volume)));
  context.player.PlayMusic(PlayerLoopCount(row), path);
  LogTaskLine(context, kStartedMessage, row);
  if (context.player.LastPlayFoundNoDevice()) LogTaskLine(context, kNoDeviceMessage, row);
}

}  // namespace

int32_t PlayerLoopCount(const TaskRow& row) {
  const int32_t loopCount = TextToInt(row.Cell(Column::LoopCount));
  return loopCount == 0 ? -1 : loopCount;  // 0 means endless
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

void RunMinuteCheck(const MinuteCheckContext& context, const TaskRows& tasks, int hour, int minute,
                    MinuteEntry entry) {
  const size_t rowCount = tasks.size();

  // In a minute entered late nothing that ends now was started by this run,
  // and a machine that was just started or woken does not go off at once.
  // Its starts still run: a late bell is better than none.
  if (entry == MinuteEntry::AtItsBeginning) {
    // A shutdown request returns at once; the tasks of this minute still run.
    CheckTimedPowerOff(context.powerOff, context.power, hour, minute);

    // Ends first, so a task that ends as another starts leaves the new one playing.
    for (size_t i = 0; i < rowCount; ++i) {
      const TaskRow& row = tasks[i];
      if (!TimeTextMatches(row.Cell(Column::EndTime), hour, minute)) continue;
      if (IsEnabled(row)) {
        StopTask(context, row);
      } else {
        LogTaskLine(context, kSkippedMessage, row);
      }
    }
  }

  for (size_t i = 0; i < rowCount; ++i) {
    const TaskRow& row = tasks[i];
    if (!TimeTextMatches(row.Cell(Column::StartTime), hour, minute)) continue;
    if (IsEnabled(row)) {
      StartTask(context, row);
    } else {
      LogTaskLine(context, kSkippedMessage, row);
    }
  }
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
