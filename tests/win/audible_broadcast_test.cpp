// A task on a muted PC, in the real window with the recording fakes: the
// start unmutes and raises the system volume and logs it, the music's end
// (by itself, or a pause from the task menu) puts the user's setting back,
// and the Settings box turns it off and is kept in qomin.ini.
#include <gtest/gtest.h>

#include <string>

#include "support/app_window_fixture.h"

namespace qom {
namespace {

using fakes::FakePlayer;

class AudibleBroadcastTest : public test::AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    // 10:00:58: the task of 10:01 starts when two seconds have passed.
    StartClockAt(10, 0, 58);
    SeedTasks({test::Task("1", "10:1", "10:30", "1", LibraryFile("bell.mp3"), "100", 1)});
    services.endpoint.now = {true, 0.1f};
  }
  bool Started() { return services.calls.IndexOf(fakes::PlayCall(1, paths.soundLibrary + "\\bell.mp3")) != -1; }
};

TEST_F(AudibleBroadcastTest, TheStartUnmutesAndTheMusicsEndPutsTheMuteBack) {
  Open();
  PassTo(10, 1, 0);
  ASSERT_TRUE(Started()) << "the task did not start";
  Pump();
  EXPECT_EQ(services.endpoint.now, (EndpointLevel{false, 0.2f}));
  const std::string log = test::LogWithoutTimes(Log());
  EXPECT_NE(log.find("T    任务开始播放，任务ID：1\r\nT    系统音量已静音，已为广播取消静音\r\nT    系统音量过低，已调至20%\r\n"),
            std::string::npos)
      << log;

  // The player reports the file's end; the window hears of it.
  services.player.SetState(FakePlayer::kStopped);
  EXPECT_TRUE(test::PumpUntil([&] { return services.endpoint.now == EndpointLevel{true, 0.1f}; }, 3000));
}

TEST_F(AudibleBroadcastTest, APauseFromTheTaskMenuPutsItBackAtOnce) {
  Open();
  PassTo(10, 1, 0);
  ASSERT_TRUE(Started()) << "the task did not start";
  ClickRow(0);
  ChooseFromTaskMenu(kMenuTestMusic);  // "停止播放" while the music plays
  EXPECT_EQ(services.calls.Count(fakes::EndMusicCall()), 1);
  EXPECT_EQ(services.endpoint.now, (EndpointLevel{true, 0.1f}));
}

TEST_F(AudibleBroadcastTest, AClearedBoxLeavesTheSystemVolumeAloneAndIsKept) {
  Open();
  ClickTab(kSettingsPage);
  Click(ControlId::UnmuteCheckBox);
  EXPECT_NE(test::ReadFileBytes(paths.checkBoxFile).find("选择框广播时取消静音=假\r\n"), std::string::npos);
  ASSERT_FALSE(Started()) << "the task started before the box was cleared";
  PassTo(10, 1, 0);
  ASSERT_TRUE(Started()) << "the task did not start";
  Pump();
  EXPECT_EQ(services.endpoint.now, (EndpointLevel{true, 0.1f}));
  EXPECT_EQ(Log().find("系统音量"), std::string::npos) << Log();

  Close();
  Open();
  EXPECT_EQ(SendMessageW(Control(ControlId::UnmuteCheckBox), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

}  // namespace
}  // namespace qom
