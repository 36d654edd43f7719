// The activity log in files, in the real window: the day's file holds the
// same bytes as the log box, old days go at start-up, and a log folder that
// cannot be written costs one line.
#include <gtest/gtest.h>

#include <string>

#include "support/app_window_fixture.h"

namespace qom {
namespace {

class LogFileTest : public test::AppWindowTest {
 protected:
  // The test clock's day.
  std::string TodaysFile() { return paths.logFolder + "\\2018-05-09.txt"; }
  void DeleteTaskOne() {
    ClickRow(0);
    ChooseFromTaskMenu(kMenuDeleteTask, {test::PressButton(IDYES)});
  }
};

TEST_F(LogFileTest, TheDaysFileHoldsTheBytesOfTheLogBox) {
  // Missing music files and a deleted task: lines of the start-up and of
  // the user's action.
  SeedTasks({test::Task("1", "8:0", "8:30", "0", run + "\\gone.mp3", "100", 1),
             test::Task("2", "9:0", "9:30", "0", run + "\\gone.mp3", "100", 0)});
  Open();
  DeleteTaskOne();
  Pump();
  const std::string box = Log();
  ASSERT_NE(box.find("    任务删除,任务编号：1\r\n"), std::string::npos) << box;
  EXPECT_EQ(test::ReadFileBytes(TodaysFile()), box);

  // The next start adds to the same day's file.
  Close();
  Open();
  EXPECT_EQ(test::ReadFileBytes(TodaysFile()), box + Log());
}

TEST_F(LogFileTest, StartUpDeletesOnlyDatedFilesOlderThanTheKeptDays) {
  ASSERT_TRUE(EnsureDirectory(paths.logFolder));
  const char* const kept[] = {"2017-11-10.txt", "2018-05-08.txt", "notes.txt", "2017-01-01.txt.bak"};
  const char* const gone[] = {"2017-11-09.txt", "2016-02-29.txt"};  // 181 days and more before 2018-05-09
  for (const char* name : kept) ASSERT_TRUE(test::WriteFileBytes(paths.logFolder + "\\" + name, "x"));
  for (const char* name : gone) ASSERT_TRUE(test::WriteFileBytes(paths.logFolder + "\\" + name, "x"));
  Open();
  for (const char* name : kept) EXPECT_TRUE(PathExists(paths.logFolder + "\\" + name)) << name;
  for (const char* name : gone) EXPECT_FALSE(PathExists(paths.logFolder + "\\" + name)) << name;
  EXPECT_EQ(test::ReadFileBytes(TodaysFile()), Log());
}

// A file where the folder should be: every line still shows, and one more
// says the log files fail.
TEST_F(LogFileTest, AnUnwritableFolderCostsOneLine) {
  ASSERT_TRUE(EnsureDirectory(paths.dataFolder));
  ASSERT_TRUE(test::WriteFileBytes(paths.logFolder, "not a folder"));
  Open();
  const std::string failure = "T    日志文件写入失败：" + TodaysFile() + "\r\n";
  const std::string box = test::LogWithoutTimes(Log());
  EXPECT_EQ(box, "T    启动成功，等待初始化。。\r\n" + failure + "T    总任务数：0 启用任务数：0\r\nT    初始化通过，运行中。。。\r\n");
  EXPECT_EQ(test::ReadFileBytes(paths.logFolder), "not a folder");
}

}  // namespace
}  // namespace qom
