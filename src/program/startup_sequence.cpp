/*
 * Brings the task table, the check boxes and the calendar up in a fixed order, and writes the
 * table and the boxes back while the program runs and at its close. The start-up collects in
 * stores.state which files must not be replaced, and the later saves take their rules from there.
 * It therefore has to run before any save: until then those flags hold their defaults and hold
 * nothing back. Table saves go through the queue when the stores have one and are otherwise
 * written directly, by the same save and failure functions.
 */
#include "program/startup_sequence.h"

#include <optional>

#include "program/command_ports.h"
#include "common/gbk_literals.h"
#include "common/text.h"
#include "common/timestamp.h"
#include "program/calendar_warning.h"
#include "tasks/table_save.h"
#include "tasks/task.h"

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

// Days beyond the table's last row are kept when the task file was damaged or is being kept,
// because the table may then hold fewer rows than the days file describes.
TableSaveRules SaveRulesOf(const StoreState& state) {
  return {.keepTaskFile = state.keepTaskFile,
          .keepFlagFile = state.keepFlagFile,
          .keepTaskDaysFile = state.keepTaskDaysFile,
          .keepDaysPastEnd = state.damagedTaskFile || state.keepTaskFile};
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
  // Changes are matched to boxes by index, in the order the names were passed. A box whose change
  // is neither Clear nor Tick keeps its present state.
  for (size_t i = 0; i < changes.size() && i < names.size(); ++i) {
    if (changes[i] == CheckBoxChange::Clear) stores.ports.SetCheckBox(names[i], false);
    if (changes[i] == CheckBoxChange::Tick) stores.ports.SetCheckBox(names[i], true);
  }
  const PowerOffTime powerOffTime = LoadPowerOffTime(stores.files, path);
  // FillTimeComboBoxes has already selected item 0, so 0:00 needs no call. A time of 0:30 passes,
  // as one part other than zero is enough.
  if (powerOffTime.hour || powerOffTime.minute) stores.ports.SelectPowerOffTime(powerOffTime);
}

void InitialiseMainWindow(const ProgramStores& stores, std::future<TableLoad>* tableLoad) {
  StorePorts& ports = stores.ports;
  // Loaded here, the table's files come first, as on the thread that loads
  // them while the window is made.
  std::optional<TableLoad> loadedHere;
  if (!tableLoad) loadedHere = LoadTableFiles(stores.files, stores.paths, stores.clock, stores.fileMemory);
  ports.FillTimeComboBoxes();
  // Waits for the loading thread when there is one. A future gives its result only once, so the
  // same one cannot serve a second start-up.
  TableLoad load = loadedHere ? std::move(*loadedHere) : tableLoad->get();
  StoreState& state = stores.state;
  // Flags are only ever added here: one that is already set stays set, whatever this load found.
  state.keepTaskFile = state.keepTaskFile || load.state.keepTaskFile;
  state.keepFlagFile = state.keepFlagFile || load.state.keepFlagFile;
  state.keepTaskDaysFile = state.keepTaskDaysFile || load.state.keepTaskDaysFile;
  state.damagedTaskFile = state.damagedTaskFile || load.state.damagedTaskFile;
  for (const std::string& line : load.linesBeforeCheckBoxes) LogLine(stores, line);
  LoadCheckBoxes(stores);
  for (const std::string& line : load.linesAfterCheckBoxes) LogLine(stores, line);

  TaskRows& rows = load.rows;
  int32_t enabled = 0;
  // Both counts are taken before the rows are moved into the table, as load.rows cannot be relied
  // on afterwards.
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
  if (!load.missingMusic.empty()) stores.log.AppendLog(load.missingMusic);
}

}  // namespace

void RunStartupSequence(const ProgramStores& stores, std::future<TableLoad>* tableLoad) {
  LogLine(stores, "    启动成功，等待初始化。。");
  InitialiseMainWindow(stores, tableLoad);
  LogLine(stores, "    初始化通过，运行中。。。");
  // Comes after InitialiseMainWindow, which loads the calendar whose entries are read here.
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
  // A queued request would return at once, so the final rows go to Close instead. Without a queue,
  // SaveTaskTables has written them by the time it returns.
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
  // A kept file is refused before any write is tried, and is logged just like a failed write.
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
    // True means only that the save was queued; a later failure shows up in the log alone.
    stores.saves->Request(shared, rules);
    return true;
  }
  const std::vector<std::string> notSaved = TableSaveOf(stores)(shared, rules);
  TableSaveFailureOf(stores)(notSaved);
  return notSaved.empty();
}

TableSaveQueue::Save TableSaveOf(const ProgramStores& stores) {
  // The paths are copied, but the file system is held by reference and the memory by pointer, so
  // both must outlive the returned function.
  return [&files = stores.files, paths = stores.paths, memory = stores.fileMemory](
             std::shared_ptr<const TaskRows> rows, const TableSaveRules& rules) {
    return SaveTableFiles(files, paths, std::move(rows), rules, memory);
  };
}

TableSaveQueue::Failed TableSaveFailureOf(const ProgramStores& stores) {
  // Copying the stores copies their references, so the lines still reach the original log and
  // clock.
  return [stores](const std::vector<std::string>& notSaved) {
    for (const std::string& path : notSaved) LogSaveFailure(stores, path);
  };
}

}  // namespace qom
