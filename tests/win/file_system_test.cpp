// Files and folders on Windows: the existence test, folder creation, the
// atomic replacement, the append, with GBK names; and the rules of names
// the in-memory file system of the native tests keeps to.
#include "common/file_system_win.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "support/file_system_rules.h"
#include "support/window_test_support.h"

namespace qom {
namespace {

class FileSystemTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) { return root + "\\" + name; }
  test::TempFolder folder;
  std::string root = NarrowToGbk(folder.Path());
  FileSystemWin files;
};

TEST_F(FileSystemTest, ExistenceFollowsWhatASearchFinds) {
  ASSERT_TRUE(files.ReplaceFileAtomically(Path("铃声 1.mp3"), "x"));
  ASSERT_TRUE(EnsureDirectory(Path("声音")));
  struct Case {
    std::string path;
    bool exists;
  };
  const Case cases[] = {
      {Path("铃声 1.mp3"), true},
      {Path("铃声 1.MP3"), true},  // Windows ignores the letter case
      {Path("声音"), true},        // a folder counts
      {Path("*.mp3"), true},       // a pattern counts when anything matches
      {Path("铃声 ?.mp3"), true},
      {Path("*.wav"), false},
      {Path("gone.mp3"), false},
      {Path("gone\\x.mp3"), false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PathExists(c.path), c.exists) << c.path;
}

TEST_F(FileSystemTest, EnsureDirectoryMakesEveryFolderDownThePath) {
  const std::string deep = Path("QOMdata\\sound\\子目录");
  EXPECT_TRUE(EnsureDirectory(deep));
  EXPECT_TRUE(PathExists(deep));
  EXPECT_TRUE(EnsureDirectory(deep + "\\"));  // already there
  ASSERT_TRUE(files.ReplaceFileAtomically(Path("plain"), "x"));
  EXPECT_FALSE(EnsureDirectory(Path("plain")));  // a file is in the way
}

TEST_F(FileSystemTest, ReplacementIsWholeAndAFailureKeepsTheOldFile) {
  const std::string path = Path("qomin2.ebb");
  std::string bytes;
  EXPECT_FALSE(files.ReadWholeFile(path, bytes));
  ASSERT_TRUE(files.ReplaceFileAtomically(path, std::string("old\0data", 8)));
  ASSERT_TRUE(files.ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, std::string("old\0data", 8));
  ASSERT_TRUE(files.ReplaceFileAtomically(path, ""));
  ASSERT_TRUE(files.ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "");

  ASSERT_TRUE(files.ReplaceFileAtomically(path, "keep"));
  SetFileAttributesW(WidenGbk(path).c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(files.ReplaceFileAtomically(path, "new"));
  ASSERT_TRUE(files.ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "keep");
  SetFileAttributesW(WidenGbk(path).c_str(), FILE_ATTRIBUTE_NORMAL);
  // Nothing is left behind by the failed attempt.
  EXPECT_FALSE(PathExists(path + ".saving"));

  EXPECT_FALSE(files.ReplaceFileAtomically(Path("no folder\\x"), "x"));
  EXPECT_FALSE(files.ReadWholeFile(root, bytes));  // a folder is no file
}

// A file held open without sharing (a backup program, a virus scan) is
// there, only unreadable: the settings code keeps such a file and writes a
// missing one afresh.
TEST_F(FileSystemTest, AFileThatCannotBeReadIsNotAMissingOne) {
  const std::string path = Path("qomin3.ini");
  ASSERT_TRUE(files.ReplaceFileAtomically(path, "[列表框单选]\r\n0=1\r\n"));
  std::string bytes;
  {
    HANDLE held = CreateFileW(WidenGbk(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(files.ReadFileBytes(path, bytes), FileRead::Unreadable);
    EXPECT_EQ(bytes, "");
    CloseHandle(held);
  }
  EXPECT_EQ(files.ReadFileBytes(path, bytes), FileRead::Read);
  EXPECT_EQ(bytes, "[列表框单选]\r\n0=1\r\n");
  EXPECT_EQ(files.ReadFileBytes(Path("gone.ini"), bytes), FileRead::Missing);
  EXPECT_EQ(files.ReadFileBytes(Path("no folder\\qomin3.ini"), bytes), FileRead::Missing);
  EXPECT_EQ(files.ReadFileBytes("", bytes), FileRead::Missing);
  EXPECT_EQ(files.ReadFileBytes(root, bytes), FileRead::Unreadable);  // a folder is there, but no file
}

TEST_F(FileSystemTest, ListingGivesFilesNotFolders) {
  ASSERT_TRUE(files.ReplaceFileAtomically(Path("a.mp3"), "x"));
  ASSERT_TRUE(files.ReplaceFileAtomically(Path("乙.mp3"), "x"));
  ASSERT_TRUE(EnsureDirectory(Path("sub")));
  auto list = [](const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    ListFileNames(folder, pattern, [&](const std::string& name) {
      names.push_back(name);
      return true;
    });
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(list(root, "*.*"), (std::vector<std::string>{"a.mp3", "乙.mp3"}));
  EXPECT_EQ(list(root, "乙*"), (std::vector<std::string>{"乙.mp3"}));
  EXPECT_TRUE(list(Path("missing"), "*.*").empty());
}

// Each append lands after the bytes before it, also while another reader
// holds the file open; a missing folder or a folder in the file's place fails.
TEST_F(FileSystemTest, AppendAddsToTheEndAndMakesAMissingFile) {
  const std::string path = Path("日志.txt");
  ASSERT_TRUE(files.AppendToFile(path, "一\r\n"));
  {
    HANDLE reader = CreateFileW(WidenGbk(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(files.AppendToFile(path, std::string("二\0\r\n", 5)));
    CloseHandle(reader);
  }
  std::string bytes;
  ASSERT_TRUE(files.ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "一\r\n" + std::string("二\0\r\n", 5));

  EXPECT_FALSE(files.AppendToFile(Path("gone\\x.txt"), "x"));
  ASSERT_TRUE(EnsureDirectory(Path("folder")));
  EXPECT_FALSE(files.AppendToFile(Path("folder"), "x"));
  EXPECT_FALSE(files.AppendToFile("", "x"));
}

// The steps of replacing several files together: a new file written and
// flushed, moved over its file in one step, removed; a read-only file is
// refused as the atomic replacement refuses it.
TEST_F(FileSystemTest, TheStepsOfAReplacementOfSeveralFiles) {
  const std::string target = Path("qomin3.ini");
  const std::string fresh = target + ".new";
  ASSERT_TRUE(files.ReplaceFileAtomically(target, "old"));
  ASSERT_TRUE(files.WriteNewFile(fresh, "longer new bytes"));
  ASSERT_TRUE(files.WriteNewFile(fresh, "new"));  // written afresh, not over the old bytes
  std::string bytes;
  ASSERT_TRUE(files.ReadWholeFile(fresh, bytes));
  EXPECT_EQ(bytes, "new");
  EXPECT_FALSE(files.WriteNewFile(Path("no folder\\x.new"), "x"));

  EXPECT_TRUE(files.MayReplace(target));
  EXPECT_TRUE(files.MayReplace(Path("gone.ini")));
  EXPECT_FALSE(files.MayReplace(root));  // a folder
  SetFileAttributesW(WidenGbk(target).c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(files.MayReplace(target));
  EXPECT_FALSE(files.MoveReplacing(fresh, target));
  ASSERT_TRUE(files.ReadWholeFile(target, bytes));
  EXPECT_EQ(bytes, "old");
  SetFileAttributesW(WidenGbk(target).c_str(), FILE_ATTRIBUTE_NORMAL);

  ASSERT_TRUE(files.MoveReplacing(fresh, target));
  ASSERT_TRUE(files.ReadWholeFile(target, bytes));
  EXPECT_EQ(bytes, "new");
  EXPECT_FALSE(PathExists(fresh));
  EXPECT_FALSE(files.MoveReplacing(fresh, target)) << "nothing left to move";

  ASSERT_TRUE(EnsureDirectory(Path("子目录")));
  ASSERT_TRUE(files.ReplaceFileAtomically(Path("乙.saving"), "x"));
  std::vector<std::string> names = files.FileNamesIn(root);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"qomin3.ini", "乙.saving"}));
  EXPECT_TRUE(files.FileNamesIn(Path("missing")).empty());

  EXPECT_TRUE(files.RemoveFile(Path("乙.saving")));
  EXPECT_FALSE(PathExists(Path("乙.saving")));
  EXPECT_TRUE(files.RemoveFile(Path("乙.saving"))) << "a missing file is gone";
  {
    HANDLE held = CreateFileW(WidenGbk(target).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(files.RemoveFile(target)) << "held open without sharing";
    CloseHandle(held);
  }
  EXPECT_TRUE(PathExists(target));
}

// The table the in-memory file system is held to, each case in a folder of its own.
TEST(FileSystemRules, FileSystemWinNamesFilesAsTheFakeDoes) {
  for (const fakes::FileSystemRule& rule : fakes::FileSystemRules()) {
    SCOPED_TRACE(rule.what);
    test::TempFolder folder;
    FileSystemWin files;
    rule.check(files, NarrowToGbk(folder.Path()));
  }
}

}  // namespace
}  // namespace qom
