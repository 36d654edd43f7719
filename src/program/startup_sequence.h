// The program's stores as a whole: bringing them up and down (folders, time
// boxes, the task table, the check boxes and the enabled flags, with the
// start-up report) and every save of them while the program runs.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/data_paths.h"
#include "common/file_system.h"
#include "common/log_sink.h"
#include "program/calendar_store.h"
#include "program/path_existence.h"
#include "program/table_load.h"
#include "tasks/checkbox_settings.h"
#include "tasks/table_save.h"
#include "tasks/table_save_queue.h"
#include "tasks/task_table.h"

namespace qom {

class WindowPrompts;

// What loading and saving the stores need from the window (their files go
// through ProgramStores::files).
class StorePorts {
 public:
  virtual ~StorePorts() = default;
  // Hours 0-23 into the three hour boxes, minutes 0-59 into the three minute
  // boxes, then item 0 selected in all six.
  virtual void FillTimeComboBoxes() = 0;
  // The window's check boxes in control order.
  virtual std::vector<CheckBoxState> CheckBoxes() = 0;
  // Sets a box from code: its click event does not run.
  virtual void SetCheckBox(const std::string& name, bool checked) = 0;
  // The hour and minute selected in the power-off combo boxes.
  virtual PowerOffTime SelectedPowerOffTime() = 0;
  // Selects the given ones from code, without a selection-change event.
  virtual void SelectPowerOffTime(const PowerOffTime& time) = 0;
  virtual void SyncStartAtBoot() = 0;
};

// The table, the check boxes and the calendar with their files, the state
// the start-up learnt of them and the log that reports on them: what the
// start-up, every save and the close work on.
struct ProgramStores {
  StorePorts& ports;
  TaskTable& table;
  FileSystem& files;
  LogSink& log;
  const Clock& clock;
  DataPaths paths;
  StoreState& state;
  // Loaded at start-up when given (a first start writes the official one).
  CalendarStore* calendar = nullptr;
  // When given, the table's saves run on its thread (the close writes last
  // through it), and the start-up fills the memory with the files it read.
  TableSaveQueue* saves = nullptr;
  TableFileMemory* fileMemory = nullptr;
};

// The start-up report, the table's files (tableLoad: as loaded on another
// thread, waited for here; without it they are loaded here), the check
// boxes and the calendar.
void RunStartupSequence(const ProgramStores& stores, std::future<TableLoad>* tableLoad = nullptr);
// Starts the scheduler's thread; `start` says whether it runs. Without it
// no bell rings, so a failure is logged and shown in a box, never passed over.
bool StartScheduling(const ProgramStores& stores, const std::function<bool()>& start, WindowPrompts& prompts);
void RunShutdownSequence(const ProgramStores& stores);

// The check boxes and the power-off time as the window shows them now, in
// one replacement of the check-box settings file. A failed or refused save
// writes one log line naming the file.
bool SaveCheckBoxes(const ProgramStores& stores);

// The task file, the enabled flags and the days, from the table as it is
// now, replaced together (see table_save.h); the flags and days are saved
// also when the task file is refused (a read-only table keeps its ticks),
// but not while the task file is kept, whose rows they describe. Each file
// not saved writes one log line naming it; the table is untouched.
// With the stores' queue the save is queued and the call returns at once
// (true); the lines then come from the queue's thread.
bool SaveTaskTables(const ProgramStores& stores);

// The queue's save and its report for these stores: the files through
// stores.files and its memory, and one "    保存失败：" line per file not
// saved. The stores' parts must outlive the queue.
TableSaveQueue::Save TableSaveOf(const ProgramStores& stores);
TableSaveQueue::Failed TableSaveFailureOf(const ProgramStores& stores);

}  // namespace qom
