#include "app/startup_sequence.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "support/call_journal.h"
#include "support/fake_clock.h"
#include "support/fake_log.h"
#include "support/memory_file_system.h"
#include "tasks/task_file.h"

namespace qom {
namespace {

using namespace fakes;

class FakePorts : public StartupPorts {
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
  bool EnsureDirectory(const std::string& path) override {
    _journal.Add(Call("EnsureDirectory", path));
    return true;
  }
  bool PathExists(const std::string& path) override { return !path.empty() && existing.count(path); }
  void SyncStartAtBoot() override { _journal.Add(Call("SyncStartAtBoot")); }

  std::vector<CheckBoxState> boxes{{"选择框1定时关机", false}, {"选择框开机启动", false}};
  std::set<std::string> existing;

 private:
  CallJournal& _journal;
};

std::string Written(const std::string& path) { return Call("ReplaceFileAtomically", path); }

TaskRow Task(const char* id, const std::string& music) {
  TaskRow row;
  row.cells[TaskId] = id;
  row.cells[MusicPath] = music;
  return row;
}

class StartupSequenceTest : public ::testing::Test {
 protected:
  StartupContext Context() { return {ports, table, files, log, clock, paths, state}; }

  // Every step into one ordered list, log lines and file writes included.
  CallJournal steps;
  MemoryFileSystem files{steps};
  FakePorts ports{steps};
  FakeLog log{steps};
  TaskTable table;
  FakeClock clock{At(2018, 5, 9, 8, 5, 3)};
  DataPaths paths = DataPaths::For("C:\\铃");
  StoreState state;
};

TEST_F(StartupSequenceTest, RunsEveryStepInOrderAndReportsTotalsAndMissingMusic) {
  files.files[paths.taskFile] = EncodeTaskFile({Task("1", "C:\\a.mp3"), Task("2", ""), Task("3", "C:\\gone.mp3")});
  files.files[paths.flagFile] = "[列表框单选]\r\n0=1\r\n1=-1\r\n2=1\r\n";
  files.files[paths.checkBoxFile] = "[选择框]\r\n选择框开机启动=真\r\n";
  ports.existing = {"C:\\a.mp3"};
  RunStartupSequence(Context());

  const std::vector<std::string> expected = {
      LogCall("20180509 080503    启动成功，等待初始化。。\r\n"),
      Call("EnsureDirectory", "C:\\铃\\QOMdata"),
      Call("EnsureDirectory", "C:\\铃\\QOMdata\\sound"),
      Call("FillTimeComboBoxes"),
      Call("SetCheckBox", "选择框开机启动", true),
      Call("SyncStartAtBoot"),
      LogCall("20180509 080503    总任务数：3 启用任务数：2\r\n"),
      LogCall("------任务ID：2  的音乐文件不存在\r\n"),
      LogCall("------任务ID：3  的音乐文件不存在\r\n"),
      LogCall("20180509 080503    初始化通过，运行中。。。\r\n"),
  };
  EXPECT_EQ(steps.Entries(), expected);
  EXPECT_EQ(table.EnabledFlag(1), -1);  // shows no box, not counted as enabled
  EXPECT_EQ(files.replacements, 0);     // start-up writes nothing
}

TEST_F(StartupSequenceTest, ShutdownSavesCheckBoxesThenTaskFileThenFlags) {
  table.ReplaceAll({Task("1", "")});
  table.SetEnabledFlag(0, 1);
  RunShutdownSequence(Context());
  const std::vector<std::string> expected = {
      Written(paths.checkBoxFile),
      Written(paths.taskFile),
      Written(paths.flagFile),
  };
  EXPECT_EQ(steps.Entries(), expected);
  EXPECT_EQ(files.files[paths.checkBoxFile], "[选择框]\r\n选择框1定时关机=假\r\n选择框开机启动=假\r\n");
  EXPECT_EQ(files.files[paths.flagFile], "[列表框单选]\r\n0=1\r\n");
}

TEST_F(StartupSequenceTest, AFailedSaveIsLoggedAndLeavesTheFlagsAlone) {
  table.ReplaceAll({Task("1", "")});
  files.failReplace = true;
  EXPECT_FALSE(SaveTaskTables(Context()));
  EXPECT_EQ(steps.Entries(), (std::vector<std::string>{
                                 Written(paths.taskFile),
                                 LogCall("20180509 080503    保存失败：C:\\铃\\QOMdata\\qomin2.ebb\r\n"),
                             }));
}

TEST_F(StartupSequenceTest, ATaskFileThatCannotBeReadIsNeverOverwritten) {
  files.files[paths.taskFile] = EncodeTaskFile({Task("1", "C:\\a.mp3")});
  files.unreadable = {paths.taskFile};
  ports.existing = {paths.taskFile};
  RunStartupSequence(Context());
  EXPECT_EQ(table.RowCount(), 0);
  ASSERT_GT(steps.Size(), 4u);
  EXPECT_EQ(steps.Entries()[4], LogCall("20180509 080503    读取失败：C:\\铃\\QOMdata\\qomin2.ebb\r\n"));

  steps.Clear();
  RunShutdownSequence(Context());
  EXPECT_EQ(files.files[paths.taskFile], EncodeTaskFile({Task("1", "C:\\a.mp3")}));
  EXPECT_EQ(steps.Count(Written(paths.taskFile)), 0);
  EXPECT_EQ(steps.Count(Written(paths.flagFile)), 0);
  EXPECT_NE(steps.IndexOf(LogCall("20180509 080503    保存失败：C:\\铃\\QOMdata\\qomin2.ebb\r\n")), -1);
}

TEST_F(StartupSequenceTest, AMissingTaskFileIsAnEmptyTableAndNoReadFailure) {
  RunStartupSequence(Context());
  ASSERT_GT(steps.Size(), 1u);
  EXPECT_EQ(steps.Entries()[1], Call("EnsureDirectory", "C:\\铃\\QOMdata"));
  EXPECT_FALSE(state.keepTaskFile);
}

}  // namespace
}  // namespace qom
