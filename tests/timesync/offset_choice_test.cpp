// Which answer of a sync is used: the best of a server's tries, and the
// false-ticker rule among servers.
#include "timesync/offset_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace qom {
namespace {

// Covers two steps that narrow many answers to one. KeepBest folds a server's tries into an
// optional best sample, and ChooseOffset picks one server from the samples of several. Both go by
// the shortest round trip, but with several servers an offset competes only when another lies
// within 100 ms of it, so the choice can come back empty.
constexpr int64_t kMs = 1000;

TEST(OffsetChoice, AServerKeepsTheAnswerWithTheSmallestRoundTrip) {
  std::optional<SntpSample> best;
  for (const SntpSample& sample : {SntpSample{30 * kMs, 80 * kMs}, SntpSample{12 * kMs, 20 * kMs},
                                   SntpSample{50 * kMs, 90 * kMs}, SntpSample{11 * kMs, 20 * kMs}}) {
    KeepBest(best, sample);
  }
  ASSERT_TRUE(best);
  EXPECT_EQ(best->offsetUs, 12 * kMs);  // the first of the two equally short
  EXPECT_EQ(best->roundTripUs, 20 * kMs);
}

TEST(OffsetChoice, AnOffsetNoOtherServerConfirmsWithin100MsIsNotUsed) {
  struct Case {
    const char* what;
    std::vector<ServerSample> servers;
    std::optional<std::string> chosen;
  };
  // In the false-ticker case b has the shortest round trip, 5 ms, but sits 5 s from the others; a
  // and c are 50 ms apart and confirm each other, so c wins with 30 ms against 40.
  const Case cases[] = {
      {"one server: its answer, however far", {{"a", {-3600000 * kMs, 40 * kMs}}}, "a"},
      {"three agree: the shortest round trip",
       {{"a", {20000 * kMs, 40 * kMs}}, {"b", {20030 * kMs, 15 * kMs}}, {"c", {19990 * kMs, 60 * kMs}}}, "b"},
      {"a false ticker with the shortest round trip is left out",
       {{"a", {20000 * kMs, 40 * kMs}}, {"b", {25000 * kMs, 5 * kMs}}, {"c", {20050 * kMs, 30 * kMs}}}, "c"},
      {"confirmed at exactly 100 ms",
       {{"a", {0, 40 * kMs}}, {"b", {100 * kMs, 30 * kMs}}, {"c", {900 * kMs, 1 * kMs}}}, "b"},
      {"101 ms apart confirm nothing", {{"a", {0, 40 * kMs}}, {"b", {101 * kMs, 30 * kMs}}}, std::nullopt},
      {"three that all disagree",
       {{"a", {0, 40 * kMs}}, {"b", {500 * kMs, 30 * kMs}}, {"c", {-500 * kMs, 10 * kMs}}}, std::nullopt},
      {"no answer at all", {}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<ServerSample> chosen = ChooseOffset(c.servers);
    // ASSERT ends the test on a mismatch, so *c.chosen below is read only when it holds a value.
    ASSERT_EQ(chosen.has_value(), c.chosen.has_value()) << c.what;
    if (chosen) {
      EXPECT_EQ(chosen->server, *c.chosen) << c.what;
    }
  }
}

}  // namespace
}  // namespace qom
