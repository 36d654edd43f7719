// A program folder copied under another name, in the real window: the
// copied table names the first folder's sound library. With that folder
// gone (moved), every use finds the file of the same name in the copy's own
// library and the next save writes its path; with the first folder still
// there (copied), the copy's clean-up and delete leave the files alone.
#include <gtest/gtest.h>


#include "common/gbk_literals.h"
#include "support/app_window_fixture.h"

namespace qom {
namespace {

using test::Describe;
using test::LogWithoutTimes;
using test::ReadFileBytes;
using test::Task;

const char kMenu[] = "menu: 编辑任务||测试音乐||删除任务";
const char kDeleteQuestion[] = "box: 注意： / 是否删除音乐文件？ / Yes No Cancel / question";

// Files and folders below from, copied below to, as the Explorer copies them.
void CopyTree(const std::wstring& from, const std::wstring& to) {
  CreateDirectoryW(to.c_str(), nullptr);
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &entry);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  do {
    const std::wstring name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      CopyTree(from + L"\\" + name, to + L"\\" + name);
    } else {
      ASSERT_TRUE(CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), TRUE));
    }
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}

class MovedFolderTest : public test::AppWindowTest {
 protected:
  // The first folder "广播" with its table; this test's run directory
  // becomes its copy.
  void SetUp() override {
    AppWindowTest::SetUp();
    first = NarrowToGbk(firstParent.Path()) + "\\广播";
    const DataPaths firstPaths = DataPaths::For(first);
    ASSERT_TRUE(EnsureDirectory(firstPaths.soundLibrary));
    firstBell = firstPaths.soundLibrary + "\\20180509095000上课铃.mp3";
    ASSERT_TRUE(test::WriteFileBytes(firstBell, "ID3 bell"));
    ASSERT_TRUE(test::WriteFileBytes(firstPaths.soundLibrary + "\\20180509095100下课铃.mp3", "ID3 other"));
    seeded = {Task("1", "10:0", "10:30", "0", firstBell, "40", 1),
              Task("2", "11:0", "11:30", "0", firstPaths.soundLibrary + "\\gone.mp3", "50", 0)};
    ASSERT_TRUE(test::WriteFileBytes(firstPaths.taskFile, EncodeTaskFile(seeded)));
    ASSERT_TRUE(test::WriteFileBytes(firstPaths.flagFile, test::FlagFileText({1, 0})));
    ASSERT_TRUE(test::WriteFileBytes(firstPaths.taskDaysFile, ""));
    CopyTree(WidenGbk(firstPaths.dataFolder), WidenGbk(paths.dataFolder));
    ownBell = paths.soundLibrary + "\\20180509095000上课铃.mp3";
  }
  void Move() { test::RemoveTree(WidenGbk(first)); }
  // The enabled task starts in the minute the program started in; then the
  // player is left as a playback that ended, so that the menu's test item
  // does not depend on when that happened.
  void WaitForTheStartOf(const std::string& music) {
    EXPECT_TRUE(test::PumpUntil([&] { return services.calls.IndexOf(fakes::PlayCall(-1, music)) != -1; }));
    services.player.SetState(0);
  }

  test::TempFolder firstParent;
  std::string first, firstBell, ownBell;
  TaskRows seeded;
};

TEST_F(MovedFolderTest, AMovedFolderUsesItsOwnLibraryAndTheNextSaveWritesItsPath) {
  Move();
  Open();
  // The start-up report comes first; the task's start may follow at once,
  // as it starts in this minute.
  const std::string startupReport =
      "T    启动成功，等待初始化。。\r\n"
      "T    总任务数：2 启用任务数：1\r\n"
      "------任务ID：2  的音乐文件不存在\r\n"
      "T    初始化通过，运行中。。。\r\n";
  const std::string log = LogWithoutTimes(Log());
  EXPECT_EQ(log.substr(0, startupReport.size()), startupReport) << "only the file that is nowhere is missing";
  EXPECT_EQ(app->Table().CellText(0, Column::MusicPath), ownBell);
  EXPECT_EQ(app->Table().CellText(1, Column::MusicPath), seeded[1].Cell(Column::MusicPath));
  wchar_t shown[MAX_PATH] = {};
  ListView_GetItemText(Control(ControlId::TaskList), 0, ColumnIndex(Column::MusicPath), shown, MAX_PATH);
  EXPECT_EQ(NarrowToGbk(shown), ownBell);

  WaitForTheStartOf(ownBell);
  ClickRow(0);
  EXPECT_EQ(Describe(ChooseFromTaskMenu(kMenuTestMusic)), (std::vector<std::string>{kMenu}));
  ASSERT_GT(services.calls.Size(), 0u);
  EXPECT_EQ(services.calls.Entries().back(), fakes::PlayCall(1, ownBell));

  // The clean-up keeps the task's file and removes the unused one.
  ClickTab(kSettingsPage);
  EXPECT_EQ(Describe(WithModals({test::PressButton(IDOK)}, [&] { Click(ControlId::CleanUpButton); })),
            (std::vector<std::string>{"box: 清理： / 现共有：2个文件\r\n清理掉：1个。 / OK"}));
  EXPECT_TRUE(PathExists(ownBell));

  Close();
  TaskRows saved = seeded;
  saved[0].Cell(Column::MusicPath) = ownBell;
  EXPECT_EQ(ReadFileBytes(paths.taskFile), EncodeTaskFile(saved));
}

TEST_F(MovedFolderTest, DeletingATaskOfAMovedFolderAsksAndYesDeletesItsOwnLibraryFile) {
  Move();
  Open();
  WaitForTheStartOf(ownBell);
  ClickRow(0);
  EXPECT_EQ(Describe(ChooseFromTaskMenu(kMenuDeleteTask, {test::PressButton(IDYES)})),
            (std::vector<std::string>{kMenu, kDeleteQuestion}));
  EXPECT_FALSE(PathExists(ownBell));
  EXPECT_EQ(app->Table().RowCount(), 1);
}

// The first folder is still there, so the tasks play its files; this copy's
// library files of the same names are theirs all the same.
TEST_F(MovedFolderTest, ACopyKeepsTheLibraryFilesItsTasksNameInTheFirstFolder) {
  Open();
  EXPECT_EQ(app->Table().CellText(0, Column::MusicPath), firstBell) << "the stored file exists";
  WaitForTheStartOf(firstBell);
  ClickTab(kSettingsPage);
  EXPECT_EQ(Describe(WithModals({test::PressButton(IDOK)}, [&] { Click(ControlId::CleanUpButton); })),
            (std::vector<std::string>{"box: 清理： / 现共有：2个文件\r\n清理掉：1个。 / OK"}));
  EXPECT_TRUE(PathExists(ownBell));

  // Its file lies outside this copy's library: asked, Yes keeps it and says so.
  ClickTab(kHomePage);
  ClickRow(0);
  EXPECT_EQ(Describe(ChooseFromTaskMenu(kMenuDeleteTask, {test::PressButton(IDYES)})),
            (std::vector<std::string>{kMenu, kDeleteQuestion}));
  EXPECT_EQ(ReadFileBytes(firstBell), "ID3 bell");
  EXPECT_TRUE(PathExists(ownBell));
  EXPECT_NE(LogWithoutTimes(Log()).find("T    音乐文件仍被使用或不在音乐库中，未删除：" + firstBell + "\r\n"
                                        "T    任务删除,任务编号：1\r\n"),
            std::string::npos)
      << Log();
}

// The tests above run twice: under a Chinese locale and, as
// win_moved_folder_test_en_us, under en-US (QOM_WINE_LOCALE), where the
// system's code page is not GBK. This one makes sure each run is what it says.
TEST(MovedFolderLocaleTest, RunsUnderTheCodePageOfItsLocale) {
  wchar_t locale[64] = {};
  if (GetEnvironmentVariableW(L"QOM_WINE_LOCALE", locale, 64) == 0) GTEST_SKIP() << "not under Wine";
  const bool chinese = std::wstring(locale).rfind(L"zh_CN", 0) == 0;
  EXPECT_EQ(GetACP() == 936, chinese) << "code page " << GetACP();
}

}  // namespace
}  // namespace qom
