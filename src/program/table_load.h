// The table's part of the start-up, which needs no window: a save that a
// crash cut short finished or undone, leftover temporary files removed, the
// task file read (a damaged one copied aside), the flags, days and zones
// put into its rows and each row's music looked for. The program runs it on
// a thread of its own while the window is made; the start-up sequence then
// logs its lines in their place and hands the rows to the table.
#pragma once

#include <string>
#include <vector>

#include "common/clock.h"
#include "common/data_paths.h"
#include "common/file_system.h"
#include "tasks/table_save.h"
#include "tasks/task_row.h"

namespace qom {

// What the program learnt about its files at start-up.
// A file that is there but could not be read at start-up is never replaced
// in this run: what the program holds is not what the file holds, so a
// locked file does not come back empty, every task disabled or a box clear.
struct StoreState {
  bool keepTaskFile = false;  // also when a damaged task file could not be copied aside
  bool keepFlagFile = false;
  bool keepCheckBoxFile = false;
  bool keepTaskDaysFile = false;
  // The table is what a damaged task file gave: the days of the rows it
  // lost stay in their file.
  bool damagedTaskFile = false;
};

struct TableLoad {
  TaskRows rows;
  // The log's messages (unstamped: the sequence stamps them as it logs
  // them), those said before the check boxes are read and those after.
  std::vector<std::string> linesBeforeCheckBoxes;
  std::vector<std::string> linesAfterCheckBoxes;
  // One "------任务ID：…  的音乐文件不存在" line per row whose music is found nowhere.
  std::string missingMusic;
  // What was learnt of the table's three files (the check-box file's is the sequence's).
  StoreState state;
};

// Any thread; memory, when given, is filled with the files read.
TableLoad LoadTableFiles(FileSystem& files, const DataPaths& paths, const Clock& clock, TableFileMemory* memory);

}  // namespace qom
