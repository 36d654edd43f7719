#include "stream/stream_music.h"

#include <gtest/gtest.h>

#include "stream/g711.h"
#include "stream/g722.h"
#include "stream/tone_measure.h"

namespace qom {
namespace {

// A stereo chunk: the tone on the left, its opposite's half on the right,
// so the mono mix is a quarter of the tone.
PcmChunk StereoChunk(int rate, double frequency, double amplitude, size_t frames) {
  const std::vector<int16_t> tone = test::Tone(frequency, amplitude, rate, frames);
  PcmChunk chunk;
  chunk.format = {rate, 2};
  for (int16_t s : tone) {
    chunk.samples.push_back(s);
    chunk.samples.push_back(static_cast<int16_t>(-s / 2));
  }
  return chunk;
}

std::vector<int16_t> Decode(StreamCodec codec, const std::vector<uint8_t>& bytes) {
  if (codec == StreamCodec::G722) return G722Decoder().Decode(bytes);
  std::vector<int16_t> out;
  for (uint8_t b : bytes) out.push_back(codec == StreamCodec::Pcmu ? DecodeMuLaw(b) : DecodeALaw(b));
  return out;
}

// Each codec is coded once from the music: mixed to mono, at its rate and
// the task's volume, with the tone's pitch and level.
TEST(StreamMusic, EachCodecCodedOnceAtItsRateAndTheVolume) {
  StreamMusic music;
  for (int i = 0; i < 4; ++i) music.Add(StereoChunk(44100, 1000, 20000, 11025));
  const StreamCodec codecs[] = {StreamCodec::Pcmu, StreamCodec::G722, StreamCodec::Pcmu, StreamCodec::Pcma};
  const auto coded = music.Encode(codecs, 0.5f);
  ASSERT_EQ(coded.size(), 3u);
  struct Case {
    StreamCodec codec;
    int rate;
    size_t bytes;
  } cases[] = {{StreamCodec::Pcmu, 8000, 8000}, {StreamCodec::Pcma, 8000, 8000}, {StreamCodec::G722, 16000, 8000}};
  for (const Case& c : cases) {
    const std::span<const uint8_t> first = coded.at(c.codec).First();
    const std::vector<uint8_t> bytes(first.begin(), first.end());
    EXPECT_EQ(bytes.size(), c.bytes) << PayloadType(c.codec);
    const std::vector<int16_t> pcm = Decode(c.codec, bytes);
    const size_t from = pcm.size() / 10, to = pcm.size() * 9 / 10;
    EXPECT_NEAR(test::ZeroCrossingFrequency(pcm, from, to, c.rate), 1000, 10) << PayloadType(c.codec);
    // A quarter of 20000 by the mix, half of that by the volume.
    EXPECT_NEAR(test::AmplitudeAt(pcm, from, to, 1000, c.rate), 2500, 2500 * 0.05) << PayloadType(c.codec);
  }
}

// A change of format in the middle of the file: each piece resampled from
// its own rate, one after the other.
TEST(StreamMusic, FormatChangeStartsAPiece) {
  StreamMusic music;
  EXPECT_TRUE(music.Empty());
  music.Add(StereoChunk(44100, 440, 8000, 44100));
  PcmChunk mono;
  mono.format = {48000, 1};
  mono.samples = test::Tone(440, 2000, 48000, 24000);
  music.Add(mono);
  music.Add(PcmChunk{{0, 0}, {1, 2, 3}});  // no format: skipped
  EXPECT_FALSE(music.Empty());
  const std::vector<int16_t> pcm = music.At(8000, 1.0f);
  ASSERT_EQ(pcm.size(), 8000u + 4000u);
  EXPECT_NEAR(test::AmplitudeAt(pcm, 1000, 7000, 440, 8000), 2000, 100);
  EXPECT_NEAR(test::AmplitudeAt(pcm, 8500, 11500, 440, 8000), 2000, 100);
}

TEST(StreamMusic, NoMusicCodesNothing) {
  const StreamCodec codecs[] = {StreamCodec::G722};
  const auto coded = StreamMusic().Encode(codecs, 1.0f);
  ASSERT_EQ(coded.size(), 1u);
  EXPECT_TRUE(coded.at(StreamCodec::G722).Empty());
}

TEST(StreamCodec, PayloadTypesAndRatesOfTheProfile) {
  EXPECT_EQ(PayloadType(StreamCodec::Pcmu), 0);
  EXPECT_EQ(PayloadType(StreamCodec::Pcma), 8);
  EXPECT_EQ(PayloadType(StreamCodec::G722), 9);
  EXPECT_EQ(CodecSampleRate(StreamCodec::G722), 16000);
  EXPECT_EQ(CodecSampleRate(StreamCodec::Pcma), 8000);
  // An odd sample count for G.722 still codes every sample.
  const std::vector<int16_t> odd(321, 100);
  EXPECT_EQ(EncodeForStream(odd, StreamCodec::G722).size(), 161u);
  EXPECT_EQ(EncodeForStream(odd, StreamCodec::Pcmu).size(), 321u);
}

}  // namespace
}  // namespace qom
