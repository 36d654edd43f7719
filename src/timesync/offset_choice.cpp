/*
 * Picks by shortest round trip, first among samples, then among servers whose offsets agree
 * pairwise.
 */
#include "timesync/offset_choice.h"

#include <cstdlib>

namespace qom {

void KeepBest(std::optional<SntpSample>& best, const SntpSample& sample) {
  if (!best || sample.roundTripUs < best->roundTripUs) best = sample;
}

std::optional<ServerSample> ChooseOffset(const std::vector<ServerSample>& perServer) {
  if (perServer.size() == 1) return perServer.front();
  std::optional<ServerSample> chosen;
  for (size_t i = 0; i < perServer.size(); ++i) {
    bool confirmed = false;
    for (size_t j = 0; j < perServer.size() && !confirmed; ++j) {
      // Agreement is not transitive: with offsets 0, 80000 and 160000 the middle one confirms both
      // others, so all three stay candidates.
      confirmed = j != i && std::llabs(perServer[i].sample.offsetUs - perServer[j].sample.offsetUs) <= kFalseTickerUs;
    }
    if (confirmed && (!chosen || perServer[i].sample.roundTripUs < chosen->sample.roundTripUs)) chosen = perServer[i];
  }
  return chosen;
}

}  // namespace qom
