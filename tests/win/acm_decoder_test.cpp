/*
 * Decodes MP3 fixtures through the decoders that AcmDecoderFactory makes and checks the PCM that
 * comes out: its format, length, pitch and level, its closeness to a reference decoding, and its
 * alignment once trimmed. Plain cases go through DecodeAll, which joins the chunks of a whole file
 * into one Decoded that the test then measures. Two tests drive the decoder themselves, one to
 * delete the file between opening and decoding, the other to wrap the factory in
 * TrimmedDecoderFactory. A refused file shows as a null decoder. Sample counts cover all channels
 * together, so a stereo frame counts twice.
 */
#include "audio/acm_decoder_win.h"

#include "audio/gapless_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/gbk_literals.h"
#include "audio_fixtures_win.h"

namespace qom {
namespace {

using test::ReaderFixture;
using test::ToneFixture;

struct Decoded {
  // Tells a refused file from one that opened but gave no samples; both leave the vector empty.
  bool opened = false;
  PcmFormat format;
  std::vector<int16_t> samples;
  bool oneFormat = true;  // every chunk had the opening format
};

Decoded DecodeAll(const std::string& path) {
  Decoded result;
  std::unique_ptr<PcmDecoder> decoder = AcmDecoderFactory()(path);
  if (!decoder) return result;
  result.opened = true;
  result.format = decoder->Format();
  // One chunk is reused for each call, so its samples are copied out before the next Decode.
  PcmChunk chunk;
  while (decoder->Decode(chunk)) {
    if (!(chunk.format == result.format)) result.oneFormat = false;
    result.samples.insert(result.samples.end(), chunk.samples.begin(), chunk.samples.end());
  }
  return result;
}

// The tone: 1000 Hz at half of full scale for 1.0 s, 44.1 kHz mono.
constexpr int kToneRate = 44100;
constexpr double kToneHz = 1000.0;
constexpr double kToneSeconds = 1.0;
// Half of full scale is 16383.5, the peak that the span threshold and the level check are both
// derived from.
constexpr double kToneAmplitude = 0.5 * 32767;
constexpr int kSamplesPerFrame = 1152;

// Where the tone sounds: from the first to the last sample above a tenth of
// its amplitude.
struct Span {
  size_t begin = 0, end = 0;
};

// The span is half-open. The second loop stops at begin, so silent or empty input gives an empty
// span at the end of the data and no index runs below zero.
Span SoundingSpan(const std::vector<int16_t>& pcm) {
  // A tenth of the peak is about 1638, high enough to skip faint codec noise around the tone.
  const double threshold = kToneAmplitude / 10;
  Span span;
  size_t i = 0;
  while (i < pcm.size() && std::abs(pcm[i]) < threshold) ++i;
  span.begin = i;
  size_t j = pcm.size();
  while (j > span.begin && std::abs(pcm[j - 1]) < threshold) --j;
  span.end = j;
  return span;
}

// A sine changes sign twice a period, so about 2000 crossings in one second give 2000 / 2 / 1 =
// 1000 Hz. The span must not be empty, because its length is the divisor.
double FrequencyOf(const std::vector<int16_t>& pcm, Span span) {
  int crossings = 0;
  // Starts one past begin because each step looks back at the sample before it.
  for (size_t i = span.begin + 1; i < span.end; ++i) {
    if ((pcm[i - 1] < 0) != (pcm[i] < 0)) ++crossings;
  }
  const double seconds = double(span.end - span.begin) / kToneRate;
  return crossings / 2.0 / seconds;
}

// Needs end greater than begin. The sum is kept in double because a few full-scale squares, each
// near 2^30, would already overflow an int.
double RmsOf(const std::vector<int16_t>& pcm, size_t begin, size_t end) {
  double sum = 0;
  for (size_t i = begin; i < end; ++i) sum += double(pcm[i]) * pcm[i];
  return std::sqrt(sum / double(end - begin));
}

TEST(AcmDecoderTest, DecodesTheTestToneToItsFrequencyLengthAndLevel) {
  const Decoded tone = DecodeAll(ToneFixture("tone_1k.mp3"));
  ASSERT_TRUE(tone.opened);
  EXPECT_EQ(tone.format, (PcmFormat{kToneRate, 1}));
  EXPECT_TRUE(tone.oneFormat);

  const Span span = SoundingSpan(tone.samples);
  const double expectedLength = kToneSeconds * kToneRate;
  // One frame of tolerance is 1152 of 44100 samples, about 26 ms.
  EXPECT_NEAR(double(span.end - span.begin), expectedLength, kSamplesPerFrame);
  // The whole file comes out: encoder delay and the last frame's padding
  // add less than two frames, and no frame is lost.
  EXPECT_GE(tone.samples.size(), expectedLength);
  EXPECT_LE(tone.samples.size(), expectedLength + 2 * kSamplesPerFrame);
  // The tone is mono, so whole frames mean a multiple of 1152 samples.
  EXPECT_EQ(tone.samples.size() % kSamplesPerFrame, 0u);

  // Half a percent allows 995 to 1005 Hz.
  EXPECT_NEAR(FrequencyOf(tone.samples, span), kToneHz, kToneHz * 0.005);
  // The middle of the tone, away from the encoder's fades.
  const size_t quarter = (span.end - span.begin) / 4;
  // With a span of 44100 samples, 11025 are left out at each end and the 22050 between are
  // measured.
  const double rms = RmsOf(tone.samples, span.begin + quarter, span.end - quarter);
  // A sine's RMS is its peak divided by the square root of 2, here about 11585. Half a decibel
  // either way accepts roughly 10940 to 12270.
  EXPECT_NEAR(20 * std::log10(rms / (kToneAmplitude / std::sqrt(2.0))), 0.0, 0.5);  // dB
}

// Reads headerless 16-bit little-endian samples. A failed read gives an empty vector, which the
// callers catch by asserting a minimum size; an odd last byte is dropped.
std::vector<int16_t> LoadRaw(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!test::ReadWholeFile(path, bytes)) return {};
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    // The low byte comes first: 34 12 becomes 0x1234, and 00 80 becomes 0x8000, which the cast
    // turns into -32768.
    samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  }
  return samples;
}

TEST(AcmDecoderTest, MatchesSoxsDecodingOfTheSameFile) {
  const Decoded ours = DecodeAll(ToneFixture("tone_1k.mp3"));
  const std::vector<int16_t> sox = LoadRaw(ToneFixture("tone_1k.sox.raw"));
  ASSERT_TRUE(ours.opened);
  // This floor also keeps the search inside the reference: middle is at least 20000, so the window
  // of 4000 samples from there ends well before the data does.
  ASSERT_GT(sox.size(), 40000u);

  // The decoders may start the stream a frame apart (one may decode the
  // encoder's info frame as silence): find the offset that lines them up.
  const long maxLag = 2 * kSamplesPerFrame;
  const size_t window = 4000, middle = sox.size() / 2;
  long bestLag = 0;
  // A negative error means no lag has been measured yet; it is still negative after the loop if
  // the window never fitted, which the assertion below catches.
  double bestError = -1;
  for (long lag = -maxLag; lag <= maxLag; ++lag) {
    const long start = long(middle) + lag;
    // Skips lags that would move the window outside our samples.
    if (start < 0 || size_t(start) + window > ours.samples.size()) continue;
    double error = 0;
    for (size_t i = 0; i < window; ++i) error += std::abs(ours.samples[start + i] - sox[middle + i]);
    // The strict comparison keeps the earliest lag when two are equally good.
    if (bestError < 0 || error < bestError) {
      bestError = error;
      bestLag = lag;
    }
  }
  ASSERT_GE(bestError, 0);
  EXPECT_EQ(bestLag % kSamplesPerFrame, 0) << "lag " << bestLag;

  size_t compared = 0;
  int worst = 0;
  for (size_t i = 0; i < sox.size(); ++i) {
    // A positive lag means our stream starts later: at 1152, sample 0 of the reference is compared
    // with our sample 1152.
    const long j = long(i) + bestLag;
    if (j < 0 || size_t(j) >= ours.samples.size()) continue;
    worst = std::max(worst, std::abs(ours.samples[j] - sox[i]));
    ++compared;
  }
  EXPECT_LE(worst, 4) << "largest difference in 16-bit steps";
  // Without this a small overlap could pass the difference check; at most one frame of the
  // reference may go uncompared.
  EXPECT_GE(compared + kSamplesPerFrame, sox.size());
  EXPECT_NEAR(double(ours.samples.size()), double(sox.size()), kSamplesPerFrame);
}

// The reader's fixtures: every MPEG version, mono and stereo, constant and
// variable bit rate, tags and junk. Frame counts are the encoder's.
struct FixtureCase {
  const char* file;
  int sampleRate;
  int channels;
  int frames;
  // 1152 for MPEG-1 and 576 for MPEG-2 and 2.5, as Layer III defines them.
  int samplesPerFrame;
};

class AcmDecoderFixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(AcmDecoderFixtureTest, DecodesEveryAudioFrameAtTheFilesFormat) {
  const FixtureCase c = GetParam();
  const Decoded decoded = DecodeAll(ReaderFixture(c.file));
  ASSERT_TRUE(decoded.opened);
  EXPECT_EQ(decoded.format, (PcmFormat{c.sampleRate, c.channels}));
  EXPECT_TRUE(decoded.oneFormat);
  // The first case expects 40 * 1152 * 2 = 92160 samples. The count is exact, so a tag or junk
  // decoded as sound fails as surely as a lost frame.
  EXPECT_EQ(decoded.samples.size(), size_t(c.frames) * c.samplesPerFrame * c.channels);
  // max_element on an empty vector returns end(), which must not be dereferenced.
  const int16_t peak = decoded.samples.empty()
                           ? 0
                           : *std::max_element(decoded.samples.begin(), decoded.samples.end());
  EXPECT_GT(peak, 8000);  // sound, not silence
}

INSTANTIATE_TEST_SUITE_P(
    ReaderFixtures, AcmDecoderFixtureTest,
    ::testing::Values(FixtureCase{"mpeg1_44k_stereo_cbr.mp3", 44100, 2, 40, 1152},
                      FixtureCase{"mpeg1_48k_mono_vbr.mp3", 48000, 1, 43, 1152},
                      FixtureCase{"mpeg1_32k_stereo_vbr.mp3", 32000, 2, 15, 1152},
                      FixtureCase{"mpeg1_44k_stereo_crc_noinfo.mp3", 44100, 2, 21, 1152},
                      FixtureCase{"mpeg2_22k_mono_cbr.mp3", 22050, 1, 41, 576},
                      FixtureCase{"mpeg2_24k_stereo_vbr.mp3", 24000, 2, 44, 576},
                      FixtureCase{"mpeg2_16k_stereo_cbr.mp3", 16000, 2, 30, 576},
                      FixtureCase{"mpeg25_11k_mono_vbr.mp3", 11025, 1, 22, 576},
                      FixtureCase{"mpeg25_8k_stereo_cbr.mp3", 8000, 2, 30, 576},
                      FixtureCase{"id3v2_start.mp3", 44100, 2, 21, 1152},
                      FixtureCase{"id3v2_picture.mp3", 44100, 2, 21, 1152},
                      FixtureCase{"id3v1_end.mp3", 22050, 1, 22, 576},
                      FixtureCase{"ape_end.mp3", 44100, 2, 21, 1152},
                      FixtureCase{"all_tags.mp3", 44100, 2, 21, 1152},
                      FixtureCase{"junk_start.mp3", 44100, 2, 21, 1152},
                      FixtureCase{"cut_mid_frame.mp3", 44100, 2, 20, 1152}),
    [](const auto& info) {
      // A test name may hold only letters, digits and underscores, so it is cut at the first dot:
      // id3v2_start.mp3 becomes id3v2_start.
      std::string name = info.param.file;
      name = name.substr(0, name.find('.'));
      return name;
    });

class AcmDecoderRefusalTest : public ::testing::TestWithParam<const char*> {};

// Refusal has to happen at opening, with a null pointer, not later as a decoder that yields
// nothing.
TEST_P(AcmDecoderRefusalTest, RefusesFilesWithoutAudio) {
  EXPECT_EQ(AcmDecoderFactory()(ReaderFixture(GetParam())), nullptr);
}

INSTANTIATE_TEST_SUITE_P(NotMp3, AcmDecoderRefusalTest,
                         ::testing::Values("empty.mp3", "text_renamed.mp3", "wav_renamed.mp3",
                                           "no_such_file.mp3"));

TEST(AcmDecoderTest, RefusesAnEmptyPath) { EXPECT_EQ(AcmDecoderFactory()(""), nullptr); }

TEST(AcmDecoderTest, OpensAChinesePath) {
  test::ScratchFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string chinese = folder / "上课铃声.mp3";
  ASSERT_TRUE(test::CopyFileGbk(ToneFixture("tone_1k.mp3"), chinese));
  const Decoded copy = DecodeAll(chinese);
  ASSERT_TRUE(copy.opened);
  EXPECT_EQ(copy.samples, DecodeAll(ToneFixture("tone_1k.mp3")).samples);
}

// The deletion must succeed while the decoder is open, and the decoding must still match that of
// an untouched copy.
TEST(AcmDecoderTest, AFileDeletedWhileDecodingDecodesToItsEnd) {
  test::ScratchFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string path = folder / "ring.mp3";
  ASSERT_TRUE(test::CopyFileGbk(ToneFixture("tone_1k.mp3"), path));
  std::unique_ptr<PcmDecoder> decoder = AcmDecoderFactory()(path);
  ASSERT_NE(decoder, nullptr);
  EXPECT_TRUE(test::DeleteFileGbk(path)) << "error " << GetLastError();
  std::vector<int16_t> samples;
  PcmChunk chunk;
  while (decoder->Decode(chunk)) samples.insert(samples.end(), chunk.samples.begin(), chunk.samples.end());
  EXPECT_EQ(samples, DecodeAll(ToneFixture("tone_1k.mp3")).samples);
  // Windows keeps a deleted file's name until its last handle closes, so the decoder goes before
  // the path is tried again.
  decoder.reset();
  EXPECT_EQ(AcmDecoderFactory()(path), nullptr);
}

// The trimmed decoding of lame's noise files lines up with the noise that
// was encoded at offset 0 and is exactly as long: the encoder's delay and
// padding from the header and the codec's own delay (kAcmDecoderDelay) are
// all that is cut. A wrong codec delay shows as the offset found.
class AcmGaplessTest : public ::testing::TestWithParam<const char*> {};

TEST_P(AcmGaplessTest, TheFirstSampleIsTheSourcesFirst) {
  const std::string name = GetParam();
  const std::vector<int16_t> source = LoadRaw(ReaderFixture(name + ".raw"));
  ASSERT_GT(source.size(), 2000u);
  std::unique_ptr<PcmDecoder> decoder =
      TrimmedDecoderFactory(AcmDecoderFactory(), kAcmDecoderDelay)(ReaderFixture(name + ".mp3"));
  ASSERT_TRUE(decoder);
  std::vector<int16_t> ours;
  PcmChunk chunk;
  while (decoder->Decode(chunk)) ours.insert(ours.end(), chunk.samples.begin(), chunk.samples.end());

  // The offset at which the two agree best, over a stretch in the middle.
  const long maxLag = 1200;
  // The middle third leaves a third free on either side for the lag. With 9000 samples the window
  // covers 3000 to 6000 and the search reaches from 1800 to 7200.
  const size_t window = source.size() / 3, from = source.size() / 3;
  long bestLag = 0;
  double bestError = -1;
  for (long lag = -maxLag; lag <= maxLag; ++lag) {
    const long start = long(from) + lag;
    if (start < 0 || size_t(start) + window > ours.size()) continue;
    double error = 0;
    for (size_t i = 0; i < window; ++i) error += std::abs(double(ours[start + i]) - source[from + i]);
    if (bestError < 0 || error < bestError) {
      bestError = error;
      bestLag = lag;
    }
  }
  ASSERT_GE(bestError, 0);
  // If 5 samples too few were cut, our output would run 5 late and the best lag would be 5, so the
  // sum in the message is the delay that fits.
  EXPECT_EQ(bestLag, 0) << "the codec's delay is " << kAcmDecoderDelay + bestLag << " samples";
  EXPECT_EQ(ours.size(), source.size());
}

INSTANTIATE_TEST_SUITE_P(EachMpegVersion, AcmGaplessTest,
                         ::testing::Values("gapless_mpeg1_44k", "gapless_mpeg2_22k", "gapless_mpeg25_8k"));

}  // namespace
}  // namespace qom
