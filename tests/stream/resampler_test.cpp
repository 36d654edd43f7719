#include "stream/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "stream/mono_mix.h"
#include "stream/tone_measure.h"
#include "stream/volume_scale.h"

namespace qom {
namespace {

std::vector<float> FloatTone(double frequency, double amplitude, int rate, size_t count) {
  std::vector<float> v(count);
  for (size_t i = 0; i < count; ++i) {
    v[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * double(i) / rate));
  }
  return v;
}

// The level of a resampled tone against its input, in dB, away from the
// ends where the filter reaches past the signal.
double GainDb(int inRate, int outRate, double frequency) {
  const Resampler resampler(inRate, outRate);
  const std::vector<float> in = FloatTone(frequency, 10000, inRate, static_cast<size_t>(inRate));
  const std::vector<float> out = resampler.Resample(in);
  const size_t margin = static_cast<size_t>(
      std::ceil(double(resampler.HalfLength()) * outRate / inRate) + 2);
  const double level = test::Rms(out, margin, out.size() - margin);
  return 20 * std::log10(std::max(level, 1e-9) / (10000 / std::sqrt(2.0)));
}

// A table of tones for each conversion the stream makes: the passband
// keeps its level; anything from half the output rate on (which would fold
// back into the band) is at least 60 dB down.
TEST(Resampler, PassbandIsFlatAndStopbandFarDown) {
  struct Case {
    int inRate, outRate;
    double frequency;
    bool passes;
  } cases[] = {
      {44100, 8000, 100, true},    {44100, 8000, 1000, true},   {44100, 8000, 3400, true},
      {44100, 8000, 4000, false},  {44100, 8000, 4100, false},  {44100, 8000, 6000, false},
      {44100, 8000, 11025, false}, {44100, 8000, 20000, false}, {48000, 8000, 1000, true},
      {48000, 8000, 3300, true},   {48000, 8000, 4200, false},  {48000, 8000, 16000, false},
      {44100, 16000, 440, true},   {44100, 16000, 6800, true},  {44100, 16000, 8000, false},
      {44100, 16000, 9000, false}, {44100, 16000, 15000, false}, {48000, 16000, 6500, true},
      {48000, 16000, 8100, false}, {22050, 8000, 2500, true},   {22050, 8000, 5000, false},
      // A ratio of large numbers: the kernel interpolated between its steps.
      {44101, 8000, 1000, true},   {44101, 8000, 3400, true},   {44101, 8000, 4100, false},
      {44101, 16000, 9000, false},
      // Upwards: the images of the input's band stay out.
      {8000, 16000, 1000, true},   {8000, 16000, 3400, true},
  };
  for (const Case& c : cases) {
    const double gain = GainDb(c.inRate, c.outRate, c.frequency);
    if (c.passes) {
      EXPECT_NEAR(gain, 0.0, 0.05) << c.inRate << " -> " << c.outRate << " at " << c.frequency << " Hz";
    } else {
      EXPECT_LT(gain, -60.0) << c.inRate << " -> " << c.outRate << " at " << c.frequency << " Hz";
    }
  }
}

// Upwards from 8 kHz, a tone keeps its pitch and the new band above 4 kHz
// holds no image of it.
TEST(Resampler, UpsampledToneHasNoImage) {
  const Resampler resampler(8000, 16000);
  const std::vector<float> out = resampler.Resample(FloatTone(1000, 10000, 8000, 8000));
  ASSERT_EQ(out.size(), 16000u);
  EXPECT_NEAR(test::AmplitudeAt(out, 1000, 15000, 1000, 16000), 10000, 20);
  EXPECT_LT(test::AmplitudeAt(out, 1000, 15000, 7000, 16000), 10.0);  // the image of 1 kHz
}

TEST(Resampler, LengthFollowsTheRatio) {
  struct Case {
    int inRate, outRate;
    size_t in, out;
  } cases[] = {{44100, 8000, 44100, 8000}, {44100, 8000, 1, 1}, {44100, 8000, 0, 0}, {48000, 16000, 7, 3},
               {8000, 16000, 5, 10},       {16000, 16000, 9, 9}};
  for (const Case& c : cases) {
    EXPECT_EQ(Resampler(c.inRate, c.outRate).Resample(std::vector<float>(c.in, 1.0f)).size(), c.out)
        << c.inRate << " -> " << c.outRate << " of " << c.in;
  }
}

TEST(MonoMix, MeanOfTheChannels) {
  struct Case {
    std::vector<int16_t> in;
    int channels;
    std::vector<float> out;
  } cases[] = {
      {{100, 300, -32768, 32767}, 2, {200, -0.5f}},
      {{1, 2, 3, 4, 5, 6}, 3, {2, 5}},
      {{7, 8, 9}, 1, {7, 8, 9}},
      {{1, 2, 3}, 2, {1.5f}},  // the partial frame goes
      {{1, 2}, 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(MixToMono(c.in, c.channels), c.out) << c.channels;
}

TEST(VolumeScale, LevelScalesRoundsAndClips) {
  const std::vector<float> in = {1000.0f, -1000.0f, 40000.0f, -40000.0f, 0.6f};
  struct Case {
    float level;
    std::vector<int16_t> out;
  } cases[] = {
      {1.0f, {1000, -1000, 32767, -32768, 1}},
      {0.5f, {500, -500, 20000, -20000, 0}},
      {0.25f, {250, -250, 10000, -10000, 0}},
      {0.0f, {0, 0, 0, 0, 0}},
      {2.0f, {1000, -1000, 32767, -32768, 1}},
      {-1.0f, {0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ScaleToPcm16(in, c.level), c.out) << c.level;
}

}  // namespace
}  // namespace qom
