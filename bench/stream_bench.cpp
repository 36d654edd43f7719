// What the network streams cost the CPU: making one start's music ready
// (three minutes of 44.1 kHz stereo mixed, resampled and coded for G.711
// and G.722), and laying out and packing five minutes of stream for one
// zone and for sixty-four (a clock that jumps, a sender that drops the
// datagrams: the cost of the core, not of the network), and of a looped
// G.722 stream for one zone and for sixty-four, whose later passes are
// coded on as they are sent, once for all the zones. Prints figures;
// asserts nothing.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "stream/jumping_waiter.h"
#include "stream/stream_music.h"
#include "stream/stream_session.h"
#include "stream/tone_measure.h"

namespace qom {
namespace {

StreamMusic ThreeMinutes() {
  StreamMusic music;
  for (int second = 0; second < 180; ++second) {
    PcmChunk chunk;
    chunk.format = {44100, 2};
    for (int16_t s : test::Tone(440 + second, 12000, 44100, 44100)) chunk.samples.insert(chunk.samples.end(), {s, s});
    music.Add(chunk);
  }
  return music;
}

void BM_PrepareThreeMinutes(benchmark::State& state) {
  const StreamMusic music = ThreeMinutes();
  const std::vector<StreamCodec> codecs =
      state.range(0) == 0 ? std::vector<StreamCodec>{StreamCodec::Pcmu} : std::vector<StreamCodec>{StreamCodec::G722};
  for (auto _ : state) benchmark::DoNotOptimize(music.Encode(codecs, 0.8f));
  state.SetLabel(state.range(0) == 0 ? "PCMU" : "G722");
}

class DroppingSender : public DatagramSender {
 public:
  std::string Open(size_t, const StreamTarget&) override { return ""; }
  std::string Send(size_t, StreamSend::Port, std::span<const uint8_t> bytes) override {
    benchmark::DoNotOptimize(bytes.data());
    return "";
  }
  void Close(size_t) override {}
};

// Five minutes of stream (15,000 packets a zone).
void BM_FiveMinutesOfZones(benchmark::State& state) {
  const size_t zones = static_cast<size_t>(state.range(0));
  std::map<StreamCodec, CodedMusic> music{
      {StreamCodec::Pcmu, std::make_shared<std::vector<uint8_t>>(8000 * 300, 0xFF)}};
  std::vector<StreamTarget> targets;
  for (size_t z = 0; z < zones; ++z) {
    targets.push_back({"z", 0x7F000001, static_cast<uint16_t>(50000 + 2 * z), StreamCodec::Pcmu, 1, int32_t(z % 5) * 100});
  }
  DroppingSender sender;
  for (auto _ : state) {
    test::JumpingClock clock(0);
    StreamSession session(clock, sender, targets, music, 1, 1'000'000, nullptr);
    while (const std::optional<int64_t> next = session.Pump()) clock.now = std::max<int64_t>(clock.now, *next);
  }
  state.counters["packets"] = benchmark::Counter(double(zones) * 15000, benchmark::Counter::kIsIterationInvariant);
}

// Five minutes of G.722 zones whose one-minute music loops five times:
// the passes after the first are coded on as they are sent, from the state
// the pass before ended in, once for all the zones ("passes": how many were
// coded in each run; the first pass is made ready before, outside the time).
void BM_FiveMinutesOfLoopedG722(benchmark::State& state) {
  const size_t zones = static_cast<size_t>(state.range(0));
  StreamMusic minute;
  PcmChunk chunk;
  chunk.format = {16000, 1};
  chunk.samples = test::Tone(440, 12000, 16000, 16000 * 60);
  minute.Add(chunk);
  const StreamCodec codecs[] = {StreamCodec::G722};
  std::vector<StreamTarget> targets;
  for (size_t z = 0; z < zones; ++z) {
    targets.push_back({"z", 0x7F000001, static_cast<uint16_t>(50000 + 2 * z), StreamCodec::G722, 1, 0});
  }
  DroppingSender sender;
  size_t passes = 0;
  for (auto _ : state) {
    // Each run a fresh coding, so no run reads the passes one before coded.
    state.PauseTiming();
    const std::map<StreamCodec, CodedMusic> music = minute.Encode(codecs, 0.8f);
    state.ResumeTiming();
    test::JumpingClock clock(0);
    StreamSession session(clock, sender, targets, music, 5, 1'000'000, nullptr);
    while (const std::optional<int64_t> next = session.Pump()) clock.now = std::max<int64_t>(clock.now, *next);
    passes += music.at(StreamCodec::G722).LaterPassesCoded();
  }
  state.counters["packets"] = benchmark::Counter(double(zones) * 15000, benchmark::Counter::kIsIterationInvariant);
  state.counters["passes"] = benchmark::Counter(double(passes), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_PrepareThreeMinutes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiveMinutesOfLoopedG722)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiveMinutesOfZones)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qom

BENCHMARK_MAIN();
