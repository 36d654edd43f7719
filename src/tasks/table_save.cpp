#include "tasks/table_save.h"

#include <algorithm>

#include "tasks/enabled_flags.h"
#include "tasks/task_days.h"
#include "tasks/task_file.h"
#include "tasks/task_zones.h"

namespace qom {
namespace {

// The file as the memory holds it, else as the disk does (then remembered).
FileRead ReadKnown(FileSystem& fs, TableFileMemory* memory, const std::string& path, std::string& bytes) {
  if (!memory || !memory->Knows(path)) {
    const FileRead read = fs.ReadFileBytes(path, bytes);
    if (memory && read != FileRead::Unreadable) {
      memory->Remember(path, read == FileRead::Read ? std::optional<std::string>(bytes) : std::nullopt);
    }
    return read;
  }
  const std::optional<std::string>& known = memory->Bytes(path);
  bytes = known.value_or(std::string());
  return known ? FileRead::Read : FileRead::Missing;
}

// The flags' new bytes; none when the file stays as it is (nothing
// changed, or it is there but cannot be read: replacing it would lose it).
bool NewFlagBytes(FileSystem& fs, TableFileMemory* memory, const std::string& path, const std::vector<int32_t>& flags,
                  std::string& out, bool& unreadable) {
  std::string bytes;
  const FileRead read = ReadKnown(fs, memory, path, bytes);
  unreadable = read == FileRead::Unreadable;
  if (unreadable) return false;
  out = UpdateEnabledFlags(bytes, flags);
  return out != bytes;
}

// The days' new bytes, and the task zones' beside them in the same file; a
// file that cannot be read is brought in step as an empty one would be. A
// missing file is written afresh for the rows.
bool NewDayBytes(FileSystem& fs, TableFileMemory* memory, const std::string& path, const TaskDaysList& days,
                 const TaskZonesList& zones, PastEndRows pastEnd, std::string& out) {
  std::string bytes;
  const FileRead read = ReadKnown(fs, memory, path, bytes);
  if (read != FileRead::Read) bytes.clear();
  const PastEndZones zonesPastEnd = pastEnd == PastEndRows::Keep ? PastEndZones::Keep : PastEndZones::Reset;
  if (read == FileRead::Missing && !days.empty()) {
    out = UpdateTaskZones(NewTaskDaysFile(days), zones, zonesPastEnd);
    return true;
  }
  out = UpdateTaskZones(UpdateTaskDays(bytes, days, pastEnd), zones, zonesPastEnd);
  return out != bytes;
}

// All a save reads of the rows, taken first, so that the rows may go
// before the files are worked out and written.
struct RowsToSave {
  size_t count = 0;
  std::string taskFileBytes;  // empty when the task file is kept
  std::vector<int32_t> flags;
  TaskDaysList days;
  TaskZonesList zones;
};

RowsToSave TakeRows(const TaskRows& rows, const TableSaveRules& rules) {
  RowsToSave taken;
  taken.count = rows.size();
  if (!rules.keepTaskFile) taken.taskFileBytes = EncodeTaskFile(rows);
  taken.flags.reserve(rows.size());
  taken.days.reserve(rows.size());
  taken.zones.reserve(rows.size());
  for (const TaskRow& row : rows) {
    taken.flags.push_back(row.EnabledFlag());
    taken.days.push_back(row.days);
    taken.zones.push_back(row.zones);
  }
  return taken;
}

std::vector<std::string> SaveTakenRows(FileSystem& fs, const DataPaths& paths, RowsToSave rows,
                                       const TableSaveRules& rules, TableFileMemory* memory);

}  // namespace

std::vector<std::string> SaveTableFiles(FileSystem& fs, const DataPaths& paths, const TaskRows& rows,
                                        const TableSaveRules& rules, TableFileMemory* memory) {
  return SaveTakenRows(fs, paths, TakeRows(rows, rules), rules, memory);
}

std::vector<std::string> SaveTableFiles(FileSystem& fs, const DataPaths& paths, std::shared_ptr<const TaskRows> rows,
                                        const TableSaveRules& rules, TableFileMemory* memory) {
  RowsToSave taken = rows ? TakeRows(*rows, rules) : RowsToSave{};
  rows.reset();
  return SaveTakenRows(fs, paths, std::move(taken), rules, memory);
}

namespace {

std::vector<std::string> SaveTakenRows(FileSystem& fs, const DataPaths& paths, RowsToSave rows,
                                       const TableSaveRules& rules, TableFileMemory* memory) {
  std::vector<std::string> refused;
  std::vector<FileContent> unit;
  auto add = [&](const std::string& path, std::string bytes) {
    if (!fs.MayReplace(path)) {
      refused.push_back(path);
    } else if (!rules.onlyChanged || !memory || !memory->Knows(path) || memory->Bytes(path) != bytes) {
      unit.push_back({path, std::move(bytes)});
    }
  };
  // Without a read, a file removed or replaced by hand since is not seen:
  // a save for a change writes a file the memory holds as there even when
  // its bytes stay, so that it is there again with them.
  auto rewrites = [&](const std::string& path) {
    return memory && !rules.onlyChanged && memory->Knows(path) && memory->Bytes(path).has_value();
  };

  if (rules.keepTaskFile) {
    refused.push_back(paths.taskFile);
  } else {
    add(paths.taskFile, std::move(rows.taskFileBytes));
  }
  // A table of no rows writes no flags, so there is nothing to refuse.
  if (rows.count != 0) {
    std::string bytes;
    bool unreadable = false;
    if (rules.keepTaskFile || rules.keepFlagFile) {
      refused.push_back(paths.flagFile);
    } else if (NewFlagBytes(fs, memory, paths.flagFile, rows.flags, bytes, unreadable) ||
               (!unreadable && rewrites(paths.flagFile))) {
      add(paths.flagFile, std::move(bytes));
    } else if (unreadable) {
      refused.push_back(paths.flagFile);
    }
  }
  if ((rules.keepTaskFile || rules.keepTaskDaysFile) && rows.count != 0) {
    refused.push_back(paths.taskDaysFile);
  } else {
    std::string bytes;
    const PastEndRows pastEnd = rules.keepDaysPastEnd ? PastEndRows::Keep : PastEndRows::Reset;
    if (NewDayBytes(fs, memory, paths.taskDaysFile, rows.days, rows.zones, pastEnd, bytes) || rewrites(paths.taskDaysFile)) {
      add(paths.taskDaysFile, std::move(bytes));
    }
  }

  const std::vector<std::string> failed = ReplaceFilesTogether(fs, paths.saveRecordFile, unit);
  if (memory) {
    for (FileContent& file : unit) {
      if (std::find(failed.begin(), failed.end(), file.path) != failed.end()) {
        memory->Forget(file.path);
      } else {
        memory->Remember(file.path, std::move(file.bytes));
      }
    }
  }
  std::vector<std::string> notSaved;
  for (const std::string* path : {&paths.taskFile, &paths.flagFile, &paths.taskDaysFile}) {
    const bool out = std::find(refused.begin(), refused.end(), *path) != refused.end() ||
                     std::find(failed.begin(), failed.end(), *path) != failed.end();
    if (out) notSaved.push_back(*path);
  }
  return notSaved;
}

}  // namespace

InterruptedCommit FinishInterruptedTableSave(FileSystem& fs, const DataPaths& paths) {
  return FinishInterruptedCommit(fs, paths.saveRecordFile, {paths.taskFile, paths.flagFile, paths.taskDaysFile});
}

}  // namespace qom
