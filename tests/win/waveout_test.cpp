// The player on the real wave output, listened to through the default
// recording device, which with a PulseAudio null sink is the sink's monitor.
#include "audio/waveout_output_win.h"

#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "audio/acm_decoder_win.h"
#include "audio/gapless_decoder.h"
#include "audio/player_slot.h"
#include "audio_fixtures_win.h"
#include "support/quiet_gaps.h"
#include "support/sink_listener_win.h"

namespace qom {
namespace {

using test::SinkListener;

constexpr int kRate = 44100;
constexpr DWORD kPatienceMs = 20000;  // a deadline against hanging only

constexpr double kToneRms = 0.5 * 32767 / 1.41421356;  // the test tone
constexpr double kQuiet = 30;                           // well under any tone

bool WaitForState(MusicPlayer& player, int32_t wanted) {
  const DWORD start = GetTickCount();
  while (player.GetPlayState() != wanted) {
    if (GetTickCount() - start > kPatienceMs) return false;
    Sleep(5);
  }
  return true;
}

// The tone as heard, in blocks of 10 ms loud enough to be it. Pitch and
// level are taken inside runs of such blocks only (a block whose neighbours
// are loud too), away from the tone's ends and from any gap the recording
// left.
struct Heard {
  size_t loudSamples = 0;
  double pitch = 0;  // Hz
  double rms = 0;
};

Heard Measure(const std::vector<int16_t>& samples) {
  constexpr size_t kBlock = kRate / 100;
  const size_t blocks = samples.size() / kBlock;
  std::vector<bool> loud(blocks, false);
  Heard heard;
  for (size_t b = 0; b < blocks; ++b) {
    double sum = 0;
    for (size_t i = b * kBlock; i < (b + 1) * kBlock; ++i) sum += double(samples[i]) * samples[i];
    loud[b] = std::sqrt(sum / kBlock) > kToneRms / 2;
    if (loud[b]) heard.loudSamples += kBlock;
  }
  size_t crossings = 0, counted = 0;
  double sum = 0;
  for (size_t b = 1; b + 1 < blocks; ++b) {
    if (!loud[b - 1] || !loud[b] || !loud[b + 1]) continue;
    for (size_t i = b * kBlock; i < (b + 1) * kBlock; ++i) {
      if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
      sum += double(samples[i]) * samples[i];
    }
    counted += kBlock;
  }
  if (counted > 0) {
    heard.pitch = crossings / 2.0 / (double(counted) / kRate);
    heard.rms = std::sqrt(sum / double(counted));
  }
  return heard;
}

class WaveOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::unique_ptr<AudioOutput> probe = WaveOutOutputFactory()();
    if (!probe->Open(PcmFormat{kRate, 1})) {
      GTEST_SKIP() << "waveOutOpen failed: no sound device. Start a PulseAudio server with a "
                      "null sink (module-null-sink) for this test.";
    }
    probe->Close();
    ASSERT_TRUE(listener.Start()) << "the sink's monitor cannot be recorded (waveInOpen failed)";
    // The recording side takes a moment to deliver; wait for its first data.
    const DWORD start = GetTickCount();
    while (listener.Size() < kRate / 10 && GetTickCount() - start < kPatienceMs) Sleep(10);
    ASSERT_GE(listener.Size(), size_t(kRate / 10));
  }

  const std::string tone = test::ToneFixture("tone_1k.mp3");
  SinkListener listener;
  PlayerSlot slot{AcmDecoderFactory(), WaveOutOutputFactory()};
};

TEST_F(WaveOutTest, AFilePlaysThroughToTheSink) {
  const size_t before = listener.Size();
  slot.PlayMusic(1, tone);
  EXPECT_EQ(slot.GetPlayState(), 1);
  ASSERT_TRUE(WaitForState(slot, 0));
  ASSERT_TRUE(listener.WaitUntil(false, kRate / 5, kQuiet));
  const std::vector<int16_t> heard = listener.Since(before);

  const Heard tone = Measure(heard);
  ASSERT_GT(tone.loudSamples, 0u) << "nothing was heard";
  // The file holds one second of tone, played once. A recording that falls
  // behind loses pieces and never adds any, so the tone heard is at least
  // half of it and never more than all of it.
  EXPECT_GE(double(tone.loudSamples) / kRate, 0.5);
  EXPECT_LE(double(tone.loudSamples) / kRate, 1.1);
  EXPECT_NEAR(tone.pitch, 1000.0, 10.0);
  EXPECT_NEAR(tone.rms, kToneRms, kToneRms * 0.2);
}

// The tone repeated as the program plays it, its encoder's and decoder's
// delays cut: at the sink one unbroken tone. A device that ran dry at a seam
// puts a silence there that the tone never has (it passes under the level
// for a sample or two at each zero crossing), beginning within a few
// milliseconds of the seam. A silence inside a repetition is a hiccup of a
// loaded machine (the sound server starved for a moment), not the loop's:
// not counted. Such a hiccup may fall on one seam by chance; a player that
// lets the device run dry does so at every seam, so one silent seam of five
// is let pass (the simulated device of the native tests checks each seam
// exactly).
TEST_F(WaveOutTest, ALoopedFileIsHeardWithoutAGapAtItsSeams) {
  const PcmDecoderFactory decoders = TrimmedDecoderFactory(AcmDecoderFactory(), kAcmDecoderDelay);
  size_t fileSamples = 0;  // the tone is mono
  {
    std::unique_ptr<PcmDecoder> decoder = decoders(tone);
    ASSERT_TRUE(decoder);
    PcmChunk chunk;
    while (decoder->Decode(chunk)) fileSamples += chunk.samples.size();
  }
  PlayerSlot looped{decoders, WaveOutOutputFactory()};
  constexpr int kCopies = 6;
  const size_t before = listener.Size();
  looped.PlayMusic(kCopies, tone);
  ASSERT_TRUE(WaitForState(looped, 0));
  ASSERT_TRUE(listener.WaitUntil(false, kRate / 5, kQuiet));
  const std::vector<int16_t> heard = listener.Since(before);
  const int level = int(kToneRms / 4);
  const std::vector<test::QuietGap> gaps = test::QuietGaps(heard, level, kRate / 2000);
  const test::SoundSpan sound = test::FindSound(heard, level);
  const test::SeamSplit split = test::SplitAtSeams(gaps, sound.begin, fileSamples, kRate / 50);
  std::string silences;
  for (const test::QuietGap& gap : split.atSeams) {
    silences += " " + std::to_string(gap.length * 1000.0 / kRate) + " ms at " +
                std::to_string(double(gap.begin - sound.begin) / kRate) + " s;";
  }
  EXPECT_LE(split.atSeams.size(), 1u) << "silences at the seams:" << silences;
  size_t silent = 0;
  for (const test::QuietGap& gap : gaps) silent += gap.length;
  // All the copies, none lost or added.
  EXPECT_NEAR(double(sound.end - sound.begin - silent) / kRate, kCopies * double(fileSamples) / kRate, 0.1)
      << "seconds of tone";
}

TEST_F(WaveOutTest, PauseMakesTheSinkGoSilent) {
  slot.PlayMusic(-1, tone);
  ASSERT_TRUE(listener.WaitUntil(true, kRate / 20, kToneRms / 2));
  slot.EndMusic();
  EXPECT_EQ(slot.GetPlayState(), -1);
  ASSERT_TRUE(listener.WaitUntil(false, kRate / 20, kQuiet));
  const size_t silentFrom = listener.Size();
  Sleep(600);
  double peak = 0;
  for (int16_t s : listener.Since(silentFrom)) peak = std::max(peak, std::abs(double(s)));
  EXPECT_LT(peak, kQuiet) << "sound came back while paused";
  EXPECT_EQ(slot.GetPlayState(), -1);
}

TEST_F(WaveOutTest, DiscardingThePlayerSilencesTheSink) {
  slot.PlayMusic(-1, tone);
  ASSERT_TRUE(listener.WaitUntil(true, kRate / 20, kToneRms / 2));
  slot.PlayMusic(0, "");
  EXPECT_EQ(slot.GetPlayState(), 0);
  ASSERT_TRUE(listener.WaitUntil(false, kRate / 20, kQuiet));
}

}  // namespace
}  // namespace qom
