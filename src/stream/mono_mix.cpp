/*
 * Walks the samples frame by frame, summing each frame in float and dividing by the channel count,
 * so 100 and 201 give 150.5.
 */
#include "stream/mono_mix.h"

namespace qom {

std::vector<float> MixToMono(std::span<const int16_t> interleaved, int channels) {
  if (channels < 1) return {};
  const size_t width = static_cast<size_t>(channels);
  const size_t frames = interleaved.size() / width;
  std::vector<float> mono(frames);
  for (size_t f = 0; f < frames; ++f) {
    float sum = 0;
    for (size_t c = 0; c < width; ++c) sum += interleaved[f * width + c];
    mono[f] = sum / static_cast<float>(channels);
  }
  return mono;
}

}  // namespace qom
