/*
 * Runs the program's start and end: start-up loads the settings and task files into the window and
 * the task table, shutdown writes them back. Everything is reached through the context's ports,
 * files, table and log, and failures are logged rather than thrown from here. A task file that
 * exists but cannot be read sets keepTaskFile during start-up, and SaveTaskTables later obeys it.
 */
#include "app/startup_sequence.h"

#include "app/timestamp.h"
#include "commands/command_ports.h"
#include "common/gbk_literals.h"
#include "common/text.h"
#include "tasks/enabled_flags.h"
#include "tasks/task_file.h"

namespace qom {
namespace {

void LogLine(const StartupContext& context, const std::string& message) {
  context.log.AppendLog(CurrentTimeStamp(context.clock, 3) + message + "\r\n");
}

void LogSaveFailure(const StartupContext& context, const std::string& path) {
  LogLine(context, "    保存失败：" + path);
}

// Makes the folder, when the resolver names one, before handing out the path, so loading and
// saving both find it in place.
std::string CheckBoxFile(const StartupContext& context) {
  const CheckBoxSettingsPath resolved = ResolveCheckBoxSettingsPath(context.paths.checkBoxFile, context.paths.runDirectory);
  if (!resolved.folderToMake.empty()) context.ports.EnsureDirectory(resolved.folderToMake);
  return resolved.path;
}

void LoadCheckBoxes(const StartupContext& context) {
  const std::vector<CheckBoxState> boxes = context.ports.CheckBoxes();
  std::vector<std::string> names;
  for (const CheckBoxState& box : boxes) names.push_back(box.name);
  const std::vector<CheckBoxChange> changes = LoadCheckBoxSettings(context.files, CheckBoxFile(context), names);
  // Changes answer the names by position, so change 2 belongs to names[2]. A box whose change is
  // neither Clear nor Tick keeps its present state.
  for (size_t i = 0; i < changes.size() && i < names.size(); ++i) {
    if (changes[i] == CheckBoxChange::Clear) context.ports.SetCheckBox(names[i], false);
    if (changes[i] == CheckBoxChange::Tick) context.ports.SetCheckBox(names[i], true);
  }
}

bool SaveCheckBoxes(const StartupContext& context) {
  const std::string path = CheckBoxFile(context);
  if (SaveCheckBoxSettings(context.files, path, context.ports.CheckBoxes(), "")) return true;
  LogSaveFailure(context, path);
  return false;
}

void InitialiseMainWindow(const StartupContext& context) {
  StartupPorts& ports = context.ports;
  ports.EnsureDirectory(context.paths.dataFolder);
  ports.EnsureDirectory(context.paths.soundLibrary);
  ports.FillTimeComboBoxes();

  std::string taskBytes;
  // A missing file is a normal first start with no tasks. One that is there but unreadable is
  // marked, as saving the resulting table would overwrite tasks that were never loaded.
  if (!context.files.ReadWholeFile(context.paths.taskFile, taskBytes) && ports.PathExists(context.paths.taskFile)) {
    context.state.keepTaskFile = true;
    LogLine(context, "    读取失败：" + context.paths.taskFile);
  }
  TaskRows rows = DecodeTaskFile(taskBytes);
  LoadCheckBoxes(context);
  // The flags go into the rows before the table takes them, so the list is
  // filled once instead of touched again row by row.
  LoadEnabledFlags(context.files, context.paths.flagFile, rows);
  context.table.ReplaceAll(std::move(rows));
  ports.SyncStartAtBoot();

  const TaskRows loaded = context.table.Snapshot();
  int32_t enabled = 0;
  // The comparison adds 1 or 0, so flags 1, 0, 1 count as 2 enabled; a flag value other than 1 is
  // not counted.
  for (const TaskRow& row : loaded) enabled += row.EnabledFlag() == 1;
  LogLine(context, "    总任务数：" + IntToText(static_cast<int32_t>(loaded.size())) + " 启用任务数：" + IntToText(enabled));
  for (const TaskRow& row : loaded) {
    // A missing music file is just reported: the row stays in the table and keeps its flag.
    if (!ports.PathExists(row.Cell(MusicPath))) {
      context.log.AppendLog("------任务ID：" + row.Cell(TaskId) + "  的音乐文件不存在\r\n");
    }
  }
}

}  // namespace

void RunStartupSequence(const StartupContext& context) {
  LogLine(context, "    启动成功，等待初始化。。");
  InitialiseMainWindow(context);
  LogLine(context, "    初始化通过，运行中。。。");
}

bool StartScheduling(const StartupContext& context, const std::function<bool()>& start, WindowPrompts& prompts) {
  if (start()) return true;
  LogLine(context, "    调度线程启动失败");
  prompts.ShowMessageBox("调度线程启动失败，定时任务不会播放，请重新启动本程序。", "错误", MessageBoxKind::Error);
  return false;
}

// The results are ignored on purpose of order alone: a failed check box save is logged and the
// task tables are still written.
void RunShutdownSequence(const StartupContext& context) {
  SaveCheckBoxes(context);
  SaveTaskTables(context);
}

// Both files are written from one snapshot, so flags and rows match even if the table changes
// meanwhile. When the task file is kept or fails to save, the flag file is left alone too, since
// its new flags would belong to rows that are not on disk.
bool SaveTaskTables(const StartupContext& context) {
  const TaskRows rows = context.table.Snapshot();
  if (context.state.keepTaskFile || !SaveTaskFile(context.files, rows, context.paths.taskFile)) {
    LogSaveFailure(context, context.paths.taskFile);
    return false;
  }
  if (!SaveEnabledFlags(context.files, context.paths.flagFile, rows)) {
    LogSaveFailure(context, context.paths.flagFile);
    return false;
  }
  return true;
}

}  // namespace qom
