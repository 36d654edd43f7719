// A task whose music file was removed while the program was closed: the
// start-up names it, the task stays as it was, and at its start minute it
// is still logged as started, with nothing to hear.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "support/editor_steps.h"
#include "support/host.h"
#include "support/qom_user.h"
#include "support/wall_clock.h"

namespace qom::e2e {
namespace {

// Two starts of the program and one task made in between.
constexpr int kLeadSeconds = 35;

TEST(MissingMusic, ATaskWhoseFileWasRemovedIsNamedAtStartUpAndStillStartsAtItsMinute) {
  test::InstalledCopy folder;
  ASSERT_TRUE(folder.Copied());
  const PlannedMinute start = MinuteAtLeast(kLeadSeconds);
  const PlannedMinute end = MinuteAfter(start);
  std::string library;
  {
    QomUser user(folder);
    ASSERT_TRUE(user.Start());
    ASSERT_TRUE(AddTask(user, TaskBetween(start, end, Music("下课铃.mp3")), &library));
    user.ClickRowCheckBox(0);
    ASSERT_EQ(user.Rows().at(0).stateImage, 2);
    ASSERT_TRUE(user.CloseWithEscAnsweringYes());
  }
  // The user deletes the library file, for instance in the Explorer.
  ASSERT_TRUE(DeleteFileW(WidenGbk(library).c_str()));

  QomUser user(folder);
  ASSERT_TRUE(user.Start());
  const std::vector<std::string> lines = user.LogLines();
  ASSERT_EQ(lines.size(), 4u) << user.Log();
  EXPECT_EQ(MessageOfLine(lines[0]), "    启动成功，等待初始化。。");
  EXPECT_EQ(MessageOfLine(lines[1]), "    总任务数：1 启用任务数：1");
  EXPECT_EQ(lines[2], "------任务ID：1  的音乐文件不存在") << "this line has no time stamp";
  EXPECT_EQ(MessageOfLine(lines[3]), "    初始化通过，运行中。。。");
  const std::vector<ListRow> rows = user.Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].cells.at(5), library) << "the task keeps its music path";
  EXPECT_EQ(rows[0].stateImage, 2);

  ASSERT_LT(LocalNow() + 2 * kSecond, start.start) << "the steps took longer than planned";
  WaitUntil(start.start);
  EXPECT_TRUE(user.WaitForLogInMinute(LogStamp(start.start), "    任务开始播放，任务ID：1", 5000)) << user.Log();
  // The start says at once that nothing could be played.
  const std::string cannot = "    音乐文件不存在，无法播放：" + library + "\r\n";
  EXPECT_TRUE(user.WaitForLog(cannot, 5000)) << user.Log();
  const std::string log = user.Log();
  EXPECT_EQ(log.find("任务开始播放，任务ID：1\r\n") + std::string("任务开始播放，任务ID：1\r\n").size() + 15, log.find(cannot))
      << "not the line right after the start line: " << log;
  Sleep(2000);
  EXPECT_LT(SinkLevel(2.0), kSilenceLevel) << "something played although the file is gone";
  EXPECT_TRUE(user.Running());

  EXPECT_TRUE(user.CloseWithEscAnsweringYes());
}

}  // namespace
}  // namespace qom::e2e
