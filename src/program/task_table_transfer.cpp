#include "program/task_table_transfer.h"

#include <optional>
#include <set>
#include <utility>

#include "common/gbk_literals.h"
#include "common/text.h"
#include "common/timestamp.h"
#include "tasks/music_name.h"
#include "tasks/music_path.h"

namespace qom {
namespace {

constexpr const char* kExportTitle = "导出任务表";
constexpr const char* kImportTitle = "导入任务表";
constexpr const char* kFilterName = "CSV文件（.csv）";
constexpr const char* kFilterPattern = "*.csv";
constexpr const char* kDefaultName = "任务表.csv";

std::string SizeText(size_t n) { return IntToText(static_cast<int32_t>(n)); }

// "D:\x.mp3" or "\\server\x.mp3": a relative path would be looked up from
// wherever the program happens to run, so it names no file of its own.
bool IsAbsolutePath(const std::string& path) {
  const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  return drive || path.rfind("\\\\", 0) == 0;
}

}  // namespace

std::string ImportErrorsText(const std::vector<std::string>& errors) {
  std::string text;
  for (size_t e = 0; e < errors.size() && e < kImportErrorsShown; ++e) {
    if (!text.empty()) text += "\r\n";
    text += errors[e];
  }
  if (errors.size() > kImportErrorsShown) text += "\r\n……还有" + SizeText(errors.size() - kImportErrorsShown) + "处错误";
  return text + "\r\n\r\n没有导入任何任务";
}

std::string ImportQuestionText(size_t taskCount) {
  return "导入" + SizeText(taskCount) + "个任务：\r\n“是”：替换现有任务\r\n“否”：追加到现有任务";
}

TaskTableTransfer::TaskTableTransfer(TaskTable& table, OpenFileDialog& openDialog, SaveFileDialog& saveDialog,
                                     WindowPrompts& prompts, FileSystem& files, std::string runDirectory,
                                     LogSink& log, const Clock& clock)
    : _table(table),
      _openDialog(openDialog),
      _saveDialog(saveDialog),
      _prompts(prompts),
      _files(files),
      _library(DataPaths::For(runDirectory).soundLibrary),
      _log(log),
      _clock(clock) {}

void TaskTableTransfer::ExportTable() {
  const std::optional<std::string> path = _saveDialog.ChooseSaveFile(kExportTitle, kFilterName, kFilterPattern, kDefaultName);
  if (!path || path->empty()) return;
  if (_files.ReplaceFileAtomically(*path, WriteTaskCsv(*_table.SharedRows()))) {
    _prompts.ShowMessageBox("任务表已导出：" + *path, kExportTitle, MessageBoxKind::Information);
  } else {
    _prompts.ShowMessageBox("导出失败：" + *path, kExportTitle, MessageBoxKind::Error);
  }
}

// A file that is not where the row says (a name without a folder, as the
// template has, is nowhere yet): beside the CSV file (copied into
// the library, as "设置音乐" does), or in the library under its own name or
// as an import of that name. Otherwise the row keeps its path.
std::string TaskTableTransfer::LocateMusic(const std::string& music, const std::string& csvPath, bool& exists) {
  exists = true;
  if (music.empty() || (IsAbsolutePath(music) && _files.Exists(music))) return music;
  const std::string name(FileNameOf(music));
  const std::string& library = _library;
  const std::string beside = std::string(FolderOfFile(csvPath)) + "\\" + name;
  if (!name.empty() && _files.Exists(beside)) {
    if (IsInsideSoundLibrary(beside, library)) return beside;
    for (const auto& [source, target] : _copied) {
      if (source == beside) return target;
    }
    const std::string target = library + "\\" + CurrentTimeStamp(_clock, TimeStampFormat::kDateTime) + name;
    if (_files.CopyReplacing(beside, target)) {
      _copied.emplace_back(beside, target);
      return target;
    }
  }
  if (!name.empty()) {
    if (_files.Exists(library + "\\" + name)) return library + "\\" + name;
    std::string found;
    _files.ListFileNames(library + "\\", "*" + name, [&](const std::string& file) {
      if (ChosenMusicName(library + "\\" + file) != name) return true;
      found = library + "\\" + file;
      return false;
    });
    if (!found.empty()) return found;
  }
  exists = false;
  return music;
}

void TaskTableTransfer::ImportTable() {
  const std::optional<std::string> path = _openDialog.ChooseFile(kImportTitle, kFilterName, kFilterPattern, "");
  if (!path || path->empty()) return;
  std::string bytes;
  if (_files.ReadFileBytes(*path, bytes) != FileRead::Read) {
    _prompts.ShowMessageBox("读取失败：" + *path, kImportTitle, MessageBoxKind::Error);
    return;
  }
  const CsvTable csv = ReadTaskCsv(bytes);
  if (!csv.errors.empty()) {
    _prompts.PlayDefaultBeep();
    _prompts.ShowMessageBox(ImportErrorsText(csv.errors), kImportTitle, MessageBoxKind::Error);
    return;
  }
  if (csv.tasks.empty()) {
    _prompts.ShowMessageBox("文件中没有任务：" + *path, kImportTitle, MessageBoxKind::Notice);
    return;
  }
  const MessageBoxAnswer answer =
      _prompts.ShowMessageBox(ImportQuestionText(csv.tasks.size()), kImportTitle, MessageBoxKind::YesNoCancelQuestion);
  if (answer != MessageBoxAnswer::Yes && answer != MessageBoxAnswer::No) return;
  const bool replace = answer == MessageBoxAnswer::Yes;

  // The rows are made apart from the table, which then changes once; the
  // table's rule for a new ID is the last row's ID plus one.
  TaskRows rows = replace ? TaskRows{} : *_table.SharedRows();
  std::set<std::string> ids;
  std::string missing;
  _copied.clear();
  for (const CsvTask& task : csv.tasks) {
    const int32_t next = rows.empty() ? 1 : TextToInt(rows.back().Cell(Column::TaskId)) + 1;
    std::string id = IntToText(next);
    if (replace && !task.id.empty() && !ids.count(task.id)) id = task.id;
    ids.insert(id);
    TaskRow row = TaskRowOfCsv(task, id);
    bool exists = true;
    row.Cell(Column::MusicPath) = LocateMusic(task.music, *path, exists);
    if (!exists) missing += "------任务ID：" + id + "  的音乐文件不存在\r\n";
    rows.push_back(std::move(row));
  }
  _table.ReplaceAll(std::move(rows));
  AppendStampedLine(_log, _clock, "    导入任务表，任务数：" + SizeText(csv.tasks.size()));
  if (!missing.empty()) _log.AppendLog(missing);
}

}  // namespace qom
