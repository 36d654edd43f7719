// A second start of the program from the same folder while it runs: the
// running window comes to the front, and the second copy ends at once
// without a window of its own and without touching the data.
#include <gtest/gtest.h>

#include <string>

#include "common/gbk_literals.h"
#include "support/data_files.h"
#include "support/qom_user.h"

namespace qom::e2e {
namespace {

struct WindowCount {
  int count = 0;
};

BOOL CALLBACK CountMainWindows(HWND window, LPARAM data) {
  if (IsWindowVisible(window) && test::ClassNameOf(window) == kMainWindowClass) {
    ++reinterpret_cast<WindowCount*>(data)->count;
  }
  return TRUE;
}

int MainWindowsOnTheDesktop() {
  WindowCount windows;
  EnumWindows(CountMainWindows, reinterpret_cast<LPARAM>(&windows));
  return windows.count;
}

TEST(SecondStart, BringsTheRunningWindowToTheFrontAndEndsWithoutTouchingTheData) {
  test::InstalledCopy folder;
  ASSERT_TRUE(folder.Copied());
  QomUser first(folder);
  ASSERT_TRUE(first.Start());
  const std::string log = first.Log();

  first.ClickMinimizeButton();
  ASSERT_TRUE(IsIconic(first.Window())) << "the minimise button did not minimise the window";

  test::Process second;
  ASSERT_TRUE(second.Start(folder.Exe()));
  DWORD exitCode = 1;
  ASSERT_TRUE(second.WaitForExit(15000, &exitCode)) << "the second copy keeps running";
  EXPECT_EQ(exitCode, 0u);

  EXPECT_FALSE(IsIconic(first.Window())) << "the running window was not restored";
  EXPECT_EQ(GetForegroundWindow(), first.Window()) << "the running window is not in front";
  EXPECT_EQ(MainWindowsOnTheDesktop(), 1);
  EXPECT_EQ(first.Log(), log) << "the running program noticed something";
  EXPECT_FALSE(FileExists(first.DataFile("qomin2.ebb"))) << "the second copy saved a task file";
  EXPECT_EQ(FileBytes(first.DataFile("qomin.ini")), BytesOf(test::kNoTimeSyncIni)) << "the second copy saved the boxes";

  EXPECT_TRUE(first.CloseWithEsc());
}

}  // namespace
}  // namespace qom::e2e
