#include "stream/g722.h"

#include <gtest/gtest.h>

#include <cmath>

#include "stream/tone_measure.h"

namespace qom {
namespace {

using test::Tone;

constexpr int kRate = 16000;

// The lag at which the decoded signal matches the input best.
size_t BestLag(const std::vector<int16_t>& in, const std::vector<int16_t>& out, size_t from, size_t to) {
  size_t best = 0;
  double bestError = 1e300;
  for (size_t lag = 0; lag < 64; ++lag) {
    double error = 0;
    for (size_t i = from; i < to; ++i) {
      const double e = double(out[i + lag]) - double(in[i]);
      error += e * e;
    }
    if (error < bestError) bestError = error, best = lag;
  }
  return best;
}

struct RoundTrip {
  std::vector<int16_t> in, out;
  size_t lag;
  double snrDb;
};

RoundTrip CodeAndDecode(double frequency, double amplitude) {
  RoundTrip t;
  t.in = Tone(frequency, amplitude, kRate, kRate);
  G722Encoder encoder;
  const std::vector<uint8_t> codes = encoder.Encode(t.in);
  EXPECT_EQ(codes.size(), t.in.size() / 2);
  G722Decoder decoder;
  t.out = decoder.Decode(codes);
  EXPECT_EQ(t.out.size(), t.in.size());
  // The first 100 ms let the predictors adapt.
  const size_t from = kRate / 10, to = t.in.size() - 100;
  t.lag = BestLag(t.in, t.out, from, to);
  double signal = 0, noise = 0;
  for (size_t i = from; i < to; ++i) {
    signal += double(t.in[i]) * t.in[i];
    const double e = double(t.out[i + t.lag]) - t.in[i];
    noise += e * e;
  }
  t.snrDb = 10 * std::log10(signal / std::max(noise, 1.0));
  return t;
}

// Tones of the lower band come back close to what went in; tones of the
// higher band, with two bits a sample pair, less close but at their pitch.
TEST(G722, ToneComesBackAtItsPitchWithGoodSignalToNoise) {
  struct Case {
    double frequency, amplitude, minSnrDb;
  } cases[] = {
      {300, 8000, 25}, {1000, 12000, 25}, {1000, 800, 20}, {3000, 12000, 25}, {5000, 6000, 8}, {6500, 6000, 8},
  };
  for (const Case& c : cases) {
    const RoundTrip t = CodeAndDecode(c.frequency, c.amplitude);
    const size_t from = kRate / 10 + t.lag, to = t.out.size();
    EXPECT_GE(t.snrDb, c.minSnrDb) << c.frequency << " Hz at " << c.amplitude;
    EXPECT_NEAR(test::ZeroCrossingFrequency(t.out, from, to, kRate), c.frequency, c.frequency * 0.01) << c.frequency;
    EXPECT_NEAR(test::AmplitudeAt(t.out, from, to, c.frequency, kRate), c.amplitude, c.amplitude * 0.15)
        << c.frequency;
  }
}

// The two QMF banks are linear-phase filters of 24 taps each, so every
// tone is delayed alike: the transmit bank's 11.5 samples and the receive
// bank's 11.5, less the one by which the decoder's first sample of a pair
// stands for the encoder's older one.
TEST(G722, DelaysEveryToneBy22Samples) {
  for (double frequency : {440.0, 1700.0, 3100.0}) {
    EXPECT_EQ(CodeAndDecode(frequency, 10000).lag, 22u) << frequency;
  }
}

TEST(G722, SilenceStaysSilent) {
  const std::vector<int16_t> silence(3200, 0);
  G722Encoder encoder;
  G722Decoder decoder;
  const std::vector<int16_t> out = decoder.Decode(encoder.Encode(silence));
  EXPECT_LT(test::Rms(out, 0, out.size()), 4.0);
}

// A full-scale square wave drives every limit of the predictors and the
// scale factors; the decoder follows and stays in range.
TEST(G722, FullScaleInputStaysBounded) {
  std::vector<int16_t> square(16000);
  for (size_t i = 0; i < square.size(); ++i) square[i] = (i / 20) % 2 ? 32767 : -32768;
  G722Encoder encoder;
  G722Decoder decoder;
  const std::vector<int16_t> out = decoder.Decode(encoder.Encode(square));
  ASSERT_EQ(out.size(), square.size());
  EXPECT_GT(test::Rms(out, 4000, out.size()), 20000.0);
}

// Samples handed over in pieces of any length code as the whole does.
TEST(G722, PiecesCodeAsTheWhole) {
  const std::vector<int16_t> tone = Tone(900, 9000, kRate, 4001);
  G722Encoder whole, pieces;
  const std::vector<uint8_t> expected = whole.Encode(tone);
  std::vector<uint8_t> got;
  size_t at = 0;
  for (size_t length : {1u, 2u, 3u, 7u, 160u, 1u, 3827u}) {
    const size_t n = std::min(length, tone.size() - at);
    const std::vector<uint8_t> part = pieces.Encode(std::span<const int16_t>(tone).subspan(at, n));
    got.insert(got.end(), part.begin(), part.end());
    at += n;
  }
  ASSERT_EQ(at, tone.size());
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace qom
