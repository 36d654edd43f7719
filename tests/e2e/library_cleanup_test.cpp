// The clean-up button of the Settings tab: it deletes every file of the
// sound library that no task names and says how many there were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "support/editor_steps.h"
#include "support/host.h"
#include "support/qom_user.h"

namespace qom::e2e {
namespace {

TEST(LibraryCleanup, DeletesTheFilesNoTaskNamesAndReportsTheCounts) {
  test::InstalledCopy folder;
  ASSERT_TRUE(folder.Copied());
  QomUser user(folder);
  ASSERT_TRUE(user.Start());

  SYSTEMTIME now{};
  GetLocalTime(&now);
  const int hour = (now.wHour + 6) % 24;
  std::string kept, dropped;
  ASSERT_TRUE(AddTask(user, {hour, 0, hour, 30, Music("上课铃.mp3")}, &kept));
  // Music imported for a task that was never saved.
  ASSERT_TRUE(FillEditor(user, {hour, 0, hour, 30, Music("下课铃.mp3")}, &dropped));
  user.ClickTab(kHomeTab);
  // And a file the user put there by hand.
  const std::string stray = user.Folder() + "\\QOMdata\\sound\\旧的铃声.mp3";
  ASSERT_TRUE(CopyFileW(WidenGbk(Music("下课铃.mp3")).c_str(), WidenGbk(stray).c_str(), TRUE));
  ASSERT_EQ(user.LibraryFiles().size(), 3u);

  user.ClickTab(kSettingsTab);
  user.Click(ControlId::CleanUpButton);
  const DialogWindow box = user.WaitForDialog("清理：");
  ASSERT_TRUE(box) << "no message after the clean-up";
  EXPECT_EQ(box.text, "现共有：3个文件\r\n清理掉：2个。");
  EXPECT_FALSE(box.hasIcon);
  user.ClickDialogButton(box, IDOK);
  ASSERT_TRUE(user.WaitForDialogToClose(box.window));

  EXPECT_TRUE(FileExists(kept));
  EXPECT_FALSE(FileExists(dropped));
  EXPECT_FALSE(FileExists(stray));
  EXPECT_EQ(user.LibraryFiles().size(), 1u);
  EXPECT_EQ(user.Rows().size(), 1u);

  // A second clean-up finds only the task's file.
  user.Click(ControlId::CleanUpButton);
  const DialogWindow again = user.WaitForDialog("清理：");
  ASSERT_TRUE(again);
  EXPECT_EQ(again.text, "现共有：1个文件\r\n清理掉：0个。");
  user.ClickDialogButton(again, IDOK);
  ASSERT_TRUE(user.WaitForDialogToClose(again.window));

  EXPECT_TRUE(user.CloseWithEsc());
}

}  // namespace
}  // namespace qom::e2e
