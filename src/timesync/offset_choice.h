// Which of the answers of one sync is used: per server the one with the
// smallest round trip, and among servers those another server confirms.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "timesync/sntp_packet.h"

namespace qom {

// Two servers confirm each other when their offsets differ by no more.
inline constexpr int64_t kFalseTickerUs = 100000;

struct ServerSample {
  std::string server;  // as the log names it
  SntpSample sample;
};

// A server's best answer so far: the one with the smallest round trip.
void KeepBest(std::optional<SntpSample>& best, const SntpSample& sample);

// One server: its answer. Two or more: each offset no other server confirms
// within kFalseTickerUs is a false ticker and left out; of the rest, the one
// with the smallest round trip. None when nothing is left.
std::optional<ServerSample> ChooseOffset(const std::vector<ServerSample>& perServer);

}  // namespace qom
