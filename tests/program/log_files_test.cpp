#include "program/log_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "common/gbk_literals.h"
#include "program/activity_log.h"
#include "support/fake_clock.h"
#include "support/memory_file_system.h"

namespace qom {
namespace {

using fakes::At;

TEST(LogFileName, IsTheDateWithDashesAndReadsBack) {
  const struct {
    CivilDate day;
    const char* name;
  } cases[] = {
      {{2026, 12, 21}, "2026-12-21.txt"},
      {{2024, 2, 29}, "2024-02-29.txt"},
      {{999, 1, 5}, "0999-01-05.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LogFileName(c.day), c.name);
    EXPECT_EQ(DayOfLogFileName(c.name), c.day) << c.name;
  }
}

TEST(LogFileName, OnlyItsOwnFormNamesADay) {
  const char* const others[] = {
      "2026-12-21.TXT", "2026-12-21.txt.bak", "2026-1-21.txt", "2026_12_21.txt", "x2026-12-21.txt",
      "2026-12-2a.txt", "2023-02-29.txt",     "2026-13-01.txt", "2026-00-10.txt", "2026-12-32.txt",
      "notes.txt",      "",                   "2026-12-21.tx",
  };
  for (const char* name : others) EXPECT_FALSE(DayOfLogFileName(name).has_value()) << name;
}

// Kept: today and the 180 days before it; deleted: every day before those.
TEST(ExpiredLogFiles, ChoosesOnlyDatedFilesOlderThanTheKeptDays) {
  const CivilDate today{2026, 12, 21};  // 180 days before: 2026-06-24
  const std::vector<std::string> names = {
      "2026-12-21.txt", "2026-06-24.txt", "2026-06-23.txt", "2025-12-31.txt", "2027-01-01.txt",
      "readme.txt",     "2020-01-01.TXT", "2020-01-01.txt.old", "2020-01-01.txt",
  };
  EXPECT_EQ(ExpiredLogFiles(names, today),
            (std::vector<std::string>{"2026-06-23.txt", "2025-12-31.txt", "2020-01-01.txt"}));
  EXPECT_EQ(ExpiredLogFiles(names, {2021, 1, 1}, 0), (std::vector<std::string>{"2020-01-01.txt"}));
  EXPECT_TRUE(ExpiredLogFiles({}, today).empty());
}

// Start-up's deletion through the file system: only the log folder's own
// dated files past keeping go; a file that will not go leaves the rest to go.
TEST(RemoveExpiredLogFiles, DeletesOnlyTheFolderOwnFilesPastKeeping) {
  const std::string folder = "C:\\qom\\QOMdata\\log";
  fakes::CallJournal journal;
  fakes::MemoryFileSystem files(journal);
  const std::vector<std::string> kept = {
      folder + "\\2026-12-21.txt",        folder + "\\2026-06-24.txt",  folder + "\\notes.txt",
      folder + "\\2020-01-01.txt.bak",    folder + "\\2020-01-02.TXT",  folder + "\\old\\2020-01-01.txt",
      "C:\\qom\\QOMdata\\2020-01-01.txt", folder + "\\2019-05-05.txt",  // read-only: cannot go
  };
  const std::vector<std::string> gone = {folder + "\\2026-06-23.txt", folder + "\\2020-01-01.txt"};
  for (const std::string& path : kept) files.files[path] = "x";
  for (const std::string& path : gone) files.files[path] = "x";
  files.readOnly.insert(folder + "\\2019-05-05.txt");

  RemoveExpiredLogFiles(files, folder, {2026, 12, 21});
  for (const std::string& path : kept) EXPECT_EQ(files.files.count(path), 1u) << path;
  for (const std::string& path : gone) EXPECT_EQ(files.files.count(path), 0u) << path;
  std::vector<std::string> removals = journal.Entries();
  std::sort(removals.begin(), removals.end());
  EXPECT_EQ(removals, (std::vector<std::string>{fakes::Call("RemoveFile", folder + "\\2019-05-05.txt"),
                                                fakes::Call("RemoveFile", folder + "\\2020-01-01.txt"),
                                                fakes::Call("RemoveFile", folder + "\\2026-06-23.txt")}));

  // A missing folder: nothing to list, nothing removed.
  journal.Clear();
  RemoveExpiredLogFiles(files, "C:\\elsewhere\\log", {2026, 12, 21});
  EXPECT_TRUE(journal.Entries().empty());
}

class LogFileRecorderTest : public ::testing::Test {
 protected:
  fakes::MemoryFileSystem files{"C:\\qom\\QOMdata\\log"};  // made at start-up
  fakes::FakeClock clock{At(2026, 12, 21, 23, 59, 58)};
  LogFileRecorder recorder{files, clock, "C:\\qom\\QOMdata\\log"};
};

// Each text goes whole to the file of the day the clock reads when it is
// written, after what that file held.
TEST_F(LogFileRecorderTest, AppendsEachTextToTheFileOfItsDay) {
  files.files["C:\\qom\\QOMdata\\log\\2026-12-21.txt"] = "earlier\r\n";
  EXPECT_EQ(recorder.Record("20261221 235958    a\r\n"), "");
  clock.SetNow(At(2026, 12, 22, 0, 0, 1));
  EXPECT_EQ(recorder.Record("20261222 000001    b\r\n"), "");
  EXPECT_EQ(recorder.Record("c\r\n"), "");
  EXPECT_EQ(files.files["C:\\qom\\QOMdata\\log\\2026-12-21.txt"], "earlier\r\n20261221 235958    a\r\n");
  EXPECT_EQ(files.files["C:\\qom\\QOMdata\\log\\2026-12-22.txt"], "20261222 000001    b\r\nc\r\n");
  EXPECT_EQ(files.appends, 3);
}

// The first failure gives one line naming the file; every later line is
// still tried (the folder may come back) but says nothing more.
TEST_F(LogFileRecorderTest, TellsTheFirstFailureOnceAndKeepsTrying) {
  files.failAppend = true;
  EXPECT_EQ(recorder.Record("a\r\n"), "20261221 235958    日志文件写入失败：C:\\qom\\QOMdata\\log\\2026-12-21.txt\r\n");
  EXPECT_EQ(recorder.Record("b\r\n"), "");
  files.failAppend = false;
  EXPECT_EQ(recorder.Record("c\r\n"), "");
  files.failAppend = true;
  EXPECT_EQ(recorder.Record("d\r\n"), "");
  EXPECT_EQ(files.appends, 4);
  EXPECT_EQ(files.files["C:\\qom\\QOMdata\\log\\2026-12-21.txt"], "c\r\n");
}

// The box shows every line and, once, the failure; the file holds exactly
// the lines the box shows up to the failure.
TEST_F(LogFileRecorderTest, TheActivityLogQueuesTheFailureLineForTheBoxOnly) {
  ActivityLog log([] {});
  log.AppendLog("before\r\n");
  log.RecordInFiles(&recorder);
  log.AppendLog("one\r\n");
  files.failAppend = true;
  log.AppendLog("two\r\n");
  log.AppendLog("three\r\n");
  EXPECT_EQ(log.TakePending(),
            "before\r\none\r\ntwo\r\n20261221 235958    日志文件写入失败：C:\\qom\\QOMdata\\log\\2026-12-21.txt\r\n"
            "three\r\n");
  EXPECT_EQ(files.files["C:\\qom\\QOMdata\\log\\2026-12-21.txt"], "one\r\n");
}

// Lines from several threads reach the file in the order the box gets them.
TEST_F(LogFileRecorderTest, TheFileFollowsTheBoxsOrderAcrossThreads) {
  ActivityLog log([] {});
  log.RecordInFiles(&recorder);
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) log.AppendLog(std::to_string(t) + ":" + std::to_string(i) + "\r\n");
    });
  }
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(files.files["C:\\qom\\QOMdata\\log\\2026-12-21.txt"], log.TakePending());
}

}  // namespace
}  // namespace qom
