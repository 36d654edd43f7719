#include "program/startup_sequence.h"

#include <algorithm>

#include "program/command_ports.h"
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

void LogLine(const ProgramStores& stores, const std::string& message) {
  AppendStampedLine(stores.log, stores.clock, message);
}

void LogSaveFailure(const ProgramStores& stores, const std::string& path) {
  LogLine(stores, "    保存失败：" + path);
}

void LogReadFailure(const ProgramStores& stores, const std::string& path) {
  LogLine(stores, "    读取失败：" + path);
}

// What a file read at start-up holds, so the first save need not read it.
void Remember(const ProgramStores& stores, const std::string& path, FileRead read, const std::string& bytes) {
  if (!stores.fileMemory || read == FileRead::Unreadable) return;
  stores.fileMemory->Remember(path, read == FileRead::Read ? std::optional<std::string>(bytes) : std::nullopt);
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
void FinishInterruptedSave(const ProgramStores& stores) {
  const InterruptedCommit commit = FinishInterruptedTableSave(stores.files, stores.paths);
  if (commit.recordUnreadable) LogReadFailure(stores, stores.paths.saveRecordFile);
  // Which files are the table's is not settled (the record could not be
  // read, or a move failed): none is replaced in this run, and the next
  // start tries again.
  const auto& failed = commit.failed;
  const bool unsettled =
      commit.recordUnreadable || std::find(failed.begin(), failed.end(), stores.paths.taskFile) != failed.end() ||
      std::find(failed.begin(), failed.end(), stores.paths.flagFile) != failed.end() ||
      std::find(failed.begin(), failed.end(), stores.paths.taskDaysFile) != failed.end();
  if (unsettled) stores.state.keepTaskFile = true;
  if (!unsettled && !commit.completed.empty()) LogLine(stores, "    上次保存被中断，已按保存记录完成：" + JoinPaths(commit.completed));
  if (!commit.discarded.empty()) LogLine(stores, "    上次保存被中断，已丢弃未完成的文件：" + JoinPaths(commit.discarded));
  for (const std::string& path : commit.failed) {
    const bool tableFile = path == stores.paths.taskFile || path == stores.paths.flagFile ||
                           path == stores.paths.taskDaysFile;
    LogLine(stores, (tableFile ? "    保存失败：" : "    删除失败：") + path);
  }
}

// The temporary file of a replacement that a crash cut short: of one of
// the program's own files, or of a copy of a damaged one.
bool IsLeftoverTemporaryFile(const ProgramStores& stores, const std::string& name) {
  const size_t suffix = sizeof(kSavingSuffix) - 1;
  if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, kSavingSuffix) != 0) return false;
  const std::string file = name.substr(0, name.size() - suffix);
  const DataPaths& paths = stores.paths;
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
void RemoveLeftoverTemporaryFiles(const ProgramStores& stores) {
  for (const std::string& name : stores.files.FileNamesIn(stores.paths.dataFolder)) {
    if (!IsLeftoverTemporaryFile(stores, name)) continue;
    const std::string path = stores.paths.dataFolder + "\\" + name;
    if (!stores.files.RemoveFile(path)) LogLine(stores, "    删除失败：" + path);
  }
}

// A task file that is not a whole run of rows loads as far as it goes, and
// the next save would replace it: the original is copied aside first, under
// a name of its own, so that nothing of it is lost; so are the flags and
// the days, which describe its rows, under the same stamp.
void KeepDamagedTaskFile(const ProgramStores& stores, const std::string& bytes) {
  const DataPaths& paths = stores.paths;
  const std::string base = ".损坏-" + FormatTimeStamp(stores.clock.Now(), "", "", TimeStampFormat::kDateTime);
  std::string suffix = base;
  auto taken = [&stores, &paths](const std::string& s) {
    return stores.files.Exists(paths.taskFile + s) || stores.files.Exists(paths.flagFile + s) ||
           stores.files.Exists(paths.taskDaysFile + s);
  };
  // Two starts within one second: the first copies stay.
  for (int32_t n = 2; n < 100 && taken(suffix); ++n) suffix = base + "-" + IntToText(n);
  const std::string backup = paths.taskFile + suffix;
  if (taken(suffix) || !stores.files.ReplaceFileAtomically(backup, bytes)) {
    // Without its copy the damaged file is not replaced in this run.
    LogSaveFailure(stores, backup);
    stores.state.keepTaskFile = true;
    return;
  }
  std::vector<std::string> copies = {backup};
  const std::pair<const std::string*, bool*> others[] = {{&paths.flagFile, &stores.state.keepFlagFile},
                                                         {&paths.taskDaysFile, &stores.state.keepTaskDaysFile}};
  for (const auto& [file, keep] : others) {
    std::string fileBytes;
    const FileRead read = stores.files.ReadFileBytes(*file, fileBytes);
    if (read == FileRead::Missing) continue;
    // Without its copy the file is not replaced in this run either.
    if (read == FileRead::Unreadable || !stores.files.ReplaceFileAtomically(*file + suffix, fileBytes)) {
      LogSaveFailure(stores, *file + suffix);
      *keep = true;
      continue;
    }
    copies.push_back(*file + suffix);
  }
  stores.state.damagedTaskFile = true;
  LogLine(stores, "    任务文件已损坏，原文件已备份为：" + JoinPaths(copies));
}

// The boxes, then the power-off time: its combo boxes are filled by now.
void LoadCheckBoxes(const ProgramStores& stores) {
  const std::vector<CheckBoxState> boxes = stores.ports.CheckBoxes();
  std::vector<std::string> names;
  for (const CheckBoxState& box : boxes) names.push_back(box.name);
  const std::string& path = stores.paths.checkBoxFile;
  FileRead read = FileRead::Missing;
  const std::vector<CheckBoxChange> changes = LoadCheckBoxSettings(stores.files, path, names, &read);
  if (read == FileRead::Unreadable) {
    stores.state.keepCheckBoxFile = true;
    LogReadFailure(stores, path);
  }
  for (size_t i = 0; i < changes.size() && i < names.size(); ++i) {
    if (changes[i] == CheckBoxChange::Clear) stores.ports.SetCheckBox(names[i], false);
    if (changes[i] == CheckBoxChange::Tick) stores.ports.SetCheckBox(names[i], true);
  }
  const PowerOffTime powerOffTime = LoadPowerOffTime(stores.files, path);
  if (powerOffTime.hour || powerOffTime.minute) stores.ports.SelectPowerOffTime(powerOffTime);
}

// Keyed by row like the flags; a file that cannot be read leaves every row
// ringing as rows without days do, and is not replaced in this run.
void LoadDays(const ProgramStores& stores, TaskRows& rows) {
  std::string bytes;
  const FileRead read = stores.files.ReadFileBytes(stores.paths.taskDaysFile, bytes);
  if (read == FileRead::Unreadable) {
    stores.state.keepTaskDaysFile = true;
    LogReadFailure(stores, stores.paths.taskDaysFile);
  } else {
    Remember(stores, stores.paths.taskDaysFile, read, bytes);
  }
  // The next save writes it again.
  if (read == FileRead::Missing && !rows.empty()) {
    LogLine(stores, "    未找到播放日期文件，所有任务按每天播放：" + stores.paths.taskDaysFile);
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
std::string LocateRowsMusic(const ProgramStores& stores, TaskRows& rows) {
  // Many tasks share one bell, or name files of one folder.
  PathExistenceCache cache({[&stores](const std::string& path) { return stores.files.Exists(path); },
                            [&stores](const std::string& folder) { return stores.files.ListFolder(folder); }});
  const PathExistsCheck exists = [&cache](const std::string& path) { return cache.Exists(path); };
  std::string missing;
  for (TaskRow& row : rows) {
    std::string& stored = row.Cell(Column::MusicPath);
    MusicLocation music = LocateMusic(stored, stores.paths.soundLibrary, exists);
    if (music.path != stored) stored = std::move(music.path);
    if (!music.exists) missing += "------任务ID：" + row.Cell(Column::TaskId) + "  的音乐文件不存在\r\n";
  }
  return missing;
}

void InitialiseMainWindow(const ProgramStores& stores) {
  StorePorts& ports = stores.ports;
  stores.files.MakeFolder(stores.paths.dataFolder);
  stores.files.MakeFolder(stores.paths.soundLibrary);
  ports.FillTimeComboBoxes();
  FinishInterruptedSave(stores);
  RemoveLeftoverTemporaryFiles(stores);

  std::string taskBytes;
  const FileRead taskRead = stores.files.ReadFileBytes(stores.paths.taskFile, taskBytes);
  if (taskRead == FileRead::Unreadable) {
    stores.state.keepTaskFile = true;
    LogReadFailure(stores, stores.paths.taskFile);
  } else if (taskRead == FileRead::Read && !IsWholeTaskFile(taskBytes)) {
    KeepDamagedTaskFile(stores, taskBytes);
  } else {
    Remember(stores, stores.paths.taskFile, taskRead, taskBytes);
  }
  TaskRows rows = DecodeTaskFile(taskBytes);
  LoadCheckBoxes(stores);
  // The flags go into the rows before the table takes them, so the list is
  // filled once instead of touched again row by row.
  if (LoadEnabledFlags(stores.files, stores.paths.flagFile, rows) == FileRead::Unreadable) {
    stores.state.keepFlagFile = true;
    LogReadFailure(stores, stores.paths.flagFile);
  }
  LoadDays(stores, rows);
  // The music is looked for in the rows before the table takes them: the
  // table is filled once, with the paths it will keep.
  const std::string missing = LocateRowsMusic(stores, rows);
  int32_t enabled = 0;
  for (const TaskRow& row : rows) enabled += FlagCountsAsEnabled(row.EnabledFlag());
  const auto count = static_cast<int32_t>(rows.size());
  stores.table.ReplaceAll(std::move(rows));
  if (stores.calendar) stores.calendar->Load();
  // The saved state of the start-at-boot box is unknown when its file could
  // not be read: the registration stays as it is rather than follow the
  // box's designed state (which would remove the logon task).
  if (!stores.state.keepCheckBoxFile) ports.SyncStartAtBoot();

  LogLine(stores, "    总任务数：" + IntToText(count) + " 启用任务数：" + IntToText(enabled));
  // The missing files' lines go to the log together: one append, not one
  // per task, however many there are.
  if (!missing.empty()) stores.log.AppendLog(missing);
}

}  // namespace

void RunStartupSequence(const ProgramStores& stores) {
  LogLine(stores, "    启动成功，等待初始化。。");
  InitialiseMainWindow(stores);
  LogLine(stores, "    初始化通过，运行中。。。");
  if (stores.calendar) {
    LogCalendarWarningOncePerDay(stores.calendar->File().Entries(), stores.log, stores.clock, stores.files,
                                 stores.paths.logFolder);
  }
}

bool StartScheduling(const ProgramStores& stores, const std::function<bool()>& start, WindowPrompts& prompts) {
  if (start()) return true;
  LogLine(stores, "    调度线程启动失败");
  prompts.ShowMessageBox("调度线程启动失败，定时任务不会播放，请重新启动本程序。", "错误", MessageBoxKind::Error);
  return false;
}

void RunShutdownSequence(const ProgramStores& stores) {
  SaveCheckBoxes(stores);
  if (stores.saves) {
    TableSaveRules rules = SaveRulesOf(stores.state);
    rules.onlyChanged = true;  // each change was saved already
    stores.saves->Close(stores.table.SharedRows(), rules);
  } else {
    SaveTaskTables(stores);
  }
}

bool SaveCheckBoxes(const ProgramStores& stores) {
  const std::string& path = stores.paths.checkBoxFile;
  if (!stores.state.keepCheckBoxFile &&
      SaveCheckBoxSettings(stores.files, path, stores.ports.CheckBoxes(), stores.ports.SelectedPowerOffTime())) {
    return true;
  }
  LogSaveFailure(stores, path);
  return false;
}

bool SaveTaskTables(const ProgramStores& stores) {
  const std::shared_ptr<const TaskRows> shared = stores.table.SharedRows();
  const TableSaveRules rules = SaveRulesOf(stores.state);
  if (stores.saves) {
    stores.saves->Request(shared, rules);
    return true;
  }
  const std::vector<std::string> notSaved = TableSaveOf(stores)(shared, rules);
  TableSaveFailureOf(stores)(notSaved);
  return notSaved.empty();
}

TableSaveQueue::Save TableSaveOf(const ProgramStores& stores) {
  return [&files = stores.files, paths = stores.paths, memory = stores.fileMemory](
             std::shared_ptr<const TaskRows> rows, const TableSaveRules& rules) {
    return SaveTableFiles(files, paths, std::move(rows), rules, memory);
  };
}

TableSaveQueue::Failed TableSaveFailureOf(const ProgramStores& stores) {
  return [stores](const std::vector<std::string>& notSaved) {
    for (const std::string& path : notSaved) LogSaveFailure(stores, path);
  };
}

}  // namespace qom
