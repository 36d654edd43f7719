// The fake player that the command, scheduler and window tests use must
// answer as the real player does: the same calls, run against both, give
// the same play state and the same outcome after every call, and leave the
// start each PlayMusic numbered as the current one until the next.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/capture_output.h"
#include "audio/player_slot.h"
#include "support/call_journal.h"
#include "support/fake_player.h"

namespace qom {
namespace {

// Plays forever as far as a test can tell: the output holds its first write.
class HeldPlayer {
 public:
  HeldPlayer() { _recorder.HoldAfter(0); }
  MusicPlayer& Player() { return _slot; }

 private:
  class Decoder final : public PcmDecoder {
   public:
    PcmFormat Format() const override { return {44100, 2}; }
    bool Decode(PcmChunk& chunk) override {
      chunk = {{44100, 2}, std::vector<int16_t>(512, 1)};
      return true;
    }
  };

  CaptureRecorder _recorder;
  PlayerSlot _slot{[](const std::string&) { return std::make_unique<Decoder>(); }, _recorder.Factory()};
};

struct Step {
  bool play;  // PlayMusic(loopCount, path), else EndMusic()
  int32_t loopCount;
  const char* path;
  int32_t stateAfter;
};
constexpr Step Play(int32_t loopCount, const char* path, int32_t stateAfter) {
  return {true, loopCount, path, stateAfter};
}
constexpr Step Pause(int32_t stateAfter) { return {false, 0, "", stateAfter}; }

struct ContractCase {
  const char* name;
  std::vector<Step> steps;
};

const ContractCase kCases[] = {
    {"PlayOnce", {Play(1, "a.mp3", 1)}},
    {"PlayEndlessly", {Play(-1, "a.mp3", 1), Play(-7, "a.mp3", 1)}},
    {"ZeroLoopsPlaysNothing", {Play(0, "a.mp3", 0)}},
    {"EmptyPathPlaysNothing", {Play(1, "", 0)}},
    {"PauseOfNothingPlaying", {Pause(0)}},
    {"PauseOfAPlayingPlayer", {Play(2, "a.mp3", 1), Pause(-1), Pause(-1)}},
    {"PlayAfterAPause", {Play(1, "a.mp3", 1), Pause(-1), Play(1, "b.mp3", 1)}},
    {"ZeroLoopsEndsThePlayback", {Play(1, "a.mp3", 1), Play(0, "a.mp3", 0), Pause(0)}},
    {"EmptyPathEndsAPausedPlayback", {Play(1, "a.mp3", 1), Pause(-1), Play(3, "", 0)}},
};

class FakePlayerContractTest : public ::testing::TestWithParam<ContractCase> {};

TEST_P(FakePlayerContractTest, SameStateAsTheRealPlayerAfterEveryCall) {
  HeldPlayer real;
  fakes::CallJournal journal;
  fakes::FakePlayer fake(journal);
  for (size_t i = 0; i < GetParam().steps.size(); ++i) {
    const Step& step = GetParam().steps[i];
    SCOPED_TRACE("step " + std::to_string(i + 1));
    std::vector<PlayOutcome> outcomes;
    for (MusicPlayer* player : {&real.Player(), static_cast<MusicPlayer*>(&fake)}) {
      const uint64_t before = player->CurrentStart();
      if (step.play) {
        const PlayResult result = player->PlayMusic(step.loopCount, step.path);
        outcomes.push_back(result.outcome);
        EXPECT_NE(result.start, before);
        EXPECT_EQ(player->CurrentStart(), result.start);
      } else {
        player->EndMusic();
        EXPECT_EQ(player->CurrentStart(), before) << "a pause is no start";
      }
    }
    if (step.play) {
      ASSERT_EQ(outcomes.size(), 2u);
      EXPECT_EQ(outcomes[0], outcomes[1]) << "the real player's outcome, then the fake's";
      EXPECT_EQ(outcomes[0] == PlayOutcome::kPlaying, step.stateAfter == 1);
    }
    EXPECT_EQ(real.Player().GetPlayState(), step.stateAfter) << "the real player";
    EXPECT_EQ(fake.GetPlayState(), step.stateAfter) << "the fake player";
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, FakePlayerContractTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qom
