// Finds where a recorded sound drops out: stretches inside it that stay
// under a level, as a device that ran dry puts them between two pieces of
// music. Used by the tests and benchmarks that listen at the sound card.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace qom::test {

struct QuietGap {
  size_t begin = 0;   // the first quiet sample
  size_t length = 0;  // in samples
  bool operator==(const QuietGap&) const = default;
};

// The first and one past the last sample at or over level; {0, 0} when none.
struct SoundSpan {
  size_t begin = 0;
  size_t end = 0;
};

inline SoundSpan FindSound(std::span<const int16_t> samples, int level) {
  SoundSpan span;
  bool found = false;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(int(samples[i])) < level) continue;
    if (!found) span.begin = i;
    found = true;
    span.end = i + 1;
  }
  return span;
}

// The runs of at least minLength samples under level between the sound's
// first and last loud sample. A pure tone passes under the level for a few
// samples at each zero crossing; minLength must be longer than that.
inline std::vector<QuietGap> QuietGaps(std::span<const int16_t> samples, int level, size_t minLength) {
  std::vector<QuietGap> gaps;
  const SoundSpan sound = FindSound(samples, level);
  size_t quietFrom = sound.begin;
  for (size_t i = sound.begin; i < sound.end; ++i) {
    if (std::abs(int(samples[i])) < level) continue;
    if (i - quietFrom >= minLength) gaps.push_back({quietFrom, i - quietFrom});
    quietFrom = i + 1;
  }
  return gaps;
}

// The gaps of a sound made of repetitions of fileSamples each, beginning at
// soundBegin, split into those at a seam (beginning within window of where
// one is due) and those inside a repetition. Each seam is looked for a
// file's length after the end of the last silence found at one, the
// silences between pushing it later, so that sound lost around a seam does
// not shift the seams after it.
struct SeamSplit {
  std::vector<QuietGap> atSeams;
  std::vector<QuietGap> inside;
};

inline SeamSplit SplitAtSeams(const std::vector<QuietGap>& gaps, size_t soundBegin, size_t fileSamples,
                              size_t window) {
  SeamSplit split;
  size_t nextSeam = soundBegin + fileSamples;
  for (const QuietGap& gap : gaps) {
    while (gap.begin > nextSeam + window) nextSeam += fileSamples;
    const bool seam = gap.begin + window >= nextSeam;
    (seam ? split.atSeams : split.inside).push_back(gap);
    nextSeam = seam ? gap.begin + gap.length + fileSamples : nextSeam + gap.length;
  }
  return split;
}

}  // namespace qom::test
