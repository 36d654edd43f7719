#include "audio/audible_broadcast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "support/call_journal.h"
#include "support/fake_endpoint_volume.h"
#include "support/fake_player.h"

namespace qom {
namespace {

using fakes::SetLevelCall;
using fakes::SetMutedCall;
using Strings = std::vector<std::string>;

const char kUnmuted[] = "    系统音量已静音，已为广播取消静音";
const char kRaised[] = "    系统音量过低，已调至20%";

class AudibleBroadcastTest : public ::testing::Test {
 protected:
  Strings Changes() { return calls.Entries(); }

  fakes::CallJournal calls;
  fakes::FakeEndpointVolume endpoint{calls};
  AudibleBroadcast broadcast{&endpoint};
};

// What a task's start changes, what it logs, and what its end puts back.
TEST_F(AudibleBroadcastTest, RaisesWhatIsOffOrLowAndPutsItBack) {
  const struct {
    EndpointLevel users;
    Strings messages;
    Strings raise;
    Strings back;
  } cases[] = {
      {{false, 0.5f}, {}, {}, {}},
      {{false, 0.2f}, {}, {}, {}},  // 20 % is loud enough
      {{true, 0.5f}, {kUnmuted}, {SetMutedCall(false)}, {SetMutedCall(true)}},
      {{false, 0.19f}, {kRaised}, {SetLevelCall(0.2f)}, {SetLevelCall(0.19f)}},
      {{false, 0.0f}, {kRaised}, {SetLevelCall(0.2f)}, {SetLevelCall(0.0f)}},
      {{true, 0.05f},
       {kUnmuted, kRaised},
       {SetMutedCall(false), SetLevelCall(0.2f)},
       {SetMutedCall(true), SetLevelCall(0.05f)}},  // muted again before the level drops
  };
  for (const auto& c : cases) {
    calls.Clear();
    endpoint.now = c.users;
    EXPECT_EQ(broadcast.BeforeTaskStarts(), c.messages) << c.users.level;
    EXPECT_EQ(Changes(), c.raise) << c.users.level;
    EXPECT_EQ(broadcast.Raised(), !c.raise.empty());
    broadcast.AfterPlaybackEnds();
    EXPECT_EQ(calls.EntriesFrom(c.raise.size()), c.back) << c.users.level;
    EXPECT_EQ(endpoint.now, c.users);
    EXPECT_FALSE(broadcast.Raised());
  }
}

// A second task while the first one's raise stands does not take the
// raised level for the user's.
TEST_F(AudibleBroadcastTest, ASecondTaskKeepsTheUsersSettingToGoBackTo) {
  endpoint.now = {true, 0.1f};
  broadcast.BeforeTaskStarts();
  EXPECT_TRUE(broadcast.BeforeTaskStarts().empty());
  broadcast.AfterPlaybackEnds();
  EXPECT_EQ(endpoint.now, (EndpointLevel{true, 0.1f}));

  // Muted again by someone during the first task: unmuted again, and the
  // way back still leads to the first state.
  endpoint.now = {false, 0.1f};
  broadcast.BeforeTaskStarts();
  endpoint.now.muted = true;
  EXPECT_EQ(broadcast.BeforeTaskStarts(), Strings{kUnmuted});
  broadcast.AfterPlaybackEnds();
  EXPECT_EQ(endpoint.now, (EndpointLevel{true, 0.1f}));
}

TEST_F(AudibleBroadcastTest, AnEndWithoutARaiseChangesNothing) {
  endpoint.now = {true, 0.1f};
  broadcast.AfterPlaybackEnds();
  broadcast.BeforeTaskStarts();
  broadcast.AfterPlaybackEnds();
  calls.Clear();
  broadcast.AfterPlaybackEnds();
  EXPECT_TRUE(Changes().empty());
}

// No device, a device that cannot be read or refuses a change, the box
// clear: nothing is logged that did not happen, nothing is put back that
// was not changed.
TEST_F(AudibleBroadcastTest, FailuresAndTheClearBoxLeaveTheDeviceAlone) {
  const struct {
    const char* name;
    bool missing, failRead, failSetMuted, failSetLevel, enabled;
    Strings messages;
    Strings back;
  } cases[] = {
      {"missing", true, false, false, false, true, {}, {}},
      {"unreadable", false, true, false, false, true, {}, {}},
      {"mute refused", false, false, true, false, true, {kRaised}, {SetLevelCall(0.1f)}},
      {"level refused", false, false, false, true, true, {kUnmuted}, {SetMutedCall(true)}},
      {"box clear", false, false, false, false, false, {}, {}},
  };
  for (const auto& c : cases) {
    fakes::CallJournal journal;
    fakes::FakeEndpointVolume device{journal};
    AudibleBroadcast audible(&device);
    device.now = {true, 0.1f};
    device.missing = c.missing;
    device.failRead = c.failRead;
    device.failSetMuted = c.failSetMuted;
    device.failSetLevel = c.failSetLevel;
    audible.SetEnabled(c.enabled);
    EXPECT_EQ(audible.BeforeTaskStarts(), c.messages) << c.name;
    const size_t raised = journal.Entries().size();
    audible.AfterPlaybackEnds();
    EXPECT_EQ(journal.EntriesFrom(raised), c.back) << c.name;
  }
  AudibleBroadcast none(nullptr);
  EXPECT_TRUE(none.BeforeTaskStarts().empty());
  none.AfterPlaybackEnds();
}

class PlaybackEndWatchTest : public AudibleBroadcastTest {
 protected:
  void StartTask(const std::string& path) {
    broadcast.BeforeTaskStarts();
    watch.PlayMusic(1, path);
  }
  fakes::CallJournal playerCalls;
  fakes::FakePlayer player{playerCalls};
  PlaybackEndWatch watch{player, broadcast};
};

TEST_F(PlaybackEndWatchTest, APauseEndsTheRaiseAtOnce) {
  endpoint.now = {true, 0.5f};
  StartTask("a.mp3");
  watch.Poll();
  EXPECT_TRUE(broadcast.Raised());
  watch.EndMusic();
  EXPECT_FALSE(broadcast.Raised());
  EXPECT_TRUE(endpoint.now.muted);
  EXPECT_EQ(playerCalls.Entries(), (Strings{fakes::PlayCall(1, "a.mp3"), fakes::EndMusicCall()}));
}

TEST_F(PlaybackEndWatchTest, MusicThatEndsByItselfIsFoundByThePoll) {
  endpoint.now = {true, 0.5f};
  StartTask("a.mp3");
  player.SetState(fakes::FakePlayer::kStopped);
  EXPECT_TRUE(broadcast.Raised());
  watch.Poll();
  EXPECT_FALSE(broadcast.Raised());
  EXPECT_TRUE(endpoint.now.muted);
}

// Music that could not start ends the raise when its start returns; a poll
// between the raise and the start does not take the silence before it for
// the task's end.
TEST_F(PlaybackEndWatchTest, ThePollWaitsForTheStartAndAFailedStartEndsTheRaise) {
  endpoint.now = {true, 0.5f};
  broadcast.BeforeTaskStarts();
  watch.Poll();
  EXPECT_TRUE(broadcast.Raised());
  watch.PlayMusic(1, "");  // nothing plays
  watch.Poll();
  EXPECT_FALSE(broadcast.Raised());
  EXPECT_TRUE(endpoint.now.muted);
}

TEST_F(PlaybackEndWatchTest, AnotherStartKeepsTheRaiseAndPassesTheStateOn) {
  endpoint.now = {true, 0.5f};
  StartTask("a.mp3");
  watch.PlayMusic(1, "b.mp3");  // a test playback over the task's music
  watch.Poll();
  EXPECT_TRUE(broadcast.Raised());
  EXPECT_EQ(watch.GetPlayState(), fakes::FakePlayer::kPlaying);
  player.SetState(fakes::FakePlayer::kStopped);
  watch.Poll();
  EXPECT_FALSE(broadcast.Raised());
}

// The scheduler arms and asks through the watch: what it forwards reaches
// the player, or a start would never be armed, its lead never set the
// volume, and an end would not know whose music plays.
TEST_F(PlaybackEndWatchTest, TheArmAndThePlayersAnswersReachThePlayer) {
  bool leadRan = false;
  watch.ArmMusic(2, "a.mp3", 4000, [&] { leadRan = true; });
  player.RunArmLead();
  EXPECT_TRUE(leadRan);
  watch.DropArmedMusic();
  EXPECT_EQ(playerCalls.Entries(), (Strings{fakes::ArmCall(2, "a.mp3"), fakes::DropArmCall()}));
  EXPECT_EQ(player.LastArmStartsInMs(), 4000);
  player.SetNoDevice(true);
  const PlayResult first = watch.PlayMusic(1, "a.mp3");
  EXPECT_EQ(first.outcome, PlayOutcome::kNoDevice);
  EXPECT_EQ(watch.CurrentStart(), first.start);
  player.SetNoDevice(false);
  const PlayResult second = watch.PlayMusic(1, "a.mp3");
  EXPECT_EQ(second.outcome, PlayOutcome::kPlaying);
  EXPECT_NE(second.start, first.start);
  EXPECT_EQ(watch.CurrentStart(), second.start);
}

}  // namespace
}  // namespace qom
