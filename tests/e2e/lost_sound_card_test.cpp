// A sound card that goes away during a bell and comes back, as a USB
// headset pulled out and plugged in again: the bell goes on from where it
// was once the card is back, and the window answers all the while. The
// music's pitch rises every second, so what the card plays tells how far
// the music had got.
//
// What the card's loss looks like to the program under Wine: the stream is
// gone, the device stops returning buffers (no WOM_DONE), waveOutWrite
// still succeeds, and waveOutOpen fails until a card is back.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio_fixtures_win.h"
#include "common/gbk_literals.h"
#include "common/gbk_win.h"
#include "support/data_files.h"
#include "support/editor_steps.h"
#include "support/host.h"
#include "support/qom_user.h"
#include "support/wall_clock.h"

namespace qom::e2e {
namespace {

constexpr int kLeadSeconds = 25;
// Longer than the scenario's bell, which stretches by each time without a card.
constexpr int kStepsSeconds = 40;
// Long enough for the program to find the card gone and look for it again.
constexpr int kCardOutSeconds = 6;
// The music heard again within this time of the card coming back.
constexpr int kBackWithinMs = 5000;

// The second of the music a pitch belongs to: 300 + 50 k Hz in second k
// (make_steps.sh).
int SecondOf(double pitch) { return static_cast<int>(std::lround((pitch - 300) / 50)); }

std::string Describe(const std::vector<SinkSound>& sounds) {
  std::string text;
  char line[160];
  for (const SinkSound& sound : sounds) {
    std::snprintf(line, sizeof line, "\n  %.3f s to %.3f s, %.1f Hz to %.1f Hz", sound.begin, sound.end,
                  sound.firstPitch, sound.lastPitch);
    text += line;
  }
  return text;
}

// The window takes a click on a tab and shows the page, each within a
// short time, so nothing in it waits for the sound card.
testing::AssertionResult WindowAnswers(QomUser& user) {
  for (int tab : {kSettingsTab, kHomeTab}) {
    const DWORD before = GetTickCount();
    user.ClickTab(tab);
    if (user.CurrentTab() != tab) return testing::AssertionFailure() << "the click did not show tab " << tab;
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(user.Window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer)) {
      return testing::AssertionFailure() << "the window did not answer within a second";
    }
    if (GetTickCount() - before > 3000) {
      return testing::AssertionFailure() << "showing tab " << tab << " took " << GetTickCount() - before << " ms";
    }
  }
  return testing::AssertionSuccess();
}

TEST(LostSoundCard, TheBellGoesOnFromWhereItWasWhenTheCardIsBackAndAStopMeanwhileKeepsItStopped) {
  ASSERT_TRUE(HasOwnSoundServer()) << "run with run_scenario.sh --own-sound-server";
  const HostResult made = RunOnHost("bash \"$QOM_E2E_SCRIPTS/make_steps.sh\" \"$QOM_E2E_WORK/music/steps.mp3\" " +
                                    std::to_string(kStepsSeconds));
  ASSERT_TRUE(made.finished && made.status == 0) << made.output;

  test::InstalledCopy folder;
  ASSERT_TRUE(folder.Copied());
  const PlannedMinute start = MinuteAtLeast(kLeadSeconds);
  const PlannedMinute end = MinuteAfter(start);
  // A ticked task playing the music once, as a user would have left it.
  const TaskCells task = {"", "1", TimeText(start), TimeText(end), "1", Music("steps.mp3"), "100"};
  ASSERT_TRUE(WriteOneTickedTask(NarrowToGbk(folder.Folder()), task));

  QomUser user(folder);
  ASSERT_TRUE(user.Start());
  ASSERT_EQ(user.Rows().size(), 1u);
  ASSERT_LT(LocalNow() + 2 * kSecond, start.start) << "the steps took longer than planned";

  WaitUntil(start.start);
  // The start's second is the armed-start scenario's matter; here the
  // minute is enough, so that a loaded machine does not fail this one.
  const std::string started = "    任务开始播放，任务ID：1";
  ASSERT_TRUE(user.WaitForLog(started + "\r\n", 5000)) << user.Log();
  const std::vector<std::string> lines = user.LogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(MessageOfLine(lines.back()), started);
  EXPECT_EQ(StampOfLine(lines.back()).substr(0, 13), LogStamp(start.start).substr(0, 13)) << user.Log();
  ASSERT_TRUE(WaitForMusic(5000)) << "no music at the start minute";

  // The card goes away some seconds into the music.
  WaitUntil(start.start + 5 * kSecond);
  ASSERT_TRUE(TakeOutSoundCard());
  const LocalTime takenOut = LocalNow();
  WaitUntil(takenOut + 3 * kSecond);  // the program has found it gone by now
  EXPECT_TRUE(WindowAnswers(user)) << "while the card was out";
  EXPECT_NE(user.Log().find(started + "\r\n"), std::string::npos)
      << "the log box did not answer while the card was out: " << user.Log();
  EXPECT_TRUE(user.Running());
  WaitUntil(takenOut + kCardOutSeconds * kSecond);

  // It comes back: the music is heard again soon, and plays on.
  ASSERT_TRUE(PutInSoundCard());
  ASSERT_TRUE(WaitForMusic(kBackWithinMs)) << "no music within " << kBackWithinMs << " ms of the card coming back";
  Sleep(4000);
  // The recording holds the music before the card went, a stretch of
  // silence for the time without it, and the music since it is back.
  const std::vector<SinkSound> sounds = SinkSounds(14.0);
  ASSERT_EQ(sounds.size(), 2u) << "the music before the card went and since it is back, nothing else:"
                               << Describe(sounds);
  const SinkSound& before = sounds[0];
  const SinkSound& since = sounds[1];
  ASSERT_GT(before.lastPitch, 0);
  ASSERT_GT(since.firstPitch, 0);
  ASSERT_GT(since.lastPitch, 0);
  const int lostAt = SecondOf(before.lastPitch);
  const int resumedAt = SecondOf(since.firstPitch);
  std::printf("the card went at second %d of the music, it went on at second %d:%s\n", lostAt, resumedAt,
              Describe(sounds).c_str());
  // Taken out five seconds in, the last half second heard lies in second 4
  // or, with the card's delay, just before it.
  EXPECT_NEAR(lostAt, 4, 1) << "the music does not tell its place by its pitch, or it played at a wrong pace";
  // A second back, two ahead, for where in its second each pitch was taken,
  // what was queued when the card went and the piece written again after it.
  EXPECT_GE(resumedAt, lostAt - 1) << "the music started again from the beginning";
  // At the wall clock's pace it would have gone on at second 11 or later.
  EXPECT_LE(resumedAt, lostAt + 2) << "the music skipped what the missing card could not play";
  const int playedOn = SecondOf(since.lastPitch) - resumedAt;
  EXPECT_NEAR(playedOn, since.end - since.begin, 2.0) << "played on " << playedOn << " seconds of the music in "
                                                    << since.end - since.begin << " s";

  // Gone again, and the user stops the bell meanwhile: the card's return
  // brings no music back, and the window still answers.
  ASSERT_TRUE(TakeOutSoundCard());
  Sleep(3500);
  user.RightClickRow(0);
  ASSERT_TRUE(user.ChooseMenuItem(kMenuTestMusic)) << "the task menu did not open or close";  // reads 停止播放
  EXPECT_TRUE(WindowAnswers(user)) << "after the stop, with the card out";
  ASSERT_TRUE(PutInSoundCard());
  EXPECT_FALSE(WaitForMusic(4000)) << "the stopped music came back with the card";

  EXPECT_TRUE(user.CloseWithEscAnsweringYes());
}

}  // namespace
}  // namespace qom::e2e
