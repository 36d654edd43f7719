// Interleaved PCM of any channel count mixed down to one channel: the
// mean of the channels, kept as float so nothing clips or rounds before
// the resampler.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qom {

// A channel count below 1 gives nothing; a last partial frame is dropped.
std::vector<float> MixToMono(std::span<const int16_t> interleaved, int channels);

}  // namespace qom
