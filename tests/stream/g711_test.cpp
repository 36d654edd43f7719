#include "stream/g711.h"

#include <gtest/gtest.h>

#include <array>

namespace qom {
namespace {

// The companding laws as their tables give them: eight segments of sixteen
// intervals each, every segment named by the decision value at its top and
// the width of its intervals, on the magnitude of the 14-bit (mu-law) or
// 13-bit (A-law) linear input. Interval k of a segment runs from
// top - width * (16 - k) to top - width * (15 - k); the first interval of
// the mu-law's first segment starts at 0.
struct Segment {
  int top;
  int width;
};
struct Law {
  const char* name;
  std::array<Segment, 8> segments;
  int linearBits;     // 14 or 13
  int largestValue;   // the last decision value; larger magnitudes code as the last interval
  uint8_t flipMask;   // the bits the character signal inverts, sign bit apart
};

constexpr Law kMuLaw{"mu-law",
                     {{{31, 2}, {95, 4}, {223, 8}, {479, 16}, {991, 32}, {2015, 64}, {4063, 128}, {8159, 256}}},
                     14, 8159, 0x7F};
constexpr Law kALaw{"A-law",
                    {{{32, 2}, {64, 2}, {128, 4}, {256, 8}, {512, 16}, {1024, 32}, {2048, 64}, {4096, 128}}},
                    13, 4096, 0x55};

struct Interval {
  int segment, step;
  double low, high;
};

// The interval the table puts a magnitude in.
Interval Find(const Law& law, int magnitude) {
  if (magnitude >= law.largestValue) magnitude = law.largestValue - 1;
  for (int s = 0; s < 8; ++s) {
    const Segment& seg = law.segments[static_cast<size_t>(s)];
    for (int k = 0; k < 16; ++k) {
      const double low = seg.top - seg.width * (16 - k);
      const double high = seg.top - seg.width * (15 - k);
      if (magnitude < high) return {s, k, low < 0 ? 0 : low, high};
    }
  }
  return {-1, -1, 0, 0};
}

// The character signal the table gives: the sign (1 for positive values),
// the segment's three bits and the interval's four, with the law's bits
// inverted.
uint8_t Character(const Law& law, bool positive, const Interval& interval) {
  const int plain = (positive ? 0x80 : 0) | (interval.segment << 4) | interval.step;
  return static_cast<uint8_t>(plain ^ law.flipMask);
}

// The decoder's value for an interval: its middle, except the mu-law's
// first interval, which decodes to 0.
double Middle(const Interval& interval) {
  return interval.low == 0 && interval.high == 1 ? 0 : (interval.low + interval.high) / 2;
}

using Encoder = uint8_t (*)(int16_t);
using Decoder = int16_t (*)(uint8_t);

void CheckEveryInput(const Law& law, Encoder encode, Decoder decode) {
  const int half = 1 << (law.linearBits - 1);
  const int shift = 16 - law.linearBits;
  int wrong = 0;
  for (int linear = -half; linear < half; ++linear) {
    // A negative input counts from -1: its magnitude is the one's complement.
    const bool positive = linear >= 0;
    const int magnitude = positive ? linear : -linear - 1;
    const Interval interval = Find(law, magnitude);
    const uint8_t expected = Character(law, positive, interval);
    // Every 16-bit sample with these top bits gives the same code.
    for (int low = 0; low < (1 << shift); ++low) {
      const int16_t sample = static_cast<int16_t>(linear * (1 << shift) + low);
      const uint8_t code = encode(sample);
      if (code != expected && ++wrong <= 5) {
        ADD_FAILURE() << law.name << " input " << linear << " (sample " << sample << "): code 0x" << std::hex
                      << int(code) << ", the table gives 0x" << int(expected);
      }
    }
    const double value = (positive ? 1 : -1) * Middle(interval) * (1 << shift);
    if (decode(expected) != value && ++wrong <= 5) {
      ADD_FAILURE() << law.name << " code 0x" << std::hex << int(expected) << std::dec << " decodes to "
                    << decode(expected) << ", the table gives " << value;
    }
  }
  EXPECT_EQ(wrong, 0) << law.name;
}

TEST(G711, MuLawCodesEveryFourteenBitInputAsTheTableDoes) {
  CheckEveryInput(kMuLaw, static_cast<Encoder>(EncodeMuLaw), DecodeMuLaw);
}

TEST(G711, ALawCodesEveryThirteenBitInputAsTheTableDoes) {
  CheckEveryInput(kALaw, static_cast<Encoder>(EncodeALaw), DecodeALaw);
}

// Codes every receiver knows by heart: the silence of each law and the
// largest values.
TEST(G711, WellKnownCodes) {
  struct Case {
    int16_t sample;
    uint8_t mu, a;
  } cases[] = {{0, 0xFF, 0xD5}, {-1, 0x7F, 0x55}, {32767, 0x80, 0xAA}, {-32768, 0x00, 0x2A}};
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeMuLaw(c.sample), c.mu) << c.sample;
    EXPECT_EQ(EncodeALaw(c.sample), c.a) << c.sample;
  }
}

TEST(G711, BlockEncodersCodeEachSample) {
  const int16_t samples[] = {0, 1000, -1000, 32767};
  const std::vector<uint8_t> mu = EncodeMuLaw(std::span<const int16_t>(samples));
  const std::vector<uint8_t> a = EncodeALaw(std::span<const int16_t>(samples));
  ASSERT_EQ(mu.size(), 4u);
  ASSERT_EQ(a.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(mu[i], EncodeMuLaw(samples[i]));
    EXPECT_EQ(a[i], EncodeALaw(samples[i]));
  }
}

}  // namespace
}  // namespace qom
