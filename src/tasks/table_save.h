// The task table's three files (the task file, the enabled flags, the
// days) saved as one unit: the flags and the days are keyed by row, so a
// crash between the files must not pair the rows of one table with the
// ticks or days of another. Works on rows that no one changes meanwhile,
// through the FileSystem alone, so it may run anywhere.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/data_paths.h"
#include "common/file_set_commit.h"
#include "common/file_system.h"
#include "tasks/task_row.h"

namespace qom {

// Which files a save must leave alone, from what the start-up learnt.
struct TableSaveRules {
  bool keepTaskFile = false;  // the flags and days then stay too, as they describe its rows
  bool keepFlagFile = false;
  bool keepTaskDaysFile = false;
  // The table is not the whole task file (damaged or unread): the days of
  // rows past its end are left as the file has them.
  bool keepDaysPastEnd = false;
  // With a memory: a file whose bytes it already holds is not written (the
  // close, after the saves of every change).
  bool onlyChanged = false;
};

// What each of the three files holds as far as this run knows (read at
// start-up or written by a save), so that a save neither reads its own
// files back nor writes one whose bytes it already holds. A file not
// remembered is read (the flags, the days) or written (the task file) as
// without a memory. Used by one save at a time.
class TableFileMemory {
 public:
  // The file's bytes; none for a file that is missing.
  void Remember(const std::string& path, std::optional<std::string> bytes) { _files[path] = std::move(bytes); }
  void Forget(const std::string& path) { _files.erase(path); }
  bool Knows(const std::string& path) const { return _files.count(path) != 0; }
  // Only for a path it knows.
  const std::optional<std::string>& Bytes(const std::string& path) const { return _files.at(path); }

 private:
  std::map<std::string, std::optional<std::string>> _files;
};

// Writes what changed of the three files together (the task file always,
// the flags and the days where their bytes change; a missing days file is
// written afresh when the table has rows). A file that is kept or refused
// (read-only) is left out and the others are saved; a failure of the unit
// leaves every file of it as it was. Returns the paths not saved, in the
// order task file, flags, days.
// With a memory, a file whose bytes it holds is not read; with onlyChanged
// it is not written either when they stay (the task file too), though one
// that may not be replaced is still named among those not saved. What the
// save writes is remembered, and a file whose save failed is forgotten.
std::vector<std::string> SaveTableFiles(FileSystem& fs, const DataPaths& paths, const TaskRows& rows,
                                        const TableSaveRules& rules, TableFileMemory* memory = nullptr);
// The same, letting the rows go as soon as all it needs of them is taken
// (before the slow part: the files worked out and written), so that their
// table's next change need not copy them.
std::vector<std::string> SaveTableFiles(FileSystem& fs, const DataPaths& paths, std::shared_ptr<const TaskRows> rows,
                                        const TableSaveRules& rules, TableFileMemory* memory = nullptr);

// At start-up, before the files are read: finishes a save that a crash cut
// short after its record, or discards the new files of one cut short before.
InterruptedCommit FinishInterruptedTableSave(FileSystem& fs, const DataPaths& paths);

}  // namespace qom
