/*
 * Checks the order and the effects of the program's start-up, scheduler start, saving and
 * shutdown. The fakes for files, window, prompts and log push a text for what they are asked to do
 * into one shared Recorder, so a test compares a single list to prove the order across them all.
 * Context() hands the fixture's members to the code under test, and a test that runs start-up and
 * then shutdown uses the same table, files and state for both. Files live in memory and the clock
 * stands still, which makes each expected text exact.
 */
#include "app/startup_sequence.h"

#include <gtest/gtest.h>

#include <regex>

#include "../common/memory_file_system.h"
#include "commands/command_ports.h"
#include "common/gbk_literals.h"
#include "tasks/task_file.h"

namespace qom {
namespace {

// The fixed moment is why each stamped log line below begins with "20180509 080503".
class FixedClock : public Clock {
 public:
  LocalTime Now() const override { return {2018, 5, 9, 8, 5, 3}; }
  int64_t MonotonicMs() const override { return 0; }
};

// Every step into one ordered list, log lines included.
class Recorder : public LogSink {
 public:
  void AppendLog(const std::string& text) override { steps.push_back("log " + text); }
  std::vector<std::string> steps;
};

// Records a write before it is tried, so a write that fails still shows up as a step. Reads leave
// no step.
class RecordingFiles : public MemoryFileSystem {
 public:
  explicit RecordingFiles(Recorder& recorder) : _recorder(recorder) {}
  bool ReplaceFileAtomically(const std::string& path, std::string_view bytes) override {
    _recorder.steps.push_back("write " + path);
    return MemoryFileSystem::ReplaceFileAtomically(path, bytes);
  }
  // A file that is there but cannot be read (locked by another program).
  bool ReadWholeFile(const std::string& path, std::string& bytes) override {
    if (path == locked) {
      bytes.clear();
      return false;
    }
    return MemoryFileSystem::ReadWholeFile(path, bytes);
  }
  std::string locked;

 private:
  Recorder& _recorder;
};

// Keeps the window's check boxes in memory: SetCheckBox changes what CheckBoxes returns later, as
// shutdown saves it. PathExists answers from the set existing alone, not from the in-memory files,
// so a test that needs a path to be there must add it.
class FakePorts : public StartupPorts {
 public:
  explicit FakePorts(Recorder& recorder) : _recorder(recorder) {}
  void FillTimeComboBoxes() override { _recorder.steps.push_back("fill time boxes"); }
  std::vector<CheckBoxState> CheckBoxes() override { return boxes; }
  void SetCheckBox(const std::string& name, bool checked) override {
    _recorder.steps.push_back("box " + name + (checked ? " on" : " off"));
    for (auto& box : boxes) {
      if (box.name == name) box.checked = checked;
    }
  }
  bool EnsureDirectory(const std::string& path) override {
    _recorder.steps.push_back("folder " + path);
    return true;
  }
  // An empty path is never there, which is how a task without music counts as missing its file.
  bool PathExists(const std::string& path) override { return !path.empty() && existing.count(path); }
  void SyncStartAtBoot() override { _recorder.steps.push_back("sync start at boot"); }

  std::vector<CheckBoxState> boxes{{"选择框1定时关机", false}, {"选择框开机启动", false}};
  std::set<std::string> existing;

 private:
  Recorder& _recorder;
};

// Message boxes share the "box " prefix with the check box steps; here the title follows it, then
// the kind when it is an error.
class RecordingPrompts : public WindowPrompts {
 public:
  explicit RecordingPrompts(Recorder& recorder) : _recorder(recorder) {}
  void PlayDefaultBeep() override { _recorder.steps.push_back("beep"); }
  MessageBoxAnswer ShowMessageBox(const std::string& text, const std::string& title, MessageBoxKind kind) override {
    _recorder.steps.push_back("box " + title + (kind == MessageBoxKind::Error ? " (error): " : ": ") + text);
    return MessageBoxAnswer::Ok;
  }

 private:
  Recorder& _recorder;
};

// A row with just the two cells the start-up checks report on; the other cells keep their
// defaults.
TaskRow Task(const char* id, const std::string& music) {
  TaskRow row;
  row.cells[TaskId] = id;
  row.cells[MusicPath] = music;
  return row;
}

class StartupSequenceTest : public ::testing::Test {
 protected:
  StartupContext Context() { return {ports, table, files, recorder, clock, paths, state}; }

  // Declared before files, ports and prompts: they keep references to it, and members are built in
  // the order of their declaration.
  Recorder recorder;
  RecordingFiles files{recorder};
  FakePorts ports{recorder};
  RecordingPrompts prompts{recorder};
  TaskTable table;
  FixedClock clock;
  DataPaths paths = DataPaths::For("C:\\铃");
  StoreState state;
};

// Of the flags 1, -1 and 1 only the two 1s count, hence three tasks with two enabled. Task 2 has
// no path and task 3's path is not in existing, so both are reported. The check box file names one
// of the two boxes, so one box step appears.
TEST_F(StartupSequenceTest, RunsEveryStepInOrderAndReportsTotalsAndMissingMusic) {
  files.files[paths.taskFile] = EncodeTaskFile({Task("1", "C:\\a.mp3"), Task("2", ""), Task("3", "C:\\gone.mp3")});
  files.files[paths.flagFile] = "[列表框单选]\r\n0=1\r\n1=-1\r\n2=1\r\n";
  files.files[paths.checkBoxFile] = "[选择框]\r\n选择框开机启动=真\r\n";
  ports.existing = {"C:\\a.mp3"};
  RunStartupSequence(Context());

  const std::vector<std::string> expected = {
      "log 20180509 080503    启动成功，等待初始化。。\r\n",
      "folder C:\\铃\\QOMdata",
      "folder C:\\铃\\QOMdata\\sound",
      "fill time boxes",
      "box 选择框开机启动 on",
      "sync start at boot",
      "log 20180509 080503    总任务数：3 启用任务数：2\r\n",
      "log ------任务ID：2  的音乐文件不存在\r\n",
      "log ------任务ID：3  的音乐文件不存在\r\n",
      "log 20180509 080503    初始化通过，运行中。。。\r\n",
  };
  EXPECT_EQ(recorder.steps, expected);
  EXPECT_EQ(table.EnabledFlag(1), -1);  // shows no box, not counted as enabled
  EXPECT_EQ(files.replacements, 0);     // start-up writes nothing
}

TEST_F(StartupSequenceTest, ASchedulerThatRunsIsStartedOnceAndNothingIsSaid) {
  int starts = 0;
  // The callback counts its calls and returns true, so a second call would show in starts.
  EXPECT_TRUE(StartScheduling(Context(), [&] { return ++starts > 0; }, prompts));
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(recorder.steps.empty());
}

// Without the scheduler's thread no bell rings: the user must learn it.
TEST_F(StartupSequenceTest, ASchedulerThreadThatCannotStartIsLoggedAndShown) {
  // The callback's false stands for a thread that did not start. The log line must come before the
  // message box, which in a real window holds things up until it is answered.
  EXPECT_FALSE(StartScheduling(Context(), [] { return false; }, prompts));
  const std::vector<std::string> expected = {
      "log 20180509 080503    调度线程启动失败\r\n",
      "box 错误 (error): 调度线程启动失败，定时任务不会播放，请重新启动本程序。",
  };
  EXPECT_EQ(recorder.steps, expected);
}

// The flags are stored by row number, so they belong to the task file written just before them:
// row 0 with flag 1 becomes "0=1". Both boxes are still clear and are saved as 假.
TEST_F(StartupSequenceTest, ShutdownSavesCheckBoxesThenTaskFileThenFlags) {
  table.ReplaceAll({Task("1", "")});
  table.SetEnabledFlag(0, 1);
  RunShutdownSequence(Context());
  const std::vector<std::string> expected = {
      "write " + paths.checkBoxFile,
      "write " + paths.taskFile,
      "write " + paths.flagFile,
  };
  EXPECT_EQ(recorder.steps, expected);
  EXPECT_EQ(files.files[paths.checkBoxFile], "[选择框]\r\n选择框1定时关机=假\r\n选择框开机启动=假\r\n");
  EXPECT_EQ(files.files[paths.flagFile], "[列表框单选]\r\n0=1\r\n");
}

TEST_F(StartupSequenceTest, AFailedSaveIsLoggedAndLeavesTheFlagsAlone) {
  table.ReplaceAll({Task("1", "")});
  files.failReplace = true;
  EXPECT_FALSE(SaveTaskTables(Context()));
  // Two steps, the attempt and its log line, leave no room for a write of the flag file: new flags
  // beside the old task list could belong to other rows.
  ASSERT_EQ(recorder.steps.size(), 2u);
  EXPECT_EQ(recorder.steps[0], "write " + paths.taskFile);
  EXPECT_EQ(recorder.steps[1], "log 20180509 080503    保存失败：C:\\铃\\QOMdata\\qomin2.ebb\r\n");
}

TEST_F(StartupSequenceTest, ATaskFileThatCannotBeReadIsNeverOverwritten) {
  files.files[paths.taskFile] = EncodeTaskFile({Task("1", "C:\\a.mp3")});
  files.locked = paths.taskFile;
  // Locked and existing together make the case: the read fails although the path is there, unlike
  // a file that is simply missing.
  ports.existing = {paths.taskFile};
  RunStartupSequence(Context());
  EXPECT_EQ(table.RowCount(), 0);
  EXPECT_EQ(recorder.steps[4], "log 20180509 080503    读取失败：C:\\铃\\QOMdata\\qomin2.ebb\r\n");

  // Cleared so that the counts below see shutdown's steps only. The table is empty after the
  // failed read, and saving it would replace the user's tasks with nothing.
  recorder.steps.clear();
  RunShutdownSequence(Context());
  EXPECT_EQ(files.files[paths.taskFile], EncodeTaskFile({Task("1", "C:\\a.mp3")}));
  EXPECT_EQ(std::count(recorder.steps.begin(), recorder.steps.end(), "write " + paths.taskFile), 0);
  EXPECT_EQ(std::count(recorder.steps.begin(), recorder.steps.end(), "write " + paths.flagFile), 0);
  EXPECT_NE(std::find(recorder.steps.begin(), recorder.steps.end(),
                      "log 20180509 080503    保存失败：C:\\铃\\QOMdata\\qomin2.ebb\r\n"),
            recorder.steps.end());
}

// Neither files nor existing holds the task file, as on a first run. keepTaskFile must stay false,
// or the tasks entered later would not be saved.
TEST_F(StartupSequenceTest, AMissingTaskFileIsAnEmptyTableAndNoReadFailure) {
  RunStartupSequence(Context());
  EXPECT_EQ(recorder.steps[1], "folder C:\\铃\\QOMdata");
  EXPECT_FALSE(state.keepTaskFile);
}

}  // namespace
}  // namespace qom
