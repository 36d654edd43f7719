// A close that the user asks for, in the real window: the close button, Esc
// and the tray menu's exit ask while a task is enabled; the end of the
// Windows session never asks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "program/ui_names.h"
#include "support/app_window_fixture.h"

namespace qom {
namespace {

using test::Task;

const std::string kQuestion = "box: 注意： / 退出后将不再定时广播，确定退出吗？ / Yes No / exclamation";

class CloseQuestionTest : public test::AppWindowTest {
 protected:
  void OpenWithTaskFlag(int32_t flag) {
    SeedTasks({Task("1", "8:0", "8:5", "0", "", "100", flag)});
    Open();
  }
  HWND Main() { return app->Window().Handle(); }
  // The caption's close button, as Windows reports its click.
  void ClickCloseButton() { SendMessageW(Main(), WM_SYSCOMMAND, SC_CLOSE, 0); }
  void PressEsc() { PostMessageW(Control(ControlId::TaskList), WM_KEYDOWN, VK_ESCAPE, 1); }
  // Right button on the tray icon, as the shell reports it.
  void RightClickTrayIcon() {
    SendMessageW(Main(), kTrayIconMessage, MAKEWPARAM(300, 300), MAKELPARAM(WM_CONTEXTMENU, 1));
  }
};

TEST_F(CloseQuestionTest, WithoutAnEnabledTaskTheCloseButtonClosesAtOnce) {
  OpenWithTaskFlag(0);
  const auto seen = WithModals({}, [&] { ClickCloseButton(); });
  EXPECT_TRUE(test::Describe(seen).empty());
  EXPECT_FALSE(IsWindow(Main()));
  EXPECT_EQ(test::ReadFileBytes(paths.flagFile), test::FlagFileText({0}));
}

TEST_F(CloseQuestionTest, WithAnEnabledTaskTheCloseButtonAsksAndNoKeepsTheProgramRunning) {
  OpenWithTaskFlag(1);
  auto seen = WithModals({test::PressButton(IDNO)}, [&] { ClickCloseButton(); });
  EXPECT_EQ(test::Describe(seen), std::vector<std::string>{kQuestion});
  ASSERT_TRUE(IsWindow(Main()));
  EXPECT_FALSE(PathExists(paths.checkBoxFile)) << "the shutdown sequence ran";

  seen = WithModals({test::PressButton(IDYES)}, [&] { ClickCloseButton(); });
  EXPECT_EQ(test::Describe(seen), std::vector<std::string>{kQuestion});
  EXPECT_FALSE(IsWindow(Main()));
  EXPECT_EQ(test::ReadFileBytes(paths.flagFile), test::FlagFileText({1}));
  EXPECT_TRUE(PathExists(paths.checkBoxFile));
}

TEST_F(CloseQuestionTest, EscAndTheTrayMenusExitAskLikeTheCloseButton) {
  OpenWithTaskFlag(1);
  auto seen = WithModals({test::PressButton(IDNO)}, [&] { PressEsc(); });
  EXPECT_EQ(test::Describe(seen), std::vector<std::string>{kQuestion});
  ASSERT_TRUE(IsWindow(Main()));

  seen = WithModals({test::ChooseMenuItem(kTrayMenuExit), test::PressButton(IDNO)}, [&] { RightClickTrayIcon(); });
  EXPECT_EQ(test::Describe(seen), (std::vector<std::string>{"menu: 显示主窗口|停止当前播放||退出", kQuestion}));
  ASSERT_TRUE(IsWindow(Main()));

  seen = WithModals({test::ChooseMenuItem(kTrayMenuExit), test::PressButton(IDYES)}, [&] { RightClickTrayIcon(); });
  EXPECT_EQ(test::Describe(seen), (std::vector<std::string>{"menu: 显示主窗口|停止当前播放||退出", kQuestion}));
  EXPECT_FALSE(IsWindow(Main()));
}

// Esc and then a stray Enter must not end the bells: No is the default.
TEST_F(CloseQuestionTest, EnterOnTheQuestionAnswersNo) {
  OpenWithTaskFlag(1);
  const auto seen = WithModals({test::PressEnter()}, [&] { PressEsc(); });
  EXPECT_EQ(test::Describe(seen), std::vector<std::string>{kQuestion});
  ASSERT_TRUE(IsWindow(Main())) << "Enter closed the program";
  EXPECT_FALSE(PathExists(paths.checkBoxFile)) << "the shutdown sequence ran";
}

TEST_F(CloseQuestionTest, TheEndOfTheWindowsSessionAsksNothingAndSaves) {
  OpenWithTaskFlag(1);
  LRESULT mayEnd = FALSE;
  const auto seen = WithModals({}, [&] {
    mayEnd = SendMessageW(Main(), WM_QUERYENDSESSION, 0, 0);
    SendMessageW(Main(), WM_ENDSESSION, TRUE, 0);
  });
  EXPECT_TRUE(test::Describe(seen).empty());
  EXPECT_TRUE(mayEnd);
  EXPECT_TRUE(PathExists(paths.checkBoxFile)) << "the shutdown sequence did not run";
  EXPECT_EQ(test::ReadFileBytes(paths.flagFile), test::FlagFileText({1}));
}

}  // namespace
}  // namespace qom
