// The table's three files saved as one unit: a save that fails or is cut
// short at any of its steps leaves, after the next start, the old table or
// the new one, never the rows of one with the ticks or days of the other.
#include "tasks/table_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "support/call_journal.h"
#include "support/forwarding_file_system.h"
#include "support/memory_file_system.h"
#include "tasks/enabled_flags.h"
#include "tasks/task_days.h"
#include "tasks/task_file.h"

namespace qom {
namespace {

using namespace fakes;

const DataPaths kPaths = DataPaths::For("C:\\铃");

// Thrown where the program is killed.
struct Killed {};

// The disk of a MemoryFileSystem with every changing step counted: the
// step numbered failAt fails without an effect; at the step numbered
// killAt the program dies, leaving what that step had done so far (half of
// a new file; a replacement's temporary file, half written).
class FaultyFileSystem : public ForwardingFileSystem {
 public:
  explicit FaultyFileSystem(MemoryFileSystem& disk) : ForwardingFileSystem(disk), _disk(disk) {}

  FileRead ReadFileBytes(const std::string& path, std::string& bytes) override {
    return _disk.ReadFileBytes(path, bytes);
  }
  bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) override {
    if (Step(path, "replace")) return false;
    if (steps == killAt) {
      _disk.files[path + kSavingSuffix] = std::string(bytes.substr(0, bytes.size() / 2));
      throw Killed{};
    }
    return _disk.ReplaceFileAtomically(path, bytes);
  }
  bool AppendToFile(const std::string& path, std::string_view bytes) override { return _disk.AppendToFile(path, bytes); }
  bool WriteNewFile(const std::string& path, std::string_view bytes) override {
    if (Step(path, "write")) return false;
    if (steps == killAt) {
      _disk.files[path] = std::string(bytes.substr(0, bytes.size() / 2));
      throw Killed{};
    }
    return _disk.WriteNewFile(path, bytes);
  }
  bool MoveReplacing(const std::string& from, const std::string& to) override {
    if (Step(to, "move")) return false;
    if (steps == killAt) throw Killed{};
    return _disk.MoveReplacing(from, to);
  }
  bool MayReplace(const std::string& path) override { return _disk.MayReplace(path); }
  bool RemoveFile(const std::string& path) override {
    if (Step(path, "remove")) return false;
    if (steps == killAt) throw Killed{};
    return _disk.RemoveFile(path);
  }
  std::vector<std::string> FileNamesIn(const std::string& folder) override { return _disk.FileNamesIn(folder); }

  int failAt = 0;
  int killAt = 0;
  int steps = 0;
  std::vector<std::string> named;  // each step as "what path", in order

 private:
  // Counts the step; true when it is the one that fails.
  bool Step(const std::string& path, const char* what) {
    named.push_back(std::string(what) + " " + path);
    return ++steps == failAt;
  }
  MemoryFileSystem& _disk;
};

TaskRow Row(const char* id, int32_t flag, TaskDays days) {
  TaskRow row;
  row.cells = {"", id, "8:0", "8:5", "0", std::string("C:\\铃\\QOMdata\\sound\\") + id + ".mp3", "100"};
  row.stateImage = StateImageForFlag(flag);
  row.days = days;
  return row;
}

const TaskDays kWeekends{0x60, true, std::nullopt};
const TaskDays kWeekdays{0x1F, false, std::nullopt};
const TaskDays kSummer{kAllWeekdays, true, Season{5, 1, 9, 30}};

// The table as the next start reads it, after finishing an interrupted save.
TaskRows LoadTable(MemoryFileSystem& disk) {
  FinishInterruptedTableSave(disk, kPaths);
  std::string bytes;
  TaskRows rows = disk.ReadWholeFile(kPaths.taskFile, bytes) ? DecodeTaskFile(bytes) : TaskRows{};
  LoadEnabledFlags(disk, kPaths.flagFile, rows);
  const TaskDaysList days = LoadTaskDays(disk, kPaths.taskDaysFile, rows.size());
  for (size_t r = 0; r < rows.size(); ++r) rows[r].days = days[r];
  return rows;
}

void ExpectSameTable(const TaskRows& loaded, const TaskRows& wanted, const std::string& trace) {
  ASSERT_EQ(loaded.size(), wanted.size()) << trace;
  for (size_t r = 0; r < wanted.size(); ++r) {
    EXPECT_EQ(loaded[r].cells, wanted[r].cells) << trace << ", row " << r;
    EXPECT_EQ(loaded[r].EnabledFlag(), wanted[r].EnabledFlag()) << trace << ", row " << r;
    EXPECT_EQ(loaded[r].days, wanted[r].days) << trace << ", row " << r;
  }
}

// Only the table's own files are left: no new file, no record.
void ExpectNoSaveFilesLeft(const MemoryFileSystem& disk, const std::string& trace) {
  for (const auto& [path, bytes] : disk.files) {
    EXPECT_EQ(path.find(kNewFileSuffix), std::string::npos) << trace << ": " << path;
    EXPECT_NE(path, kPaths.saveRecordFile) << trace;
  }
}

struct Change {
  const char* what;
  TaskRows before;
  TaskRows after;
};

// The changes of the faults seen: a delete shifts every row below it, so
// ticks and days keyed by row belong to other tasks when the files of two
// tables are mixed; an add brings a new row with its own days.
std::vector<Change> Changes() {
  const TaskRows four = {Row("1", 1, kWeekdays), Row("2", 0, kWeekends), Row("3", 1, kSummer), Row("4", 0, kWeekdays)};
  TaskRows deleted = four;
  deleted.erase(deleted.begin());
  TaskRows added = four;
  added.push_back(Row("5", 1, kTaskDaysOfNewTask));
  TaskRows ticked = four;
  ticked[1].stateImage = StateImageForFlag(1);
  return {{"delete", four, deleted}, {"add", four, added}, {"tick", four, ticked}, {"first save", {}, four}};
}

MemoryFileSystem DiskWith(const TaskRows& rows) {
  MemoryFileSystem disk{kPaths.dataFolder};
  EXPECT_TRUE(SaveTableFiles(disk, kPaths, rows, {}).empty());
  disk.files.erase(kPaths.saveRecordFile);
  return disk;
}

// The steps of a whole save, so each can be failed and cut in turn.
std::vector<std::string> StepsOfSave(const Change& change) {
  MemoryFileSystem disk = DiskWith(change.before);
  FaultyFileSystem counted(disk);
  EXPECT_TRUE(SaveTableFiles(counted, kPaths, change.after, {}).empty());
  return counted.named;
}

TEST(TableSaveTest, AWholeSaveWritesEveryNewFileThenTheRecordThenMovesThem) {
  MemoryFileSystem disk = DiskWith(Changes()[0].before);
  CallJournal journal;
  MemoryFileSystem recorded{journal, {kPaths.dataFolder}};
  recorded.files = disk.files;
  ASSERT_TRUE(SaveTableFiles(recorded, kPaths, Changes()[0].after, {}).empty());
  const std::string t = kPaths.taskFile, f = kPaths.flagFile, d = kPaths.taskDaysFile, r = kPaths.saveRecordFile;
  const std::vector<std::string> expected = {
      Call("RemoveFile", r),
      Call("WriteNewFile", t + ".new"),
      Call("WriteNewFile", f + ".new"),
      Call("WriteNewFile", d + ".new"),
      Call("ReplaceFileAtomically", r),
      Call("MoveReplacing", t + ".new", t),
      Call("MoveReplacing", f + ".new", f),
      Call("MoveReplacing", d + ".new", d),
      Call("RemoveFile", r),
  };
  EXPECT_EQ(journal.Entries(), expected);
  ExpectSameTable(LoadTable(recorded), Changes()[0].after, "whole save");
  ExpectNoSaveFilesLeft(recorded, "whole save");
}

TEST(TableSaveTest, TheRecordNamesTheFilesAndNothingElseReadsAsOne) {
  EXPECT_EQ(CommitRecordBytes({"qomin2.ebb", "qomin3.ini"}), "[保存]\r\n1=qomin2.ebb\r\n2=qomin3.ini\r\n");
  const struct {
    std::string bytes;
    std::vector<std::string> names;
  } cases[] = {
      {CommitRecordBytes({"qomin2.ebb", "qomin4.ini"}), {"qomin2.ebb", "qomin4.ini"}},
      {"", {}},
      {"[保存]\r\n1=..\\x.ebb\r\n2=C:\\a.ini\r\n3=qomin3.ini\r\n", {"qomin3.ini"}},
      {"[保存]\r\n2=qomin3.ini\r\n", {}},  // numbered from 1
      {"[保存]\r\n1=qomin2.ebb \r\n2=a*b\r\n3=x|y\r\n4=qomin4.ini\r\n", {"qomin2.ebb", "qomin4.ini"}},
      {"garbage\xff\x00", {}},
      {"[保存]\r\n1=铃.ini\r\n2=q\xb4", {"铃.ini"}},  // a lead byte without its trail byte is no name
  };
  for (const auto& c : cases) EXPECT_EQ(CommitRecordNames(c.bytes), c.names) << c.bytes;
}

// The program is killed at each step of each change: before the record is
// in place the next start finds the old table, from then on the new one.
TEST(TableSaveTest, AKillAtAnyStepLeavesTheOldTableBeforeTheRecordAndTheNewOneAfter) {
  for (const Change& change : Changes()) {
    const std::vector<std::string> steps = StepsOfSave(change);
    ASSERT_GE(steps.size(), 2u) << change.what;
    int recordStep = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
      if (steps[i] == "replace " + kPaths.saveRecordFile) recordStep = static_cast<int>(i) + 1;
    }
    for (int k = 1; k <= static_cast<int>(steps.size()); ++k) {
      const std::string trace = std::string(change.what) + ", killed at " + steps[static_cast<size_t>(k) - 1];
      MemoryFileSystem disk = DiskWith(change.before);
      FaultyFileSystem faulty(disk);
      faulty.killAt = k;
      EXPECT_THROW(SaveTableFiles(faulty, kPaths, change.after, {}), Killed) << trace;
      // A unit of one file has no record: its replacement is the step.
      const bool isNew = recordStep ? k > recordStep : false;
      ExpectSameTable(LoadTable(disk), isNew ? change.after : change.before, trace);
      ExpectNoSaveFilesLeft(disk, trace);
    }
  }
}

// A step that fails: before the record nothing is replaced and every file
// is reported; a move that fails after it is reported, and the next start
// completes the new table.
TEST(TableSaveTest, AFailedStepLeavesTheOldTableBeforeTheRecordAndTheNewOneAfterTheNextStart) {
  const std::vector<std::string> all = {kPaths.taskFile, kPaths.flagFile, kPaths.taskDaysFile};
  for (const Change& change : Changes()) {
    const std::vector<std::string> steps = StepsOfSave(change);
    int recordStep = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
      if (steps[i] == "replace " + kPaths.saveRecordFile) recordStep = static_cast<int>(i) + 1;
    }
    for (int k = 1; k <= static_cast<int>(steps.size()); ++k) {
      const std::string& step = steps[static_cast<size_t>(k) - 1];
      const std::string trace = std::string(change.what) + ", failed at " + step;
      MemoryFileSystem disk = DiskWith(change.before);
      FaultyFileSystem faulty(disk);
      faulty.failAt = k;
      const std::vector<std::string> notSaved = SaveTableFiles(faulty, kPaths, change.after, {});
      if (recordStep == 0) {
        // One file alone, replaced in one step.
        EXPECT_EQ(notSaved.size(), 1u) << trace;
        ExpectSameTable(LoadTable(disk), change.before, trace);
      } else if (k <= recordStep) {
        std::vector<std::string> unit;
        for (const std::string& p : all) {
          if (std::find(steps.begin(), steps.end(), "move " + p) != steps.end()) unit.push_back(p);
        }
        EXPECT_EQ(notSaved, unit) << trace;
        EXPECT_EQ(disk.files.count(kPaths.saveRecordFile), 0u) << trace;
        ExpectSameTable(LoadTable(disk), change.before, trace);
      } else {
        const bool moveFailed = step.rfind("move ", 0) == 0;
        EXPECT_EQ(notSaved, moveFailed ? std::vector<std::string>{step.substr(5)} : std::vector<std::string>{})
            << trace;
        ExpectSameTable(LoadTable(disk), change.after, trace);
      }
      ExpectNoSaveFilesLeft(disk, trace);
    }
  }
}

// A kill while the start-up finishes the moves: the start after it
// finishes them still.
TEST(TableSaveTest, AKillWhileTheStartUpFinishesASaveIsFinishedByTheNextStart) {
  const Change change = Changes()[0];
  MemoryFileSystem cut = DiskWith(change.before);
  {
    FaultyFileSystem faulty(cut);
    faulty.killAt = 6;  // the task file's move: the record is there
    ASSERT_THROW(SaveTableFiles(faulty, kPaths, change.after, {}), Killed);
  }
  for (int k = 1; k <= 4; ++k) {
    MemoryFileSystem disk = cut;
    FaultyFileSystem faulty(disk);
    faulty.killAt = k;
    try {
      FinishInterruptedTableSave(faulty, kPaths);
    } catch (const Killed&) {
    }
    ExpectSameTable(LoadTable(disk), change.after, "start-up killed at step " + std::to_string(k));
    ExpectNoSaveFilesLeft(disk, "start-up killed at step " + std::to_string(k));
  }
}

// What the start-up reports: the files completed from a record, the new
// files discarded without one; a file of another name is never touched.
TEST(TableSaveTest, TheStartUpTellsWhatItCompletedAndWhatItDiscarded) {
  const std::string t = kPaths.taskFile, f = kPaths.flagFile, d = kPaths.taskDaysFile;
  const std::string other = kPaths.dataFolder + "\\qomcal.ini.new";
  struct Case {
    const char* what;
    std::vector<std::string> newFiles;
    std::optional<std::string> record;
    std::vector<std::string> completed, discarded;
  };
  const Case cases[] = {
      {"nothing", {}, std::nullopt, {}, {}},
      {"record, all moved but one", {f}, CommitRecordBytes({"qomin2.ebb", "qomin3.ini"}), {t, f}, {}},
      {"record, none moved yet", {t, f, d}, CommitRecordBytes({"qomin2.ebb", "qomin3.ini", "qomin4.ini"}), {t, f, d}, {}},
      {"no record", {t, d}, std::nullopt, {}, {t + ".new", d + ".new"}},
      {"a stale new file beside a record", {t, d}, CommitRecordBytes({"qomin2.ebb"}), {t}, {d + ".new"}},
  };
  for (const Case& c : cases) {
    MemoryFileSystem disk{kPaths.dataFolder};
    for (const std::string& p : {t, f, d}) disk.files[p] = "old " + p;
    for (const std::string& p : c.newFiles) disk.files[p + ".new"] = "new " + p;
    disk.files[other] = "not ours";
    if (c.record) disk.files[kPaths.saveRecordFile] = *c.record;
    const InterruptedCommit found = FinishInterruptedTableSave(disk, kPaths);
    EXPECT_EQ(found.recordFound, c.record.has_value()) << c.what;
    EXPECT_EQ(found.completed, c.completed) << c.what;
    EXPECT_EQ(found.discarded, c.discarded) << c.what;
    EXPECT_TRUE(found.failed.empty()) << c.what;
    for (const std::string& p : c.completed) {
      const bool hadNew = std::find(c.newFiles.begin(), c.newFiles.end(), p) != c.newFiles.end();
      EXPECT_EQ(disk.files[p], (hadNew ? "new " : "old ") + p) << c.what;
    }
    EXPECT_EQ(disk.files[other], "not ours") << c.what;
    ExpectNoSaveFilesLeft(
        [&] {
          MemoryFileSystem ours = disk;
          ours.files.erase(other);
          return ours;
        }(),
        c.what);
  }
}

// A record that cannot be read leaves everything as it is: which files are
// new is not known. A move that fails keeps the record for the next start.
TEST(TableSaveTest, AnUnreadableRecordTouchesNothingAndAFailedMoveKeepsTheRecord) {
  const std::string t = kPaths.taskFile;
  MemoryFileSystem disk{kPaths.dataFolder};
  disk.files[t] = "old";
  disk.files[t + ".new"] = "new";
  disk.files[kPaths.saveRecordFile] = CommitRecordBytes({"qomin2.ebb"});
  disk.unreadable = {kPaths.saveRecordFile};
  const InterruptedCommit unread = FinishInterruptedTableSave(disk, kPaths);
  EXPECT_TRUE(unread.recordUnreadable);
  EXPECT_EQ(disk.files[t], "old");
  EXPECT_EQ(disk.files[t + ".new"], "new");

  disk.unreadable.clear();
  disk.readOnly = {t};
  const InterruptedCommit refused = FinishInterruptedTableSave(disk, kPaths);
  EXPECT_EQ(refused.failed, std::vector<std::string>{t});
  EXPECT_EQ(disk.files.count(kPaths.saveRecordFile), 1u);

  disk.readOnly.clear();
  const InterruptedCommit later = FinishInterruptedTableSave(disk, kPaths);
  EXPECT_EQ(later.completed, std::vector<std::string>{t});
  EXPECT_EQ(disk.files[t], "new");
  EXPECT_EQ(disk.files.count(kPaths.saveRecordFile), 0u);
}

// A record left behind (its removal failed) names files that have no new
// content: the next save removes it before it writes its own new files, so
// a kill among them cannot make it move them.
TEST(TableSaveTest, AStaleRecordIsRemovedBeforeTheNewFilesAreWritten) {
  const Change change = Changes()[0];
  MemoryFileSystem disk = DiskWith(change.before);
  disk.files[kPaths.saveRecordFile] = CommitRecordBytes({"qomin2.ebb", "qomin3.ini", "qomin4.ini"});
  FaultyFileSystem faulty(disk);
  faulty.killAt = 3;  // inside the second new file
  EXPECT_THROW(SaveTableFiles(faulty, kPaths, change.after, {}), Killed);
  ExpectSameTable(LoadTable(disk), change.before, "stale record");

  MemoryFileSystem stuck = DiskWith(change.before);
  stuck.files[kPaths.saveRecordFile] = CommitRecordBytes({"qomin2.ebb"});
  stuck.failRemove = true;
  EXPECT_EQ(SaveTableFiles(stuck, kPaths, change.after, {}).size(), 3u) << "nothing starts while it stays";
  stuck.failRemove = false;
  ExpectSameTable(LoadTable(stuck), change.before, "stale record that stays");
}

// The rules of what a save leaves alone, one file at a time.
TEST(TableSaveTest, KeptAndRefusedFilesAreLeftOutAndTheOthersSavedTogether) {
  const Change change = Changes()[0];
  struct Case {
    const char* what;
    TableSaveRules rules;
    std::string readOnly;
    std::vector<std::string> notSaved;
  };
  const Case cases[] = {
      {"nothing kept", {}, "", {}},
      {"task file kept: its flags and days too", {.keepTaskFile = true}, "",
       {kPaths.taskFile, kPaths.flagFile, kPaths.taskDaysFile}},
      {"flags kept", {.keepFlagFile = true}, "", {kPaths.flagFile}},
      {"days kept", {.keepTaskDaysFile = true}, "", {kPaths.taskDaysFile}},
      {"a read-only task file: the ticks and days are still saved", {}, kPaths.taskFile, {kPaths.taskFile}},
  };
  for (const Case& c : cases) {
    MemoryFileSystem disk = DiskWith(change.before);
    const MemoryFileSystem before = disk;
    if (!c.readOnly.empty()) disk.readOnly = {c.readOnly};
    EXPECT_EQ(SaveTableFiles(disk, kPaths, change.after, c.rules), c.notSaved) << c.what;
    for (const std::string& p : {kPaths.taskFile, kPaths.flagFile, kPaths.taskDaysFile}) {
      const bool left = std::find(c.notSaved.begin(), c.notSaved.end(), p) != c.notSaved.end();
      EXPECT_EQ(disk.files.at(p) == before.files.at(p), left) << c.what << ": " << p;
    }
    ExpectNoSaveFilesLeft(disk, c.what);
  }
}

// A missing days file is written afresh, every row's days spelled out; a
// table that is not the whole task file leaves the days past its end.
TEST(TableSaveTest, AMissingDaysFileIsWrittenAndDaysPastAKeptTablesEndStay) {
  MemoryFileSystem disk{kPaths.dataFolder};
  ASSERT_TRUE(SaveTableFiles(disk, kPaths, {Row("1", 0, kTaskDaysOfOldRows), Row("2", 1, kWeekends)}, {}).empty());
  EXPECT_EQ(disk.files[kPaths.taskDaysFile],
            "[播放日期]\r\n0=一二三四五六日\r\n1=六日\r\n[节假日不播放]\r\n0=假\r\n1=真\r\n");

  const TaskRows three = {Row("1", 0, kWeekdays), Row("2", 0, kWeekends), Row("3", 0, kSummer)};
  for (const bool keep : {false, true}) {
    MemoryFileSystem damaged = DiskWith(three);
    ASSERT_TRUE(SaveTableFiles(damaged, kPaths, {three[0]}, {.keepDaysPastEnd = keep}).empty());
    const TaskDaysList days = LoadTaskDays(damaged, kPaths.taskDaysFile, 3);
    EXPECT_EQ(days[1], keep ? kWeekends : kTaskDaysOfOldRows) << keep;
    EXPECT_EQ(days[2], keep ? kSummer : kTaskDaysOfOldRows) << keep;
  }
}

}  // namespace
}  // namespace qom
