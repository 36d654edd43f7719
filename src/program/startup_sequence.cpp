#include "program/startup_sequence.h"

#include <algorithm>

#include "commands/command_ports.h"
#include "common/file_set_commit.h"
#include "common/gbk_literals.h"
#include "common/text.h"
#include "common/timestamp.h"
#include "program/calendar_warning.h"
#include "tasks/enabled_flags.h"
#include "tasks/music_path.h"
#include "tasks/table_save.h"
#include "tasks/task_days.h"
#include "tasks/task_zones.h"
#include "tasks/task.h"
#include "tasks/task_file.h"

namespace qom {
namespace {

void LogLine(const StartupContext& context, const std::string& message) {
  AppendStampedLine(context.log, context.clock, message);
}

void LogSaveFailure(const StartupContext& context, const std::string& path) {
  LogLine(context, "    保存失败：" + path);
}

void LogReadFailure(const StartupContext& context, const std::string& path) {
  LogLine(context, "    读取失败：" + path);
}

// What a file read at start-up holds, so the first save need not read it.
void Remember(const StartupContext& context, const std::string& path, FileRead read, const std::string& bytes) {
  if (!context.fileMemory || read == FileRead::Unreadable) return;
  context.fileMemory->Remember(path, read == FileRead::Read ? std::optional<std::string>(bytes) : std::nullopt);
}

TableSaveRules SaveRulesOf(const StoreState& state) {
  return {.keepTaskFile = state.keepTaskFile,
          .keepFlagFile = state.keepFlagFile,
          .keepTaskDaysFile = state.keepTaskDaysFile,
          .keepDaysPastEnd = state.damagedTaskFile || state.keepTaskFile};
}

std::string JoinPaths(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += (text.empty() ? "" : "、") + path;
  return text;
}

// A save that a crash cut short is finished (its record was written) or
// undone (it was not) before any of the table's files is read.
void FinishInterruptedSave(const StartupContext& context) {
  const InterruptedCommit commit = FinishInterruptedTableSave(context.files, context.paths);
  if (commit.recordUnreadable) LogReadFailure(context, context.paths.saveRecordFile);
  // Which files are the table's is not settled (the record could not be
  // read, or a move failed): none is replaced in this run, and the next
  // start tries again.
  const auto& failed = commit.failed;
  const bool unsettled =
      commit.recordUnreadable || std::find(failed.begin(), failed.end(), context.paths.taskFile) != failed.end() ||
      std::find(failed.begin(), failed.end(), context.paths.flagFile) != failed.end() ||
      std::find(failed.begin(), failed.end(), context.paths.taskDaysFile) != failed.end();
  if (unsettled) context.state.keepTaskFile = true;
  if (!unsettled && !commit.completed.empty()) LogLine(context, "    上次保存被中断，已按保存记录完成：" + JoinPaths(commit.completed));
  if (!commit.discarded.empty()) LogLine(context, "    上次保存被中断，已丢弃未完成的文件：" + JoinPaths(commit.discarded));
  for (const std::string& path : commit.failed) {
    const bool tableFile = path == context.paths.taskFile || path == context.paths.flagFile ||
                           path == context.paths.taskDaysFile;
    LogLine(context, (tableFile ? "    保存失败：" : "    删除失败：") + path);
  }
}

// The temporary file of a replacement that a crash cut short: of one of
// the program's own files, or of a copy of a damaged one.
bool IsLeftoverTemporaryFile(const StartupContext& context, const std::string& name) {
  const size_t suffix = sizeof(kSavingSuffix) - 1;
  if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, kSavingSuffix) != 0) return false;
  const std::string file = name.substr(0, name.size() - suffix);
  const DataPaths& paths = context.paths;
  for (const std::string* own : {&paths.taskFile, &paths.flagFile, &paths.taskDaysFile, &paths.checkBoxFile,
                                 &paths.calendarFile, &paths.saveRecordFile}) {
    if (file == FileNameOf(*own)) return true;
  }
  for (const std::string* copied : {&paths.taskFile, &paths.flagFile, &paths.taskDaysFile}) {
    if (file.rfind(std::string(FileNameOf(*copied)) + ".损坏-", 0) == 0) return true;
  }
  return false;
}

// Nothing is said of what goes; only of what stays.
void RemoveLeftoverTemporaryFiles(const StartupContext& context) {
  for (const std::string& name : context.files.FileNamesIn(context.paths.dataFolder)) {
    if (!IsLeftoverTemporaryFile(context, name)) continue;
    const std::string path = context.paths.dataFolder + "\\" + name;
    if (!context.files.RemoveFile(path)) LogLine(context, "    删除失败：" + path);
  }
}

// A task file that is not a whole run of rows loads as far as it goes, and
// the next save would replace it: the original is copied aside first, under
// a name of its own, so that nothing of it is lost; so are the flags and
// the days, which describe its rows, under the same stamp.
void KeepDamagedTaskFile(const StartupContext& context, const std::string& bytes) {
  const DataPaths& paths = context.paths;
  const std::string base = ".损坏-" + FormatTimeStamp(context.clock.Now(), "", "", TimeStampFormat::kDateTime);
  std::string suffix = base;
  auto taken = [&context, &paths](const std::string& s) {
    return context.ports.PathExists(paths.taskFile + s) || context.ports.PathExists(paths.flagFile + s) ||
           context.ports.PathExists(paths.taskDaysFile + s);
  };
  // Two starts within one second: the first copies stay.
  for (int32_t n = 2; n < 100 && taken(suffix); ++n) suffix = base + "-" + IntToText(n);
  const std::string backup = paths.taskFile + suffix;
  if (taken(suffix) || !context.files.ReplaceFileAtomically(backup, bytes)) {
    // Without its copy the damaged file is not replaced in this run.
    LogSaveFailure(context, backup);
    context.state.keepTaskFile = true;
    return;
  }
  std::vector<std::string> copies = {backup};
  const std::pair<const std::string*, bool*> others[] = {{&paths.flagFile, &context.state.keepFlagFile},
                                                         {&paths.taskDaysFile, &context.state.keepTaskDaysFile}};
  for (const auto& [file, keep] : others) {
    std::string fileBytes;
    const FileRead read = context.files.ReadFileBytes(*file, fileBytes);
    if (read == FileRead::Missing) continue;
    // Without its copy the file is not replaced in this run either.
    if (read == FileRead::Unreadable || !context.files.ReplaceFileAtomically(*file + suffix, fileBytes)) {
      LogSaveFailure(context, *file + suffix);
      *keep = true;
      continue;
    }
    copies.push_back(*file + suffix);
  }
  context.state.damagedTaskFile = true;
  LogLine(context, "    任务文件已损坏，原文件已备份为：" + JoinPaths(copies));
}

// The boxes, then the power-off time: its combo boxes are filled by now.
void LoadCheckBoxes(const StartupContext& context) {
  const std::vector<CheckBoxState> boxes = context.ports.CheckBoxes();
  std::vector<std::string> names;
  for (const CheckBoxState& box : boxes) names.push_back(box.name);
  const std::string& path = context.paths.checkBoxFile;
  FileRead read = FileRead::Missing;
  const std::vector<CheckBoxChange> changes = LoadCheckBoxSettings(context.files, path, names, &read);
  if (read == FileRead::Unreadable) {
    context.state.keepCheckBoxFile = true;
    LogReadFailure(context, path);
  }
  for (size_t i = 0; i < changes.size() && i < names.size(); ++i) {
    if (changes[i] == CheckBoxChange::Clear) context.ports.SetCheckBox(names[i], false);
    if (changes[i] == CheckBoxChange::Tick) context.ports.SetCheckBox(names[i], true);
  }
  const PowerOffTime powerOffTime = LoadPowerOffTime(context.files, path);
  if (powerOffTime.hour || powerOffTime.minute) context.ports.SelectPowerOffTime(powerOffTime);
}

// Keyed by row like the flags; a file that cannot be read leaves every row
// ringing as rows without days do, and is not replaced in this run.
void LoadDays(const StartupContext& context, TaskRows& rows) {
  std::string bytes;
  const FileRead read = context.files.ReadFileBytes(context.paths.taskDaysFile, bytes);
  if (read == FileRead::Unreadable) {
    context.state.keepTaskDaysFile = true;
    LogReadFailure(context, context.paths.taskDaysFile);
  } else {
    Remember(context, context.paths.taskDaysFile, read, bytes);
  }
  // The next save writes it again.
  if (read == FileRead::Missing && !rows.empty()) {
    LogLine(context, "    未找到播放日期文件，所有任务按每天播放：" + context.paths.taskDaysFile);
  }
  const TaskDaysList days = ReadTaskDays(bytes, rows.size());
  for (size_t r = 0; r < rows.size() && r < days.size(); ++r) rows[r].days = days[r];
  const TaskZonesList zones = ReadTaskZones(bytes, rows.size());
  for (size_t r = 0; r < rows.size() && r < zones.size(); ++r) rows[r].zones = zones[r];
}

// Each row's music file, found where the row names it or in this copy's
// sound library (a moved or copied folder: the row then names this copy's
// file, and the next save writes that path). Returns the log lines of the
// rows whose file is in neither place.
std::string LocateRowsMusic(const StartupContext& context, TaskRows& rows) {
  // Many tasks share one bell, or name files of one folder.
  PathExistenceCache cache({[&context](const std::string& path) { return context.ports.PathExists(path); },
                            [&context](const std::string& folder) { return context.ports.ListFolder(folder); }});
  const PathExistsCheck exists = [&cache](const std::string& path) { return cache.Exists(path); };
  std::string missing;
  for (TaskRow& row : rows) {
    std::string& stored = row.Cell(Column::MusicPath);
    MusicLocation music = LocateMusic(stored, context.paths.soundLibrary, exists);
    if (music.path != stored) stored = std::move(music.path);
    if (!music.exists) missing += "------任务ID：" + row.Cell(Column::TaskId) + "  的音乐文件不存在\r\n";
  }
  return missing;
}

void InitialiseMainWindow(const StartupContext& context) {
  StartupPorts& ports = context.ports;
  ports.EnsureDirectory(context.paths.dataFolder);
  ports.EnsureDirectory(context.paths.soundLibrary);
  ports.FillTimeComboBoxes();
  FinishInterruptedSave(context);
  RemoveLeftoverTemporaryFiles(context);

  std::string taskBytes;
  const FileRead taskRead = context.files.ReadFileBytes(context.paths.taskFile, taskBytes);
  if (taskRead == FileRead::Unreadable) {
    context.state.keepTaskFile = true;
    LogReadFailure(context, context.paths.taskFile);
  } else if (taskRead == FileRead::Read && !IsWholeTaskFile(taskBytes)) {
    KeepDamagedTaskFile(context, taskBytes);
  } else {
    Remember(context, context.paths.taskFile, taskRead, taskBytes);
  }
  TaskRows rows = DecodeTaskFile(taskBytes);
  LoadCheckBoxes(context);
  // The flags go into the rows before the table takes them, so the list is
  // filled once instead of touched again row by row.
  if (LoadEnabledFlags(context.files, context.paths.flagFile, rows) == FileRead::Unreadable) {
    context.state.keepFlagFile = true;
    LogReadFailure(context, context.paths.flagFile);
  }
  LoadDays(context, rows);
  // The music is looked for in the rows before the table takes them: the
  // table is filled once, with the paths it will keep.
  const std::string missing = LocateRowsMusic(context, rows);
  int32_t enabled = 0;
  for (const TaskRow& row : rows) enabled += FlagCountsAsEnabled(row.EnabledFlag());
  const auto count = static_cast<int32_t>(rows.size());
  context.table.ReplaceAll(std::move(rows));
  if (context.calendar) context.calendar->Load();
  // The saved state of the start-at-boot box is unknown when its file could
  // not be read: the registration stays as it is rather than follow the
  // box's designed state (which would remove the logon task).
  if (!context.state.keepCheckBoxFile) ports.SyncStartAtBoot();

  LogLine(context, "    总任务数：" + IntToText(count) + " 启用任务数：" + IntToText(enabled));
  // The missing files' lines go to the log together: one append, not one
  // per task, however many there are.
  if (!missing.empty()) context.log.AppendLog(missing);
}

}  // namespace

void RunStartupSequence(const StartupContext& context) {
  LogLine(context, "    启动成功，等待初始化。。");
  InitialiseMainWindow(context);
  LogLine(context, "    初始化通过，运行中。。。");
  if (context.calendar) {
    LogCalendarWarningOncePerDay(context.calendar->File().Entries(), context.log, context.clock, context.files,
                                 context.paths.logFolder);
  }
}

bool StartScheduling(const StartupContext& context, const std::function<bool()>& start, WindowPrompts& prompts) {
  if (start()) return true;
  LogLine(context, "    调度线程启动失败");
  prompts.ShowMessageBox("调度线程启动失败，定时任务不会播放，请重新启动本程序。", "错误", MessageBoxKind::Error);
  return false;
}

void RunShutdownSequence(const StartupContext& context) {
  SaveCheckBoxes(context);
  if (context.saves) {
    TableSaveRules rules = SaveRulesOf(context.state);
    rules.onlyChanged = true;  // each change was saved already
    context.saves->Close(context.table.SharedRows(), rules);
  } else {
    SaveTaskTables(context);
  }
}

bool SaveCheckBoxes(const StartupContext& context) {
  const std::string& path = context.paths.checkBoxFile;
  if (!context.state.keepCheckBoxFile &&
      SaveCheckBoxSettings(context.files, path, context.ports.CheckBoxes(), context.ports.SelectedPowerOffTime())) {
    return true;
  }
  LogSaveFailure(context, path);
  return false;
}

bool SaveTaskTables(const StartupContext& context) {
  const std::shared_ptr<const TaskRows> shared = context.table.SharedRows();
  const TableSaveRules rules = SaveRulesOf(context.state);
  if (context.saves) {
    context.saves->Request(shared, rules);
    return true;
  }
  const std::vector<std::string> notSaved = TableSaveOf(context)(*shared, rules);
  TableSaveFailureOf(context)(notSaved);
  return notSaved.empty();
}

TableSaveQueue::Save TableSaveOf(const StartupContext& context) {
  return [&files = context.files, paths = context.paths, memory = context.fileMemory](const TaskRows& rows,
                                                                                       const TableSaveRules& rules) {
    return SaveTableFiles(files, paths, rows, rules, memory);
  };
}

TableSaveQueue::Failed TableSaveFailureOf(const StartupContext& context) {
  return [context](const std::vector<std::string>& notSaved) {
    for (const std::string& path : notSaved) LogSaveFailure(context, path);
  };
}

}  // namespace qom
