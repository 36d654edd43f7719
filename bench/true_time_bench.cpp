// True time against simulated time servers: how far the program's clock
// is from the server's minute after a sync with the PC's clock 20 s slow,
// over paths of random delay and asymmetry (what the bell's onset adds to
// the armed player's own), and how far it has gone after a simulated day
// without network with the PC's clock 100 ppm off, with and without the
// rate estimate. The figures are the counters; the time is that of a sync.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "timesync/sim_network.h"
#include "timesync/time_sync.h"

namespace qom {
namespace {

constexpr int64_t kSecondUs = 1000000;
constexpr int64_t kHourUs = 3600 * kSecondUs;

class NoLog : public LogSink {
 public:
  void AppendLog(const std::string&) override {}
};

struct Rig {
  explicit Rig(int64_t pcErrorUs) : pc(pcErrorUs), network(pc), trueClock(pc) {
    sync = std::make_unique<TimeSync>(TimeSyncParts{network, pc, pc, trueClock, log,
                                                    [this](int ms) {
                                                      pc.Pass(int64_t{ms} * 1000);
                                                      return true;
                                                    },
                                                    [](const TimeSyncState&) {}},
                                      TimeSyncState{});
    network.Add("127.0.0.1", 12300, 0);
    sync->SetServers(ParseTimeServers("127.0.0.1:12300"));
  }
  // The program's clock minus true time, in ms.
  double ErrorMs() const {
    return static_cast<double>(LocalMs(trueClock.Now()) - (pc.trueUs / 1000 + fakes::kZoneMs));
  }

  fakes::SimPc pc;
  fakes::SimNetwork network;
  TrueClock trueClock;
  NoLog log;
  std::unique_ptr<TimeSync> sync;
};

void BM_SyncWithThePcTwentySecondsSlow(benchmark::State& state) {
  std::mt19937 random(21);
  std::uniform_int_distribution<int64_t> delayUs(2000, 60000);
  std::vector<double> errors;
  for (auto _ : state) {
    Rig rig(-20 * kSecondUs);
    fakes::SimServer& server = rig.network.servers["127.0.0.1:12300"];
    server.outUs = delayUs(random);
    server.backUs = delayUs(random);
    rig.sync->RunSync();
    errors.push_back(std::abs(rig.ErrorMs()));
  }
  std::sort(errors.begin(), errors.end());
  state.counters["median_error_ms"] = errors[errors.size() / 2];
  state.counters["max_error_ms"] = errors.back();
}
BENCHMARK(BM_SyncWithThePcTwentySecondsSlow)->Unit(benchmark::kMicrosecond);

void BM_ADayWithoutNetworkAt100Ppm(benchmark::State& state) {
  double withRate = 0, withoutRate = 0;
  for (auto _ : state) {
    Rig rig(-20 * kSecondUs);
    // Hourly syncs for six hours while the PC's clock loses 100 ppm (0.36 s an hour).
    for (int hour = 0; hour < 6; ++hour) {
      rig.sync->RunSync();
      rig.network.DropInFlight();
      rig.pc.Pass(kHourUs);
      rig.pc.errorUs -= 360000;
    }
    rig.sync->RunSync();
    const std::optional<ClockCorrection> correction = rig.trueClock.Correction();
    // Then a day with the server gone.
    rig.network.servers["127.0.0.1:12300"].answers = false;
    rig.network.DropInFlight();
    rig.pc.Pass(24 * kHourUs);
    rig.pc.errorUs -= 24 * 360000;
    withRate = std::abs(rig.ErrorMs());
    rig.trueClock.SetCorrection(ClockCorrection{correction->last, 0.0});
    withoutRate = std::abs(rig.ErrorMs());
  }
  state.counters["error_after_a_day_ms"] = withRate;
  state.counters["error_without_the_rate_ms"] = withoutRate;
}
BENCHMARK(BM_ADayWithoutNetworkAt100Ppm)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qom
