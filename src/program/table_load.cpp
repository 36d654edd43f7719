#include "program/table_load.h"

#include <algorithm>
#include <future>
#include <optional>

#include "common/file_set_commit.h"
#include "common/gbk_literals.h"
#include "common/ini.h"
#include "common/text.h"
#include "common/timestamp.h"
#include "program/path_existence.h"
#include "tasks/enabled_flags.h"
#include "tasks/music_path.h"
#include "tasks/task_days.h"
#include "tasks/task_days_file.h"
#include "tasks/task_file.h"
#include "tasks/task_zones.h"

namespace qom {
namespace {

// What the loading works on, and where its log lines wait.
struct Loading {
  FileSystem& files;
  const DataPaths& paths;
  const Clock& clock;
  StoreState& state;
  TableFileMemory* memory;
  std::vector<std::string>* lines;
};

void LogLine(const Loading& load, std::string message) { load.lines->push_back(std::move(message)); }

void LogSaveFailure(const Loading& load, const std::string& path) { LogLine(load, "    保存失败：" + path); }

void LogReadFailure(const Loading& load, const std::string& path) { LogLine(load, "    读取失败：" + path); }

// What a file read at start-up holds, so the first save need not read it.
void Remember(Loading& load, const std::string& path, FileRead read, const std::string& bytes) {
  if (!load.memory || read == FileRead::Unreadable) return;
  load.memory->Remember(path, read == FileRead::Read ? std::optional<std::string>(bytes) : std::nullopt);
}

std::string JoinPaths(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += (text.empty() ? "" : "、") + path;
  return text;
}

// A save that a crash cut short is finished (its record was written) or
// undone (it was not) before any of the table's files is read.
void FinishInterruptedSave(Loading& load) {
  const InterruptedCommit commit = FinishInterruptedTableSave(load.files, load.paths);
  if (commit.recordUnreadable) LogReadFailure(load, load.paths.saveRecordFile);
  // Which files are the table's is not settled (the record could not be
  // read, or a move failed): none is replaced in this run, and the next
  // start tries again.
  const auto& failed = commit.failed;
  const bool unsettled =
      commit.recordUnreadable || std::find(failed.begin(), failed.end(), load.paths.taskFile) != failed.end() ||
      std::find(failed.begin(), failed.end(), load.paths.flagFile) != failed.end() ||
      std::find(failed.begin(), failed.end(), load.paths.taskDaysFile) != failed.end();
  if (unsettled) load.state.keepTaskFile = true;
  if (!unsettled && !commit.completed.empty()) LogLine(load, "    上次保存被中断，已按保存记录完成：" + JoinPaths(commit.completed));
  if (!commit.discarded.empty()) LogLine(load, "    上次保存被中断，已丢弃未完成的文件：" + JoinPaths(commit.discarded));
  for (const std::string& path : commit.failed) {
    const bool tableFile = path == load.paths.taskFile || path == load.paths.flagFile ||
                           path == load.paths.taskDaysFile;
    LogLine(load, (tableFile ? "    保存失败：" : "    删除失败：") + path);
  }
}

// The temporary file of a replacement that a crash cut short: of one of
// the program's own files, or of a copy of a damaged one.
bool IsLeftoverTemporaryFile(Loading& load, const std::string& name) {
  const size_t suffix = sizeof(kSavingSuffix) - 1;
  if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, kSavingSuffix) != 0) return false;
  const std::string file = name.substr(0, name.size() - suffix);
  const DataPaths& paths = load.paths;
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
void RemoveLeftoverTemporaryFiles(Loading& load) {
  for (const std::string& name : load.files.FileNamesIn(load.paths.dataFolder)) {
    if (!IsLeftoverTemporaryFile(load, name)) continue;
    const std::string path = load.paths.dataFolder + "\\" + name;
    if (!load.files.RemoveFile(path)) LogLine(load, "    删除失败：" + path);
  }
}

// A task file that is not a whole run of rows loads as far as it goes, and
// the next save would replace it: the original is copied aside first, under
// a name of its own, so that nothing of it is lost; so are the flags and
// the days, which describe its rows, under the same stamp.
void KeepDamagedTaskFile(Loading& load, const std::string& bytes) {
  const DataPaths& paths = load.paths;
  const std::string base = ".损坏-" + FormatTimeStamp(load.clock.Now(), "", "", TimeStampFormat::kDateTime);
  std::string suffix = base;
  auto taken = [&load, &paths](const std::string& s) {
    return load.files.Exists(paths.taskFile + s) || load.files.Exists(paths.flagFile + s) ||
           load.files.Exists(paths.taskDaysFile + s);
  };
  // Two starts within one second: the first copies stay.
  for (int32_t n = 2; n < 100 && taken(suffix); ++n) suffix = base + "-" + IntToText(n);
  const std::string backup = paths.taskFile + suffix;
  if (taken(suffix) || !load.files.ReplaceFileAtomically(backup, bytes)) {
    // Without its copy the damaged file is not replaced in this run.
    LogSaveFailure(load, backup);
    load.state.keepTaskFile = true;
    return;
  }
  std::vector<std::string> copies = {backup};
  const std::pair<const std::string*, bool*> others[] = {{&paths.flagFile, &load.state.keepFlagFile},
                                                         {&paths.taskDaysFile, &load.state.keepTaskDaysFile}};
  for (const auto& [file, keep] : others) {
    std::string fileBytes;
    const FileRead read = load.files.ReadFileBytes(*file, fileBytes);
    if (read == FileRead::Missing) continue;
    // Without its copy the file is not replaced in this run either.
    if (read == FileRead::Unreadable || !load.files.ReplaceFileAtomically(*file + suffix, fileBytes)) {
      LogSaveFailure(load, *file + suffix);
      *keep = true;
      continue;
    }
    copies.push_back(*file + suffix);
  }
  load.state.damagedTaskFile = true;
  LogLine(load, "    任务文件已损坏，原文件已备份为：" + JoinPaths(copies));
}

// The days file, read with the others. Its document, the biggest of the
// three files', is parsed on a thread of its own while the task file and
// the flags are read.
struct DaysFile {
  FileRead read = FileRead::Missing;
  std::string bytes;
  std::future<IniDocument> document;  // last: its end is waited for before the bytes go
};

void StartReadingDays(Loading& load, DaysFile& file) {
  file.read = load.files.ReadFileBytes(load.paths.taskDaysFile, file.bytes);
  if (file.read != FileRead::Read) file.bytes.clear();
  file.document = std::async(std::launch::async,
                             [&bytes = file.bytes] { return IniDocument(bytes, kTaskDaysFileSections); });
}

// Keyed by row like the flags; a file that cannot be read leaves every row
// ringing as rows without days do, and is not replaced in this run.
void LoadDays(Loading& load, DaysFile& file, TaskRows& rows) {
  if (file.read == FileRead::Unreadable) {
    load.state.keepTaskDaysFile = true;
    LogReadFailure(load, load.paths.taskDaysFile);
  } else {
    Remember(load, load.paths.taskDaysFile, file.read, file.bytes);
  }
  // The next save writes it again.
  if (file.read == FileRead::Missing && !rows.empty()) {
    LogLine(load, "    未找到播放日期文件，所有任务按每天播放：" + load.paths.taskDaysFile);
  }
  const IniDocument doc = file.document.get();
  const TaskDaysList days = ReadTaskDays(doc, rows.size());
  for (size_t r = 0; r < rows.size() && r < days.size(); ++r) rows[r].days = days[r];
  const TaskZonesList zones = ReadTaskZones(doc, rows.size());
  for (size_t r = 0; r < rows.size() && r < zones.size(); ++r) rows[r].zones = zones[r];
}

// Each row's music file, found where the row names it or in this copy's
// sound library (a moved or copied folder: the row then names this copy's
// file, and the next save writes that path). Returns the log lines of the
// rows whose file is in neither place.
std::string LocateRowsMusic(Loading& load, TaskRows& rows) {
  // Many tasks share one bell, or name files of one folder.
  PathExistenceCache cache({[&load](const std::string& path) { return load.files.Exists(path); },
                            [&load](const std::string& folder) { return load.files.ListFolder(folder); }});
  const PathExistsCheck exists = [&cache](const std::string& path) { return cache.Exists(path); };
  std::string missing;
  for (TaskRow& row : rows) {
    std::string& stored = row.Cell(Column::MusicPath);
    MusicLocation music = LocateMusic(stored, load.paths.soundLibrary, exists);
    if (music.path != stored) stored = std::move(music.path);
    if (!music.exists) missing += "------任务ID：" + row.Cell(Column::TaskId) + "  的音乐文件不存在\r\n";
  }
  return missing;
}

}  // namespace

TableLoad LoadTableFiles(FileSystem& files, const DataPaths& paths, const Clock& clock, TableFileMemory* memory) {
  TableLoad result;
  Loading load{files, paths, clock, result.state, memory, &result.linesBeforeCheckBoxes};
  files.MakeFolder(paths.dataFolder);
  files.MakeFolder(paths.soundLibrary);
  FinishInterruptedSave(load);
  RemoveLeftoverTemporaryFiles(load);
  DaysFile days;
  StartReadingDays(load, days);

  std::string taskBytes;
  const FileRead taskRead = files.ReadFileBytes(paths.taskFile, taskBytes);
  if (taskRead == FileRead::Unreadable) {
    result.state.keepTaskFile = true;
    LogReadFailure(load, paths.taskFile);
  } else if (taskRead == FileRead::Read && !IsWholeTaskFile(taskBytes)) {
    KeepDamagedTaskFile(load, taskBytes);
  } else {
    Remember(load, paths.taskFile, taskRead, taskBytes);
  }
  result.rows = DecodeTaskFile(taskBytes);

  load.lines = &result.linesAfterCheckBoxes;
  // The flags go into the rows before the table takes them, so the list is
  // filled once instead of touched again row by row.
  if (LoadEnabledFlags(files, paths.flagFile, result.rows) == FileRead::Unreadable) {
    result.state.keepFlagFile = true;
    LogReadFailure(load, paths.flagFile);
  }
  LoadDays(load, days, result.rows);
  // The music is looked for in the rows before the table takes them: the
  // table is filled once, with the paths it will keep.
  result.missingMusic = LocateRowsMusic(load, result.rows);
  return result;
}

}  // namespace qom
