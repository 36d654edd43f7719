#include "program/startup_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/file_set_commit.h"
#include "common/gbk_literals.h"
#include "program/command_ports.h"
#include "program/fakes/fake_window.h"
#include "support/call_journal.h"
#include "support/fake_clock.h"
#include "support/fake_log.h"
#include "support/memory_file_system.h"
#include "tasks/official_calendar.h"
#include "tasks/task_days.h"
#include "tasks/task_file.h"
#include "tasks/task_zones.h"

namespace qom {
namespace {

using namespace fakes;

std::string PowerOffTimeCall(const PowerOffTime& time) {
  auto text = [](const std::optional<int>& part) { return part ? std::to_string(*part) : std::string("-"); };
  return Call("SelectPowerOffTime", text(time.hour), text(time.minute));
}

class FakePorts : public StorePorts {
 public:
  explicit FakePorts(CallJournal& journal) : _journal(journal) {}
  void FillTimeComboBoxes() override { _journal.Add(Call("FillTimeComboBoxes")); }
  std::vector<CheckBoxState> CheckBoxes() override { return boxes; }
  void SetCheckBox(const std::string& name, bool checked) override {
    _journal.Add(Call("SetCheckBox", name, checked));
    for (auto& box : boxes) {
      if (box.name == name) box.checked = checked;
    }
  }
  PowerOffTime SelectedPowerOffTime() override { return powerOffTime; }
  void SelectPowerOffTime(const PowerOffTime& time) override {
    _journal.Add(PowerOffTimeCall(time));
    if (time.hour) powerOffTime.hour = time.hour;
    if (time.minute) powerOffTime.minute = time.minute;
  }
  void SyncStartAtBoot() override { _journal.Add(Call("SyncStartAtBoot")); }

  std::vector<CheckBoxState> boxes{{"选择框1定时关机", false}, {"选择框开机启动", false}};
  PowerOffTime powerOffTime{0, 0};  // what the filled boxes show

 private:
  CallJournal& _journal;
};

std::string Written(const std::string& path) { return Call("ReplaceFileAtomically", path); }

// The steps of the table's files replaced together, in the order given.
std::vector<std::string> SavedTogether(const DataPaths& paths, const std::vector<std::string>& files) {
  std::vector<std::string> steps = {Call("RemoveFile", paths.saveRecordFile)};
  for (const std::string& file : files) steps.push_back(Call("WriteNewFile", file + ".new"));
  steps.push_back(Written(paths.saveRecordFile));
  for (const std::string& file : files) steps.push_back(Call("MoveReplacing", file + ".new", file));
  steps.push_back(Call("RemoveFile", paths.saveRecordFile));
  return steps;
}

TaskRow Task(const char* id, const std::string& music) {
  TaskRow row;
  row.Cell(Column::TaskId) = id;
  row.Cell(Column::MusicPath) = music;
  return row;
}

class StartupSequenceTest : public ::testing::Test {
 protected:
  ProgramStores Stores() { return {ports, table, files, log, clock, paths, state}; }

  // Every step into one ordered list, log lines and file writes included.
  CallJournal steps;
  // The folders as an earlier start made them.
  MemoryFileSystem files{steps, {"C:\\铃\\QOMdata"}};
  FakePorts ports{steps};
  FakeLog log{steps};
  FakePrompts prompts{steps};
  TaskTable table;
  FakeClock clock{At(2018, 5, 9, 8, 5, 3)};
  DataPaths paths = DataPaths::For("C:\\铃");
  StoreState state;
};

TEST_F(StartupSequenceTest, RunsEveryStepInOrderAndReportsTotalsAndMissingMusic) {
  files.files[paths.taskFile] = EncodeTaskFile({Task("1", "C:\\a.mp3"), Task("2", ""), Task("3", "C:\\gone.mp3")});
  files.files[paths.flagFile] = "[列表框单选]\r\n0=1\r\n1=-1\r\n2=1\r\n";
  files.files[paths.checkBoxFile] = "[选择框]\r\n选择框开机启动=真\r\n";
  files.files["C:\\a.mp3"] = "";
  RunStartupSequence(Stores());

  const std::vector<std::string> expected = {
      LogCall("20180509 080503    启动成功，等待初始化。。\r\n"),
      Call("MakeFolder", "C:\\铃\\QOMdata"),
      Call("MakeFolder", "C:\\铃\\QOMdata\\sound"),
      Call("FillTimeComboBoxes"),
      Call("SetCheckBox", "选择框开机启动", true),
      LogCall("20180509 080503    未找到播放日期文件，所有任务按每天播放：C:\\铃\\QOMdata\\qomin4.ini\r\n"),
      Call("SyncStartAtBoot"),
      LogCall("20180509 080503    总任务数：3 启用任务数：2\r\n"),
      // The missing files' lines in one append, in table order.
      LogCall("------任务ID：2  的音乐文件不存在\r\n"
              "------任务ID：3  的音乐文件不存在\r\n"),
      LogCall("20180509 080503    初始化通过，运行中。。。\r\n"),
  };
  EXPECT_EQ(steps.Entries(), expected);
  EXPECT_EQ(table.EnabledFlag(1), -1);  // shows no box, not counted as enabled
  EXPECT_EQ(files.replacements, 0);     // start-up writes nothing
}

// Many tasks, most of one bell and many of them missing: the log holds the
// same lines as one append per task would have given, in table order, and
// each distinct path was tested once however many tasks name it.
TEST_F(StartupSequenceTest, ManyTasksTestEachDistinctPathOnceAndLogTheMissingOnesInOneAppend) {
  const std::string bell = "C:\\铃\\QOMdata\\sound\\bell.mp3";
  const std::string gone = "C:\\铃\\QOMdata\\sound\\gone.mp3";
  const std::string moved = "D:\\old\\QOMdata\\sound\\bell.mp3";  // found in the own library as bell
  const std::string lost = "D:\\old\\QOMdata\\sound\\lost.mp3";
  TaskRows rows;
  std::string missingLines;
  for (int i = 1; i <= 3000; ++i) {
    const std::string& music = i % 4 == 0 ? bell : i % 4 == 1 ? gone : i % 4 == 2 ? moved : lost;
    rows.push_back(Task(std::to_string(i).c_str(), music));
    if (music == gone || music == lost) missingLines += "------任务ID：" + std::to_string(i) + "  的音乐文件不存在\r\n";
  }
  files.files[paths.taskFile] = EncodeTaskFile(rows);
  files.files[paths.taskDaysFile] = "";
  files.files[bell] = "";
  RunStartupSequence(Stores());

  const std::vector<std::string> logged = log.Lines();
  ASSERT_EQ(logged.size(), 4u);
  EXPECT_EQ(logged[1], "20180509 080503    总任务数：3000 启用任务数：0\r\n");
  EXPECT_EQ(logged[2], missingLines);
  EXPECT_EQ(logged[3], "20180509 080503    初始化通过，运行中。。。\r\n");
  // The own library's copy of the moved file is bell itself, and gone lies
  // in the own library already: neither is asked for again.
  EXPECT_EQ(files.asked, (std::map<std::string, int>{
                             {bell, 1}, {gone, 1}, {moved, 1}, {lost, 1}, {paths.soundLibrary + "\\lost.mp3", 1}}));
  EXPECT_EQ(table.CellText(1, Column::MusicPath), bell);  // the moved one names the own copy now
}

// A library of many files, half of them gone: the folder is listed once
// instead of asked about file by file, and the log says the same.
TEST_F(StartupSequenceTest, ManyFilesOfOneFolderAreAnsweredByOneListingOfIt) {
  TaskRows rows;
  std::string missingLines;
  for (int i = 1; i <= 3000; ++i) {
    const std::string music = paths.soundLibrary + "\\" + std::to_string(i) + ".mp3";
    rows.push_back(Task(std::to_string(i).c_str(), music));
    if (i % 2 == 0) {
      files.files[music] = "";
    } else {
      missingLines += "------任务ID：" + std::to_string(i) + "  的音乐文件不存在\r\n";
    }
  }
  files.files[paths.taskFile] = EncodeTaskFile(rows);
  files.files[paths.taskDaysFile] = "";
  RunStartupSequence(Stores());

  const std::vector<std::string> logged = log.Lines();
  ASSERT_EQ(logged.size(), 4u);
  EXPECT_EQ(logged[2], missingLines);
  EXPECT_EQ(files.listings, (std::vector<std::string>{paths.soundLibrary}));
  EXPECT_EQ(files.asked.size(), PathExistenceCache::kNamesBeforeListing);
}

TEST_F(StartupSequenceTest, ASchedulerThatRunsIsStartedOnceAndNothingIsSaid) {
  int starts = 0;
  EXPECT_TRUE(StartScheduling(Stores(), [&] { return ++starts > 0; }, prompts));
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(steps.Entries().empty());
}

// Without the scheduler's thread no bell rings: the user must learn it.
TEST_F(StartupSequenceTest, ASchedulerThreadThatCannotStartIsLoggedAndShown) {
  EXPECT_FALSE(StartScheduling(Stores(), [] { return false; }, prompts));
  const std::vector<std::string> expected = {
      LogCall("20180509 080503    调度线程启动失败\r\n"),
      BoxCall("调度线程启动失败，定时任务不会播放，请重新启动本程序。", "错误", MessageBoxKind::Error),
  };
  EXPECT_EQ(steps.Entries(), expected);
}

// The folder was copied from D:\\old to C:\\铃: a task whose stored file is
// gone but whose name this copy's library holds names that file from now
// on, and the next save writes it; the others stay as they were.
TEST_F(StartupSequenceTest, AMovedFolderFindsItsMusicInItsOwnLibraryAndTheNextSaveKeepsIt) {
  const std::string own = paths.soundLibrary + "\\20180509080000铃.mp3";
  const TaskRows stored = {Task("1", "D:\\old\\QOMdata\\sound\\20180509080000铃.mp3"),
                           Task("2", "D:\\old\\qomdata\\SOUND\\gone.mp3"),
                           Task("3", "D:\\old\\music\\20180509080000铃.mp3")};
  files.files[paths.taskFile] = EncodeTaskFile(stored);
  files.files[own] = "";
  RunStartupSequence(Stores());

  EXPECT_EQ(table.CellText(0, Column::MusicPath), own);
  EXPECT_EQ(table.CellText(1, Column::MusicPath), stored[1].Cell(Column::MusicPath));
  EXPECT_EQ(table.CellText(2, Column::MusicPath), stored[2].Cell(Column::MusicPath)) << "not in a sound library";
  std::vector<std::string> missing;
  for (const std::string& step : steps.Entries()) {
    if (step.find("的音乐文件不存在") != std::string::npos) missing.push_back(step);
  }
  EXPECT_EQ(missing, (std::vector<std::string>{LogCall("------任务ID：2  的音乐文件不存在\r\n"
                                                       "------任务ID：3  的音乐文件不存在\r\n")}));
  EXPECT_EQ(files.replacements, 0) << "start-up writes nothing";

  ASSERT_TRUE(SaveTaskTables(Stores()));
  TaskRows saved = stored;
  saved[0].Cell(Column::MusicPath) = own;
  EXPECT_EQ(files.files[paths.taskFile], EncodeTaskFile(saved));
}

TEST_F(StartupSequenceTest, ShutdownSavesCheckBoxesThenTaskFileThenFlags) {
  table.ReplaceAll({Task("1", "")});
  table.SetEnabledFlag(0, 1);
  RunShutdownSequence(Stores());
  std::vector<std::string> expected = {Written(paths.checkBoxFile)};
  for (const std::string& step : SavedTogether(paths, {paths.taskFile, paths.flagFile, paths.taskDaysFile})) {
    expected.push_back(step);
  }
  EXPECT_EQ(steps.Entries(), expected);
  EXPECT_EQ(files.files[paths.checkBoxFile],
            "[选择框]\r\n选择框1定时关机=假\r\n选择框开机启动=假\r\n[定时关机]\r\n时=0\r\n分=0\r\n");
  EXPECT_EQ(files.files[paths.flagFile], "[列表框单选]\r\n0=1\r\n");
}

// Ticked at 17:30 and restarted: the box and the time come back, the time
// once its combo boxes are filled.
TEST_F(StartupSequenceTest, ThePowerOffTimeIsSavedWithTheBoxesAndRestoredAfterTheFill) {
  ports.boxes[0].checked = true;
  ports.powerOffTime = {17, 30};
  ASSERT_TRUE(SaveCheckBoxes(Stores()));

  FakePorts restarted{steps};
  steps.Clear();
  RunStartupSequence({restarted, table, files, log, clock, paths, state});
  const std::vector<std::string> expected = {
      LogCall("20180509 080503    启动成功，等待初始化。。\r\n"),
      Call("MakeFolder", "C:\\铃\\QOMdata"),
      Call("MakeFolder", "C:\\铃\\QOMdata\\sound"),
      Call("FillTimeComboBoxes"),
      Call("SetCheckBox", "选择框1定时关机", true),
      Call("SetCheckBox", "选择框开机启动", false),
      PowerOffTimeCall({17, 30}),
      Call("SyncStartAtBoot"),
      LogCall("20180509 080503    总任务数：0 启用任务数：0\r\n"),
      LogCall("20180509 080503    初始化通过，运行中。。。\r\n"),
  };
  EXPECT_EQ(steps.Entries(), expected);
  EXPECT_EQ(restarted.powerOffTime.hour, 17);
  EXPECT_EQ(restarted.powerOffTime.minute, 30);
}

// A file of an older run, without the time, or with a value that names no
// item: those boxes stay at 0 and the boxes' values still load.
TEST_F(StartupSequenceTest, AMissingOrUnreadablePowerOffTimeLeavesItsBoxAtZero) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"[定时关机]\r\n时=25\r\n分=15\r\n", PowerOffTimeCall({std::nullopt, 15})},
      {"[定时关机]\r\n时=abc\r\n", ""},
  };
  for (const auto& [section, step] : cases) {
    files.files[paths.checkBoxFile] = "[选择框]\r\n选择框1定时关机=真\r\n" + section;
    FakePorts restarted{steps};
    steps.Clear();
    RunStartupSequence({restarted, table, files, log, clock, paths, state});
    std::vector<std::string> timeSteps;
    for (const std::string& s : steps.Entries()) {
      if (s.rfind("SelectPowerOffTime(", 0) == 0) timeSteps.push_back(s);
    }
    EXPECT_EQ(timeSteps, step.empty() ? std::vector<std::string>{} : std::vector<std::string>{step}) << section;
    EXPECT_EQ(restarted.powerOffTime.hour, 0) << section;
    EXPECT_TRUE(restarted.boxes[0].checked) << section;
  }
}

// Boxes as they were saved last: the close leaves the file alone; a box
// changed since: the close writes it.
TEST_F(StartupSequenceTest, TheCloseWritesTheCheckBoxFileOnlyWhenItsBytesChange) {
  RunShutdownSequence(Stores());
  ASSERT_EQ(steps.Count(Written(paths.checkBoxFile)), 1);
  const std::string saved = files.files[paths.checkBoxFile];

  steps.Clear();
  RunShutdownSequence(Stores());
  EXPECT_EQ(steps.Count(Written(paths.checkBoxFile)), 0);
  EXPECT_EQ(files.files[paths.checkBoxFile], saved);

  ports.boxes[0].checked = true;
  steps.Clear();
  RunShutdownSequence(Stores());
  EXPECT_EQ(steps.Count(Written(paths.checkBoxFile)), 1);
  EXPECT_NE(files.files[paths.checkBoxFile], saved);
}

TEST_F(StartupSequenceTest, AFailedCheckBoxSaveIsLogged) {
  files.failReplace = true;
  EXPECT_FALSE(SaveCheckBoxes(Stores()));
  ASSERT_EQ(steps.Size(), 2u);
  EXPECT_EQ(steps.Entries().at(0), Written(paths.checkBoxFile));
  EXPECT_EQ(steps.Entries().at(1), LogCall("20180509 080503    保存失败：C:\\铃\\QOMdata\\qomin.ini\r\n"));
}

// Queued, the save runs on the queue's thread and logs its failures from
// there as a save in place does; the close, which waits for it, writes the
// table that was not saved.
TEST_F(StartupSequenceTest, AQueuedSaveThatFailsIsLoggedAndTheCloseWritesTheTable) {
  table.ReplaceAll({Task("1", "")});
  files.failReplace = true;
  TableFileMemory memory;
  ProgramStores stores = Stores();
  stores.fileMemory = &memory;
  TableSaveQueue queue(TableSaveOf(stores), TableSaveFailureOf(stores));
  stores.saves = &queue;
  EXPECT_TRUE(SaveTaskTables(stores)) << "queued";
  queue.WaitUntilIdle();
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"20180509 080503    保存失败：C:\\铃\\QOMdata\\qomin2.ebb\r\n",
                                                   "20180509 080503    保存失败：C:\\铃\\QOMdata\\qomin3.ini\r\n",
                                                   "20180509 080503    保存失败：C:\\铃\\QOMdata\\qomin4.ini\r\n"}));
  files.failReplace = false;
  RunShutdownSequence(stores);
  EXPECT_EQ(files.files[paths.taskFile], EncodeTaskFile(*table.SharedRows()));
  EXPECT_EQ(log.Lines().size(), 3u) << "nothing more failed";
}

TEST_F(StartupSequenceTest, AFailedSaveIsLoggedAndLeavesTheTableAlone) {
  table.ReplaceAll({Task("1", "")});
  files.failReplace = true;
  EXPECT_FALSE(SaveTaskTables(Stores()));
  // The first new file fails: nothing of the unit is replaced.
  const std::vector<std::string> expected = {
      Call("RemoveFile", paths.saveRecordFile),
      Call("WriteNewFile", paths.taskFile + ".new"),
      Call("RemoveFile", paths.taskFile + ".new"),
      LogCall("20180509 080503    保存失败：C:\\铃\\QOMdata\\qomin2.ebb\r\n"),
      LogCall("20180509 080503    保存失败：C:\\铃\\QOMdata\\qomin3.ini\r\n"),
      LogCall("20180509 080503    保存失败：C:\\铃\\QOMdata\\qomin4.ini\r\n"),
  };
  EXPECT_EQ(steps.Entries(), expected);
  EXPECT_EQ(table.RowCount(), 1);
  EXPECT_TRUE(files.files.empty());
}

// A user froze the table by making the task file read-only: the ticks still
// reach their own file, at every save and at shutdown.
TEST_F(StartupSequenceTest, TheFlagsAreSavedWhenTheTaskFileCannotBe) {
  files.files[paths.taskFile] = EncodeTaskFile({Task("1", ""), Task("2", "")});
  files.readOnly = {paths.taskFile};
  RunStartupSequence(Stores());
  table.SetEnabledFlag(1, 1);
  steps.Clear();

  EXPECT_FALSE(SaveTaskTables(Stores()));
  std::vector<std::string> expected = SavedTogether(paths, {paths.flagFile, paths.taskDaysFile});
  expected.push_back(LogCall("20180509 080503    保存失败：C:\\铃\\QOMdata\\qomin2.ebb\r\n"));
  EXPECT_EQ(steps.Entries(), expected);
  EXPECT_EQ(files.files[paths.flagFile], "[列表框单选]\r\n0=0\r\n1=1\r\n");

  table.SetEnabledFlag(0, 1);
  RunShutdownSequence(Stores());
  EXPECT_EQ(files.files[paths.flagFile], "[列表框单选]\r\n0=1\r\n1=1\r\n");
  EXPECT_EQ(files.files[paths.taskFile], EncodeTaskFile({Task("1", ""), Task("2", "")}));
}

TEST_F(StartupSequenceTest, ATaskFileThatCannotBeReadIsNeverOverwritten) {
  files.files[paths.taskFile] = EncodeTaskFile({Task("1", "C:\\a.mp3")});
  files.unreadable = {paths.taskFile};
  RunStartupSequence(Stores());
  EXPECT_EQ(table.RowCount(), 0);
  EXPECT_EQ(steps.Entries().at(4), LogCall("20180509 080503    读取失败：C:\\铃\\QOMdata\\qomin2.ebb\r\n"));

  steps.Clear();
  RunShutdownSequence(Stores());
  EXPECT_EQ(files.files[paths.taskFile], EncodeTaskFile({Task("1", "C:\\a.mp3")}));
  EXPECT_EQ(steps.Count(Written(paths.taskFile)), 0);
  EXPECT_EQ(steps.Count(Written(paths.flagFile)), 0);
  EXPECT_NE(steps.IndexOf(LogCall("20180509 080503    保存失败：C:\\铃\\QOMdata\\qomin2.ebb\r\n")), -1);
}

TEST_F(StartupSequenceTest, AMissingTaskFileIsAnEmptyTableAndNoReadFailure) {
  RunStartupSequence(Stores());
  EXPECT_EQ(steps.Entries().at(1), Call("MakeFolder", "C:\\铃\\QOMdata"));
  EXPECT_FALSE(state.keepTaskFile);
}

// A backup program, a virus scan or an editor holds a settings file at
// start-up: what it holds is not known, so it is kept for the whole run.
TEST_F(StartupSequenceTest, ASettingsFileThatCannotBeReadIsReportedAndKept) {
  struct Case {
    std::string path;
    std::string bytes;
  };
  const Case cases[] = {
      {paths.flagFile, "[列表框单选]\r\n0=1\r\n1=1\r\n"},
      {paths.checkBoxFile, "[选择框]\r\n选择框开机启动=真\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    CallJournal journal;
    MemoryFileSystem held{journal};
    FakePorts window{journal};
    FakeLog lines{journal};
    TaskTable tasks;
    StoreState store;
    const ProgramStores stores{window, tasks, held, lines, clock, paths, store};
    held.files[paths.taskFile] = EncodeTaskFile({Task("1", ""), Task("2", "")});
    held.files[c.path] = c.bytes;
    held.unreadable = {c.path};
    window.boxes[1].checked = true;  // a box designed ticked stays so

    RunStartupSequence(stores);
    EXPECT_EQ(journal.Entries().at(4), LogCall("20180509 080503    读取失败：" + c.path + "\r\n"));
    const std::vector<std::string> started = journal.Entries();
    EXPECT_EQ(std::count_if(started.begin(), started.end(),
                            [](const std::string& step) { return step.rfind("SetCheckBox(", 0) == 0; }),
              0);
    EXPECT_EQ(tasks.EnabledFlag(0), 0);
    EXPECT_TRUE(window.boxes[1].checked);
    // Unknown box states do not touch the start-at-boot registration.
    const bool synced = journal.IndexOf(Call("SyncStartAtBoot")) != -1;
    EXPECT_EQ(synced, c.path != paths.checkBoxFile);

    // The file reads again later in the run; it is still not replaced.
    held.unreadable.clear();
    tasks.SetEnabledFlag(0, 1);
    journal.Clear();
    EXPECT_EQ(SaveTaskTables(stores), c.path != paths.flagFile);
    RunShutdownSequence(stores);
    EXPECT_EQ(held.files[c.path], c.bytes);
    EXPECT_EQ(journal.Count(Written(c.path)), 0);
    EXPECT_NE(journal.IndexOf(LogCall("20180509 080503    保存失败：" + c.path + "\r\n")), -1);
    // The other files are saved as ever.
    EXPECT_EQ(held.files.count(c.path == paths.flagFile ? paths.checkBoxFile : paths.flagFile), 1u);
  }
}

TEST_F(StartupSequenceTest, AMissingSettingsFileIsNoReadFailureAndIsWritten) {
  files.files[paths.taskFile] = EncodeTaskFile({Task("1", "")});
  RunStartupSequence(Stores());
  for (const std::string& step : steps.Entries()) EXPECT_EQ(step.find("读取失败"), std::string::npos) << step;
  RunShutdownSequence(Stores());
  EXPECT_EQ(files.files[paths.flagFile], "[列表框单选]\r\n0=0\r\n");
  EXPECT_EQ(files.files[paths.checkBoxFile],
            "[选择框]\r\n选择框1定时关机=假\r\n选择框开机启动=假\r\n[定时关机]\r\n时=0\r\n分=0\r\n");
}

const std::string kBackup = "C:\\铃\\QOMdata\\qomin2.ebb.损坏-20180509080503";

// A task file that is not a whole run of rows is copied aside before
// anything can replace it; it still loads as far as it goes.
TEST_F(StartupSequenceTest, ADamagedTaskFileIsBackedUpAtStartUp) {
  const std::string whole = EncodeTaskFile({Task("1", ""), Task("2", "")});
  const std::string damaged[] = {
      whole.substr(0, whole.size() - 3),                   // cut inside a record
      whole.substr(0, whole.size() - 19),                  // cut between the records of a row
      "[列表框单选]\r\n0=1\r\n",                          // another program's file
      std::string("\x01\xFF\xFF\xFF\xFF", 5) + whole,  // junk in front
  };
  for (const std::string& bytes : damaged) {
    CallJournal journal;
    MemoryFileSystem disk{journal};
    FakePorts window{journal};
    FakeLog lines{journal};
    TaskTable tasks;
    StoreState store;
    const ProgramStores stores{window, tasks, disk, lines, clock, paths, store};
    disk.files[paths.taskFile] = bytes;

    RunStartupSequence(stores);
    EXPECT_EQ(disk.files[kBackup], bytes);
    EXPECT_EQ(tasks.SharedRows()->size(), DecodeTaskFile(bytes).size());
    const int copied = journal.IndexOf(Written(kBackup));
    const int told = journal.IndexOf(LogCall("20180509 080503    任务文件已损坏，原文件已备份为：" + kBackup + "\r\n"));
    ASSERT_NE(copied, -1);
    EXPECT_GT(told, copied) << "told once the copy is made";

    // The next save replaces the task file; the copy stays.
    EXPECT_TRUE(SaveTaskTables(stores));
    EXPECT_EQ(disk.files[paths.taskFile], EncodeTaskFile(*tasks.SharedRows()));
    EXPECT_EQ(disk.files[kBackup], bytes);
  }
}

TEST_F(StartupSequenceTest, AWholeOrEmptyTaskFileIsNotBackedUp) {
  for (const std::string& bytes : {EncodeTaskFile({Task("1", "")}), std::string()}) {
    CallJournal journal;
    MemoryFileSystem disk{journal};
    FakePorts window{journal};
    FakeLog lines{journal};
    TaskTable tasks;
    StoreState store;
    disk.files[paths.taskFile] = bytes;
    RunStartupSequence({window, tasks, disk, lines, clock, paths, store});
    EXPECT_EQ(disk.replacements, 0);
    for (const std::string& step : journal.Entries()) EXPECT_EQ(step.find("损坏"), std::string::npos) << step;
  }
}

TEST_F(StartupSequenceTest, ABackupNeverReplacesAnEarlierOne) {
  files.files[paths.taskFile] = "junk";
  files.files[kBackup] = "earlier";
  RunStartupSequence(Stores());
  EXPECT_EQ(files.files[kBackup + "-2"], "junk");
  EXPECT_EQ(files.files[kBackup], "earlier");
  EXPECT_EQ(steps.Entries().at(5), LogCall("20180509 080503    任务文件已损坏，原文件已备份为：" + kBackup + "-2\r\n"));
}

// Without its copy the damaged file is kept for the run, as a locked one is.
TEST_F(StartupSequenceTest, ADamagedTaskFileThatCannotBeCopiedIsKept) {
  files.files[paths.taskFile] = "junk";
  files.readOnly = {kBackup};
  RunStartupSequence(Stores());
  EXPECT_EQ(steps.Entries().at(5), LogCall("20180509 080503    保存失败：" + kBackup + "\r\n"));
  EXPECT_TRUE(state.keepTaskFile);
  table.ReplaceAll({Task("1", "")});
  RunShutdownSequence(Stores());
  EXPECT_EQ(files.files[paths.taskFile], "junk");
}

// Each task's days come from qomin4.ini by row and go back there with the
// table; a file that cannot be read is reported and never replaced.
TEST_F(StartupSequenceTest, TheDaysOfEachTaskAreLoadedByRowAndSavedWithTheTable) {
  files.files[paths.taskFile] = EncodeTaskFile({Task("1", ""), Task("2", ""), Task("3", "")});
  files.files[paths.taskDaysFile] = "[播放日期]\r\n1=一二三四五\r\n[节假日不播放]\r\n1=真\r\n[有效日期]\r\n2=05-01~09-30\r\n";
  RunStartupSequence(Stores());

  EXPECT_EQ(table.Days(0), kTaskDaysOfOldRows);
  EXPECT_EQ(table.Days(1), (TaskDays{0x1F, true, std::nullopt}));
  EXPECT_EQ(table.Days(2), (TaskDays{kAllWeekdays, false, Season{5, 1, 9, 30}}));

  table.DeleteRow(0);
  SaveTaskTables(Stores());
  EXPECT_EQ(ReadTaskDays(files.files[paths.taskDaysFile], 2),
            (TaskDaysList{{0x1F, true, std::nullopt}, {kAllWeekdays, false, Season{5, 1, 9, 30}}}))
      << "the rows below the deleted one keep their days";
}

// Each task's zones come from the same file's 播放区域 by row and go back
// there with the table; rows without the key play on this PC only.
TEST_F(StartupSequenceTest, TheZonesOfEachTaskAreLoadedByRowAndSavedWithTheTable) {
  files.files[paths.taskFile] = EncodeTaskFile({Task("1", ""), Task("2", ""), Task("3", "")});
  files.files[paths.taskDaysFile] = "[播放日期]\r\n1=一二三四五\r\n[播放区域]\r\n1=0,2\r\n2=5\r\n";
  RunStartupSequence(Stores());

  const TaskRows rows = (*table.SharedRows());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].zones, TaskZones{});
  EXPECT_EQ(rows[1].zones, (TaskZones{0, 2}));
  EXPECT_EQ(rows[2].zones, TaskZones{5});

  table.DeleteRow(0);
  SaveTaskTables(Stores());
  EXPECT_EQ(ReadTaskZones(files.files[paths.taskDaysFile], 3), (TaskZonesList{{0, 2}, {5}, {}}))
      << "the rows below the deleted one keep their zones";
  EXPECT_EQ(ReadTaskDays(files.files[paths.taskDaysFile], 2)[0].weekdays, 0x1F);
}

TEST_F(StartupSequenceTest, ADaysFileThatCannotBeReadIsReportedAndKept) {
  files.files[paths.taskFile] = EncodeTaskFile({Task("1", "")});
  files.unreadable.insert(paths.taskDaysFile);
  RunStartupSequence(Stores());
  table.SetDays(0, TaskDays{0x01, true, std::nullopt});

  EXPECT_FALSE(SaveTaskTables(Stores()));

  const std::vector<std::string> lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "20180509 080503    读取失败：" + paths.taskDaysFile + "\r\n"),
            lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "20180509 080503    保存失败：" + paths.taskDaysFile + "\r\n"),
            lines.end());
  EXPECT_EQ(files.files.count(paths.taskDaysFile), 0u);
}

// Only a first start (no calendar file) writes the official calendar; a
// file that is there, readable or not, is left as it is.
TEST_F(StartupSequenceTest, TheOfficialCalendarIsWrittenOnlyWhenTheFileIsMissing) {
  const struct {
    const char* what;
    std::optional<std::string> file;  // nothing: missing
    bool unreadable;
    bool written;
  } cases[] = {
      {"missing", std::nullopt, false, true},
      {"empty", std::string(), false, false},
      {"the user's own", std::string("[休息日]\r\n2018-05-10=运动会\r\n"), false, false},
      {"unreadable", std::string("[休息日]\r\n"), true, false},
  };
  for (const auto& c : cases) {
    CallJournal journal;
    MemoryFileSystem disk{journal};
    if (c.file) disk.files[paths.calendarFile] = *c.file;
    if (c.unreadable) disk.unreadable.insert(paths.calendarFile);
    CalendarStore calendar(disk, log, clock, paths.calendarFile);
    ProgramStores stores{ports, table, disk, log, clock, paths, state, &calendar};

    RunStartupSequence(stores);

    const std::vector<std::string> writes = journal.Entries();
    const bool written = std::count(writes.begin(), writes.end(), Written(paths.calendarFile)) == 1;
    EXPECT_EQ(written, c.written) << c.what;
    if (c.written) {
      EXPECT_EQ(disk.files[paths.calendarFile], OfficialCalendarFile({2018, 5, 9}).Bytes()) << c.what;
      EXPECT_TRUE(calendar.Index()->IsDayOff({2018, 10, 1})) << c.what << ": the index holds the new calendar";
    } else if (c.file && !c.unreadable) {
      EXPECT_EQ(disk.files[paths.calendarFile], *c.file) << c.what;
    }
  }
}

TEST_F(StartupSequenceTest, ACalendarThatCannotBeSavedIsLoggedAndKeptInThisRun) {
  files.unreadable.insert(paths.calendarFile);
  CalendarStore calendar(files, log, clock, paths.calendarFile);
  calendar.Load();
  CalendarFile changed = calendar.File();
  ASSERT_TRUE(changed.Add({{2018, 6, 1}, {2018, 6, 1}, DayKind::DayOff, kOwnWeekday, "儿童节"}));

  EXPECT_FALSE(calendar.Change(changed));

  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"20180509 080503    读取失败：" + paths.calendarFile + "\r\n",
                                                   "20180509 080503    保存失败：" + paths.calendarFile + "\r\n"}));
  EXPECT_TRUE(calendar.Index()->IsDayOff({2018, 6, 1})) << "the change still counts while the program runs";
  EXPECT_EQ(files.replacements, 0);
}

// A save cut short: with its record the start-up completes it before the
// table is read, without one it discards the new files; one line each.
TEST_F(StartupSequenceTest, AnInterruptedSaveIsCompletedWithItsRecordAndDiscardedWithout) {
  const TaskRows before = {Task("1", ""), Task("2", ""), Task("3", "")};
  const TaskRows after = {Task("2", ""), Task("3", "")};
  for (const bool recorded : {true, false}) {
    SCOPED_TRACE(recorded ? "record" : "no record");
    CallJournal journal;
    MemoryFileSystem disk{journal};
    FakePorts window{journal};
    FakeLog lines{journal};
    TaskTable tasks;
    StoreState store;
    disk.files[paths.taskFile] = EncodeTaskFile(before);
    disk.files[paths.flagFile] = "[列表框单选]\r\n0=0\r\n1=1\r\n2=0\r\n";
    disk.files[paths.taskDaysFile] = "[播放日期]\r\n1=六日\r\n";
    // Killed after the task file's move: the flags and days are new files.
    disk.files[paths.taskFile] = EncodeTaskFile(after);
    disk.files[paths.flagFile + ".new"] = "[列表框单选]\r\n0=1\r\n1=0\r\n2=0\r\n";
    disk.files[paths.taskDaysFile + ".new"] = "[播放日期]\r\n0=六日\r\n1=一二三四五六日\r\n";
    if (recorded) disk.files[paths.saveRecordFile] = CommitRecordBytes({"qomin2.ebb", "qomin3.ini", "qomin4.ini"});
    if (!recorded) disk.files[paths.taskFile] = EncodeTaskFile(before);  // the record comes before any move

    RunStartupSequence({window, tasks, disk, lines, clock, paths, store});

    const std::string line = recorded ? "    上次保存被中断，已按保存记录完成：" + paths.taskFile + "、" + paths.flagFile +
                                            "、" + paths.taskDaysFile
                                      : "    上次保存被中断，已丢弃未完成的文件：" + paths.flagFile + ".new、" +
                                            paths.taskDaysFile + ".new";
    EXPECT_EQ(lines.Lines().at(1), "20180509 080503" + line + "\r\n");
    EXPECT_EQ(tasks.RowCount(), recorded ? 2 : 3);
    EXPECT_EQ(tasks.EnabledFlag(0), recorded ? 1 : 0);
    EXPECT_EQ(tasks.EnabledFlag(1), recorded ? 0 : 1);
    EXPECT_EQ(tasks.Days(0).weekdays, recorded ? 0x60 : kAllWeekdays);
    EXPECT_EQ(tasks.Days(1).weekdays, recorded ? kAllWeekdays : 0x60);
    EXPECT_EQ(disk.files.count(paths.saveRecordFile), 0u);
    EXPECT_EQ(disk.files.count(paths.flagFile + ".new"), 0u);
    EXPECT_EQ(disk.files.count(paths.taskDaysFile + ".new"), 0u);
  }
}

// The temporary files that a kill in the middle of a replacement leaves
// go at start-up, after the interrupted save had its say, without a word;
// a file of another name stays, and one that cannot go is named.
TEST_F(StartupSequenceTest, LeftoverTemporaryFilesOfTheProgramsOwnNamesAreRemoved) {
  const std::string folder = paths.dataFolder + "\\";
  const std::vector<std::string> leftovers = {
      "qomin2.ebb.saving", "qomin3.ini.saving", "qomin4.ini.saving", "qomin.ini.saving",
      "qomcal.ini.saving", "qomsave.ini.saving", "qomin2.ebb.损坏-20180509080000.saving",
      "qomin4.ini.损坏-20180509080000-2.saving"};
  const std::vector<std::string> others = {"notes.saving", "qomcal.ini", "qomin2.ebb.损坏-20180509080000",
                                           "qomin2.ebb.saving.txt"};
  for (const std::string& name : leftovers) files.files[folder + name] = "part";
  for (const std::string& name : others) files.files[folder + name] = "keep";
  files.files[paths.soundLibrary + "\\a.saving"] = "keep";
  files.readOnly = {folder + "qomcal.ini.saving"};
  RunStartupSequence(Stores());

  for (const std::string& name : leftovers) {
    EXPECT_EQ(files.files.count(folder + name), name == "qomcal.ini.saving" ? 1u : 0u) << name;
  }
  for (const std::string& name : others) EXPECT_EQ(files.files.count(folder + name), 1u) << name;
  EXPECT_EQ(files.files.count(paths.soundLibrary + "\\a.saving"), 1u);
  std::vector<std::string> said;
  for (const std::string& line : log.Lines()) {
    if (line.find("删除") != std::string::npos) said.push_back(line);
  }
  EXPECT_EQ(said, std::vector<std::string>{"20180509 080503    删除失败：" + folder + "qomcal.ini.saving\r\n"});
}

// The task file cut short: the flags and the days, keyed by its rows, are
// copied beside its copy with the same stamp, and the days of the rows it
// lost stay in their file while that table is the one in use.
TEST_F(StartupSequenceTest, ADamagedTaskFileHasItsFlagsAndDaysCopiedAndTheLostRowsKeepTheirDays) {
  const std::string whole = EncodeTaskFile({Task("1", ""), Task("2", ""), Task("3", "")});
  const std::string cut = whole.substr(0, whole.size() - 139);  // the third row is lost, the second cut
  const std::string flags = "[列表框单选]\r\n0=1\r\n1=0\r\n2=1\r\n";
  const std::string days = "[播放日期]\r\n0=一二三四五\r\n2=六\r\n[有效日期]\r\n2=07-01~08-31\r\n";
  files.files[paths.taskFile] = cut;
  files.files[paths.flagFile] = flags;
  files.files[paths.taskDaysFile] = days;
  RunStartupSequence(Stores());

  const std::string stamp = ".损坏-20180509080503";
  EXPECT_EQ(files.files[paths.taskFile + stamp], cut);
  EXPECT_EQ(files.files[paths.flagFile + stamp], flags);
  EXPECT_EQ(files.files[paths.taskDaysFile + stamp], days);
  EXPECT_EQ(log.Lines().at(1), "20180509 080503    任务文件已损坏，原文件已备份为：" + paths.taskFile + stamp + "、" +
                                   paths.flagFile + stamp + "、" + paths.taskDaysFile + stamp + "\r\n");
  ASSERT_EQ(table.RowCount(), 2);

  table.SetDays(1, TaskDays{0x01, false, std::nullopt});
  ASSERT_TRUE(SaveTaskTables(Stores()));
  const TaskDaysList saved = ReadTaskDays(files.files[paths.taskDaysFile], 3);
  EXPECT_EQ(saved[0].weekdays, 0x1F);
  EXPECT_EQ(saved[1].weekdays, 0x01);
  EXPECT_EQ(saved[2], (TaskDays{0x20, false, Season{7, 1, 8, 31}})) << "the lost row keeps its days";
  EXPECT_EQ(files.files[paths.flagFile], "[列表框单选]\r\n0=1\r\n1=0\r\n2=1\r\n");

  // The whole task file put back: the third task plays on its own days.
  files.files[paths.taskFile] = whole;
  TaskTable restored;
  StoreState again;
  RunStartupSequence({ports, restored, files, log, clock, paths, again});
  EXPECT_EQ(restored.Days(2), (TaskDays{0x20, false, Season{7, 1, 8, 31}}));
  EXPECT_EQ(restored.EnabledFlag(2), 1);
}

// The table's files loaded on another thread before the sequence (as the
// program does while its window is made) give the start-up a load in the
// sequence gives: the same lines in the same order (those of the table's
// files around the check boxes' own), the same rows and the same files kept.
TEST_F(StartupSequenceTest, ATableLoadedOnAnotherThreadStartsUpAsOneLoadedInTheSequence) {
  struct Run {
    CallJournal journal;
    MemoryFileSystem disk{journal, {"C:\\铃\\QOMdata"}};
    FakePorts window{journal};
    FakeLog lines{journal};
    TaskTable tasks;
    StoreState store;
  };
  const std::string whole = EncodeTaskFile({Task("1", "C:\\a.mp3"), Task("2", "C:\\gone.mp3"), Task("3", "")});
  auto prepare = [&](Run& run) {
    run.disk.files[paths.taskFile] = whole.substr(0, whole.size() - 3);  // damaged: copied aside
    run.disk.files[paths.flagFile] = "[列表框单选]\r\n0=1\r\n1=0\r\n";
    run.disk.files[paths.checkBoxFile] = "[选择框]\r\n选择框开机启动=真\r\n";
    run.disk.files["C:\\a.mp3"] = "";
    run.disk.unreadable = {paths.checkBoxFile, paths.taskDaysFile};
  };
  Run inSequence, onThread;
  prepare(inSequence);
  prepare(onThread);
  RunStartupSequence({inSequence.window, inSequence.tasks, inSequence.disk, inSequence.lines, clock, paths,
                      inSequence.store});
  std::future<TableLoad> loaded =
      std::async(std::launch::async, [&] { return LoadTableFiles(onThread.disk, paths, clock, nullptr); });
  loaded.wait();  // the fakes are not shared between threads
  RunStartupSequence({onThread.window, onThread.tasks, onThread.disk, onThread.lines, clock, paths, onThread.store},
                     &loaded);

  const std::vector<std::string> said = onThread.lines.Lines();
  EXPECT_EQ(said, inSequence.lines.Lines());
  const std::string stamp = "20180509 080503    ";
  auto at = [&](const std::string& line) { return std::find(said.begin(), said.end(), stamp + line + "\r\n") - said.begin(); };
  EXPECT_LT(at("任务文件已损坏，原文件已备份为：" + paths.taskFile + ".损坏-20180509080503、" + paths.flagFile +
               ".损坏-20180509080503"),
            at("读取失败：" + paths.checkBoxFile));
  EXPECT_LT(at("读取失败：" + paths.checkBoxFile), at("读取失败：" + paths.taskDaysFile));
  EXPECT_LT(at("读取失败：" + paths.taskDaysFile), static_cast<std::ptrdiff_t>(said.size()));
  const TaskRows& rows = *onThread.tasks.SharedRows();
  const TaskRows& expectedRows = *inSequence.tasks.SharedRows();
  ASSERT_EQ(rows.size(), expectedRows.size());
  ASSERT_EQ(rows.size(), 3u);
  for (size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r].cells, expectedRows[r].cells) << r;
    EXPECT_EQ(rows[r].stateImage, expectedRows[r].stateImage) << r;
  }
  EXPECT_EQ(onThread.tasks.EnabledFlag(1), 0);
  for (const StoreState* state : {&onThread.store, &inSequence.store}) {
    EXPECT_TRUE(state->damagedTaskFile);
    EXPECT_TRUE(state->keepCheckBoxFile);
    EXPECT_TRUE(state->keepTaskDaysFile);
    EXPECT_FALSE(state->keepTaskFile);
    EXPECT_FALSE(state->keepFlagFile);
  }
}

// A copy of the flags or the days that cannot be made keeps that file for
// the run, as the task file is kept without its copy.
TEST_F(StartupSequenceTest, AFlagsOrDaysCopyThatCannotBeMadeKeepsThatFile) {
  const std::string stamp = ".损坏-20180509080503";
  for (const bool flagsCopyFails : {true, false}) {
    SCOPED_TRACE(flagsCopyFails ? "flags" : "days");
    CallJournal journal;
    MemoryFileSystem disk{journal};
    FakeLog lines{journal};
    TaskTable tasks;
    StoreState store;
    const ProgramStores stores{ports, tasks, disk, lines, clock, paths, store};
    disk.files[paths.taskFile] = "junk";
    disk.files[paths.flagFile] = "[列表框单选]\r\n0=1\r\n";
    disk.files[paths.taskDaysFile] = "[播放日期]\r\n0=六\r\n";
    const std::string refused = (flagsCopyFails ? paths.flagFile : paths.taskDaysFile) + stamp;
    disk.readOnly = {refused};
    RunStartupSequence(stores);
    const std::vector<std::string> said = lines.Lines();
    EXPECT_NE(std::find(said.begin(), said.end(), "20180509 080503    保存失败：" + refused + "\r\n"), said.end());
    EXPECT_EQ(store.keepFlagFile, flagsCopyFails);
    EXPECT_EQ(store.keepTaskDaysFile, !flagsCopyFails);
  }
}

// A table without its days file plays every day: the log says so once, and
// the next save writes the file again.
TEST_F(StartupSequenceTest, AMissingDaysFileOfATableWithRowsIsToldOnceAndWrittenAtTheNextSave) {
  const std::string line = "20180509 080503    未找到播放日期文件，所有任务按每天播放：" + paths.taskDaysFile + "\r\n";
  const struct {
    const char* what;
    bool rows;
    bool daysFile;
    bool told;
  } cases[] = {
      {"rows, no days file", true, false, true},
      {"rows and a days file", true, true, false},
      {"no rows, no days file", false, false, false},
  };
  for (const auto& c : cases) {
    CallJournal journal;
    MemoryFileSystem disk{journal};
    FakeLog lines{journal};
    TaskTable tasks;
    StoreState store;
    const ProgramStores stores{ports, tasks, disk, lines, clock, paths, store};
    if (c.rows) disk.files[paths.taskFile] = EncodeTaskFile({Task("1", ""), Task("2", "")});
    if (c.daysFile) disk.files[paths.taskDaysFile] = "";
    RunStartupSequence(stores);
    const std::vector<std::string> said = lines.Lines();
    EXPECT_EQ(std::count(said.begin(), said.end(), line), c.told ? 1 : 0) << c.what;
    if (!c.told) continue;
    ASSERT_TRUE(SaveTaskTables(stores)) << c.what;
    EXPECT_EQ(disk.files[paths.taskDaysFile],
              "[播放日期]\r\n0=一二三四五六日\r\n1=一二三四五六日\r\n[节假日不播放]\r\n0=假\r\n1=假\r\n")
        << c.what;
  }
}

// A save whose record cannot be read, or whose move fails at start-up,
// leaves the table's files unsettled: they are not replaced in this run,
// and the next start tries again.
TEST_F(StartupSequenceTest, AnInterruptedSaveThatCannotBeFinishedKeepsTheTableFiles) {
  for (const bool unreadable : {true, false}) {
    SCOPED_TRACE(unreadable ? "record unreadable" : "move refused");
    CallJournal journal;
    MemoryFileSystem disk{journal};
    FakeLog lines{journal};
    TaskTable tasks;
    StoreState store;
    const ProgramStores stores{ports, tasks, disk, lines, clock, paths, store};
    disk.files[paths.taskFile] = EncodeTaskFile({Task("1", "")});
    disk.files[paths.flagFile] = "[列表框单选]\r\n0=0\r\n";
    disk.files[paths.flagFile + ".new"] = "[列表框单选]\r\n0=1\r\n";
    disk.files[paths.saveRecordFile] = CommitRecordBytes({"qomin2.ebb", "qomin3.ini"});
    if (unreadable) disk.unreadable = {paths.saveRecordFile};
    if (!unreadable) disk.readOnly = {paths.flagFile};
    RunStartupSequence(stores);
    const std::string said = unreadable ? "    读取失败：" + paths.saveRecordFile : "    保存失败：" + paths.flagFile;
    EXPECT_EQ(lines.Lines().at(1), "20180509 080503" + said + "\r\n");
    EXPECT_TRUE(store.keepTaskFile);
    tasks.SetEnabledFlag(0, 1);
    EXPECT_FALSE(SaveTaskTables(stores));
    EXPECT_EQ(disk.files[paths.flagFile], "[列表框单选]\r\n0=0\r\n");
    EXPECT_EQ(disk.files.count(paths.saveRecordFile), 1u) << "for the next start";
    EXPECT_EQ(disk.files.count(paths.flagFile + ".new"), 1u);
  }
}

}  // namespace
}  // namespace qom
