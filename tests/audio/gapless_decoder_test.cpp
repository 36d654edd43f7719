// The trimmed decoder against a decoder that hands out a numbered ramp: what
// comes out is exactly the music's samples, however the inner decoder cuts
// its chunks.
#include "audio/gapless_decoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qom {
namespace {

constexpr PcmFormat kStereo{44100, 2};
constexpr PcmFormat kMono{8000, 1};

struct RampFile {
  PcmFormat format;
  size_t frames;      // sample frames in all
  size_t chunkFrames;  // per chunk the inner decoder hands out
  std::optional<Mp3EncoderGap> gap;
};

// Frame i of the ramp holds the value i in each channel (plus 10000 in the
// second), so every cut shows in the values that come out.
class RampDecoder final : public PcmDecoder {
 public:
  explicit RampDecoder(RampFile file, std::vector<PcmChunk> extra = {})
      : _file(file), _extra(std::move(extra)) {}
  PcmFormat Format() const override { return _file.format; }
  std::optional<Mp3EncoderGap> EncoderGap() const override { return _file.gap; }
  bool Decode(PcmChunk& chunk) override {
    if (_next >= _file.frames) {
      if (_extraNext >= _extra.size()) return false;
      chunk = _extra[_extraNext++];
      return true;
    }
    chunk = {_file.format, {}};
    const size_t end = std::min(_file.frames, _next + _file.chunkFrames);
    for (; _next < end; ++_next) {
      for (int c = 0; c < _file.format.channels; ++c) {
        chunk.samples.push_back(static_cast<int16_t>(_next + 10000 * c));
      }
    }
    return true;
  }

 private:
  const RampFile _file;
  const std::vector<PcmChunk> _extra;
  size_t _next = 0;
  size_t _extraNext = 0;
};

std::vector<int16_t> Ramp(PcmFormat format, size_t from, size_t to) {
  std::vector<int16_t> samples;
  for (size_t i = from; i < to; ++i) {
    for (int c = 0; c < format.channels; ++c) samples.push_back(static_cast<int16_t>(i + 10000 * c));
  }
  return samples;
}

std::vector<int16_t> DecodeAll(PcmDecoder& decoder, std::vector<PcmFormat>* formats = nullptr) {
  std::vector<int16_t> all;
  PcmChunk chunk;
  while (decoder.Decode(chunk)) {
    if (formats && !chunk.samples.empty()) formats->push_back(chunk.format);
    all.insert(all.end(), chunk.samples.begin(), chunk.samples.end());
  }
  return all;
}

struct TrimCase {
  const char* name;
  RampFile file;
  int32_t decoderDelay;
  size_t firstFrame, endFrame;  // of the ramp, what is heard
};

const TrimCase kCases[] = {
    // 4 frames of 1152: delay 576 + 529 in front, padding 1000 - 529 behind.
    {"StereoInFrameSizedChunks", {kStereo, 4608, 1152, Mp3EncoderGap{576, 1000}}, 529, 1105, 4137},
    {"ChunksOfOneSampleFrame", {kStereo, 4608, 1, Mp3EncoderGap{576, 1000}}, 529, 1105, 4137},
    {"OneChunkForTheWholeFile", {kMono, 4608, 4608, Mp3EncoderGap{576, 1000}}, 529, 1105, 4137},
    {"ChunksThatDoNotFitTheCuts", {kMono, 2304, 333, Mp3EncoderGap{576, 1200}}, 529, 1105, 1633},
    // Padding shorter than the decoder's delay: nothing is cut at the end.
    {"PaddingBelowTheDecoderDelay", {kMono, 2304, 576, Mp3EncoderGap{576, 300}}, 529, 1105, 2304},
    {"NoGapInTheHeader", {kStereo, 2304, 1152, std::nullopt}, 529, 529, 2304},
    {"NoDecoderDelay", {kStereo, 2304, 1152, Mp3EncoderGap{576, 100}}, 0, 576, 2204},
    {"AFileShorterThanItsGap", {kMono, 1000, 200, Mp3EncoderGap{576, 800}}, 529, 1000, 1000},
};

class TrimmedDecoderTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimmedDecoderTest, GivesExactlyTheMusic) {
  const TrimCase& c = GetParam();
  const PcmDecoderFactory factory = TrimmedDecoderFactory(
      [&c](const std::string&) { return std::make_unique<RampDecoder>(c.file); }, c.decoderDelay);
  std::unique_ptr<PcmDecoder> decoder = factory("bell.mp3");
  ASSERT_TRUE(decoder);
  EXPECT_EQ(decoder->Format(), c.file.format);
  std::vector<PcmFormat> formats;
  EXPECT_EQ(DecodeAll(*decoder, &formats), Ramp(c.file.format, c.firstFrame, c.endFrame));
  for (const PcmFormat& f : formats) EXPECT_EQ(f, c.file.format);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimmedDecoderTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Files joined one after the other: the second file's header is not known,
// so once the format changes nothing more is cut, and the first file's
// held-back end comes out before it.
TEST(TrimmedDecoder, AChangeOfFormatEndsTheTrimmingAndLosesNothingOfTheFirstFile) {
  const RampFile first{kStereo, 2304, 1152, Mp3EncoderGap{576, 1000}};
  const PcmChunk second{kMono, {7, 8, 9}};
  const PcmDecoderFactory factory = TrimmedDecoderFactory(
      [&](const std::string&) {
        return std::make_unique<RampDecoder>(first, std::vector<PcmChunk>{second, second});
      },
      529);
  std::unique_ptr<PcmDecoder> decoder = factory("joined.mp3");
  std::vector<PcmFormat> formats;
  std::vector<int16_t> expected = Ramp(kStereo, 1105, 2304);
  expected.insert(expected.end(), {7, 8, 9, 7, 8, 9});
  EXPECT_EQ(DecodeAll(*decoder, &formats), expected);
  ASSERT_FALSE(formats.empty());
  EXPECT_EQ(formats.front(), kStereo);
  EXPECT_EQ(formats.back(), kMono);
}

TEST(TrimmedDecoder, AFileThatDoesNotOpenStaysUnopened) {
  const PcmDecoderFactory factory =
      TrimmedDecoderFactory([](const std::string&) { return std::unique_ptr<PcmDecoder>(); }, 529);
  EXPECT_EQ(factory("missing.mp3"), nullptr);
}

}  // namespace
}  // namespace qom
