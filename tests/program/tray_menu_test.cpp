// The notification-area icon's menu and what each item does.
#include "program/tray_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/command_world.h"
#include "program/ui_names.h"

namespace qom {
namespace {

using namespace fakes;

// Checks that a tray menu command becomes the right calls in the right order. This view writes to
// the same journal as the world's player and volume, so one comparison covers the window, the
// music and the sound level. A second test looks at the state the player is left in.
class FakeTrayView : public TrayView {
 public:
  explicit FakeTrayView(CallJournal& journal) : _journal(journal) {}
  void ShowMainWindow() override { _journal.Add(Call("ShowMainWindow")); }
  void RequestClose() override { _journal.Add(Call("RequestClose")); }

 private:
  CallJournal& _journal;
};

TEST(TrayMenu, EachItemDoesItsOwnThing) {
  const struct {
    int item;
    // The whole journal expected afterwards, in order; it stays empty for the separator's id 0 and
    // for an item of the task menu.
    std::vector<std::string> calls;
  } cases[] = {
      {kTrayMenuShowWindow, {Call("ShowMainWindow")}},
      // As the end of a task: the player pauses, the sound gets its level back.
      {kTrayMenuStopPlayback, {EndMusicCall(), VolumeCall(kOwnProcessId, 1.0f)}},
      {kTrayMenuExit, {Call("RequestClose")}},
      {0, {}},
      {kMenuDeleteTask, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    CommandWorld world;
    FakeTrayView view(world.journal);
    TrayMenu menu(view, world.player, world.volume, kOwnProcessId);
    world.player.PlayMusic(-1, "C:\\qom\\QOMdata\\sound\\bell.mp3");
    // Drops what starting the music recorded, so the comparison sees only the calls of
    // RunTrayCommand.
    world.journal.Clear();
    menu.RunTrayCommand(c.item);
    EXPECT_EQ(world.journal.Entries(), c.calls);
  }
}

TEST(TrayMenu, StopLeavesThePlayerPaused) {
  CommandWorld world;
  FakeTrayView view(world.journal);
  TrayMenu menu(view, world.player, world.volume, kOwnProcessId);
  world.player.PlayMusic(-1, "C:\\qom\\QOMdata\\sound\\bell.mp3");
  menu.RunTrayCommand(kTrayMenuStopPlayback);
  EXPECT_EQ(world.player.GetPlayState(), FakePlayer::kPaused);
}

}  // namespace
}  // namespace qom
