// The stream's samples at the task's volume: the level (0 to 1, as the
// task's volume cell gives it) scales the amplitude, and the result is
// rounded and clipped to 16 bits. The session volume of this PC never
// reaches the network.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qom {

// A level outside 0..1 is taken as the nearer end.
std::vector<int16_t> ScaleToPcm16(std::span<const float> samples, float level);

}  // namespace qom
