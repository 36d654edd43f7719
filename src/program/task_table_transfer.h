// The task table to and from a CSV file: buttons "导出任务表" and "导入任务表".
// An import checks the whole file first and changes nothing when a row is
// wrong; then it replaces the table or adds to it, as the user answers, finds
// music files that moved with the file, and saves everything once.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/file_system.h"
#include "common/log_sink.h"
#include "program/command_ports.h"
#include "tasks/task_csv.h"
#include "tasks/task_table.h"

namespace qom {

// How many wrong fields the import's box lists before "……还有N处错误".
inline constexpr size_t kImportErrorsShown = 20;

// The box's text for a file with wrong rows: one line per wrong field.
std::string ImportErrorsText(const std::vector<std::string>& errors);
// "导入N个任务：" with the two answers, for a Yes/No/Cancel box.
std::string ImportQuestionText(size_t taskCount);

class TaskTableTransfer {
 public:
  TaskTableTransfer(TaskTable& table, OpenFileDialog& openDialog, SaveFileDialog& saveDialog, WindowPrompts& prompts,
                    FileSystem& files, std::string runDirectory, LogSink& log, const Clock& clock);

  // Button "导出任务表": the table as it is into the file the user names.
  void ExportTable();
  // Button "导入任务表": Yes replaces the table ("替换现有任务"), No adds the
  // file's tasks after it ("追加到现有任务"), Cancel leaves it. A replacing
  // import keeps the file's IDs (an ID an earlier row took, or none, gets
  // the table's next one); an added task always gets the table's next ID.
  void ImportTable();

 private:
  std::string LocateMusic(const std::string& music, const std::string& csvPath, bool& exists);

  TaskTable& _table;
  OpenFileDialog& _openDialog;
  SaveFileDialog& _saveDialog;
  WindowPrompts& _prompts;
  FileSystem& _files;
  const std::string _library;
  LogSink& _log;
  const Clock& _clock;
  // Copies made during one import, by source, so a file several rows name
  // goes into the library once.
  std::vector<std::pair<std::string, std::string>> _copied;
};

}  // namespace qom
