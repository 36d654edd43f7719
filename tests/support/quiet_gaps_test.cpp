// The drop-out finder of the tests that listen at the sound card: it must
// find a silence between two pieces of a tone, however short, and never
// take the tone's own zero crossings or the quiet around the sound for one.
#include "support/quiet_gaps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace qom::test {
namespace {

constexpr int kLevel = 2000;
constexpr size_t kMinLength = 22;  // half a millisecond at 44.1 kHz

// A 1 kHz tone at half of full scale, as the test tone, starting at its
// peak so that its first sample is loud.
std::vector<int16_t> Tone(size_t samples, size_t phase = 0) {
  std::vector<int16_t> tone;
  for (size_t i = 0; i < samples; ++i) {
    tone.push_back(static_cast<int16_t>(16383 * std::cos(2 * 3.14159265358979 * 1000 * double(i + phase) / 44100)));
  }
  return tone;
}

void Append(std::vector<int16_t>& to, const std::vector<int16_t>& more) { to.insert(to.end(), more.begin(), more.end()); }

TEST(QuietGaps, FindsEverySilenceInsideTheSoundAndNothingElse) {
  struct Piece {
    size_t tone;     // samples of tone
    size_t silence;  // samples of silence after it
  };
  const struct {
    const char* name;
    size_t leading;  // silence before the sound
    std::vector<Piece> pieces;
    std::vector<QuietGap> expected;
  } cases[] = {
      {"a tone alone", 500, {{44100, 0}}, {}},
      {"a tone with quiet after it", 0, {{4410, 3000}}, {}},
      {"one drop-out of 25 ms", 300, {{8820, 1102}, {8820, 0}}, {{9120, 1102}}},
      {"drop-outs at three seams", 0, {{4410, 132}, {4410, 30}, {4410, 3263}, {4410, 0}},
       {{4410, 132}, {8952, 30}, {13392, 3263}}},
      {"a drop-out just too short to count", 0, {{4410, kMinLength - 1}, {4410, 0}}, {}},
      {"a drop-out just long enough", 0, {{4410, kMinLength}, {4410, 0}}, {{4410, kMinLength}}},
  };
  for (const auto& c : cases) {
    std::vector<int16_t> recording(c.leading, 0);
    for (const Piece& p : c.pieces) {
      Append(recording, Tone(p.tone));
      recording.insert(recording.end(), p.silence, 0);
    }
    EXPECT_EQ(QuietGaps(recording, kLevel, kMinLength), c.expected) << c.name;
  }
}

TEST(QuietGaps, AToneCutAtAnyPhaseHasNoGapAtTheCut) {
  for (size_t phase = 0; phase < 44; phase += 3) {
    std::vector<int16_t> recording = Tone(3000);
    Append(recording, Tone(3000, phase));
    EXPECT_TRUE(QuietGaps(recording, kLevel, kMinLength).empty()) << phase;
  }
}

TEST(QuietGaps, TheSoundSpansFromTheFirstToTheLastLoudSample) {
  std::vector<int16_t> recording(100, 0);
  Append(recording, Tone(441));
  recording.insert(recording.end(), 50, 0);
  const SoundSpan span = FindSound(recording, kLevel);
  EXPECT_EQ(span.begin, 100u);
  EXPECT_EQ(span.end, 100u + 441);
  EXPECT_EQ(FindSound(std::vector<int16_t>(10, 0), kLevel).end, 0u);
}

TEST(QuietGaps, SilencesAreToldApartAtTheSeamsAndInsideARepetition) {
  constexpr size_t kFile = 1000, kWindow = 50;
  const struct {
    const char* name;
    std::vector<QuietGap> gaps;  // in a sound beginning at 100
    size_t atSeams;              // how many of them are at a seam, the first ones
  } cases[] = {
      {"none", {}, 0},
      {"one at each seam", {{1100, 30}, {2130, 25}, {3155, 20}}, 3},
      {"one beginning a little before its seam", {{1060, 40}}, 1},
      {"seams without a silence between", {{1100, 30}, {4130, 10}}, 2},
      {"sound lost at seams does not shift the later ones", {{1080, 10}, {2070, 10}, {3060, 10}}, 3},
      {"in the middle of repetitions", {{1600, 30}, {2900, 20}}, 0},
      {"just outside the window", {{1100 - kWindow - 1, 5}}, 0},
  };
  for (const auto& c : cases) {
    const SeamSplit split = SplitAtSeams(c.gaps, 100, kFile, kWindow);
    EXPECT_EQ(split.atSeams, std::vector<QuietGap>(c.gaps.begin(), c.gaps.begin() + c.atSeams)) << c.name;
    EXPECT_EQ(split.inside, std::vector<QuietGap>(c.gaps.begin() + c.atSeams, c.gaps.end())) << c.name;
  }
  // A hiccup inside a repetition pushes its seam later by its length.
  const SeamSplit pushed = SplitAtSeams({{600, 200}, {1300, 10}}, 100, kFile, kWindow);
  EXPECT_EQ(pushed.atSeams, (std::vector<QuietGap>{{1300, 10}}));
  EXPECT_EQ(pushed.inside, (std::vector<QuietGap>{{600, 200}}));
}

}  // namespace
}  // namespace qom::test
