/*
 * Applies one gain to samples that are already on the 16-bit scale, then rounds and clips them.
 */
#include "stream/volume_scale.h"

#include <algorithm>
#include <cmath>

namespace qom {

std::vector<int16_t> ScaleToPcm16(std::span<const float> samples, float level) {
  // NaN would pass through std::clamp, so it is made silence first.
  const float gain = std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f);
  std::vector<int16_t> out(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    const float v = std::round(samples[i] * gain);
    out[i] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
  }
  return out;
}

}  // namespace qom
