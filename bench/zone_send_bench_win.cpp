// How evenly the zones' packets leave and what they cost: one PCMU stream
// and then sixty-four, each to a port of 127.0.0.1, on the real sockets,
// clock and high-resolution timer, for a given time (five minutes by
// default). Prints the send jitter (each packet's lateness against its
// time: median, 99th percentile, largest) and the process's CPU time per
// second of stream. Asserts nothing.
//
//   zone_send_bench_win [seconds=300]
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "stream/stream_runner.h"
#include "stream/stream_session.h"
#include "stream/timer_stream_waiter_win.h"
#include "stream/winsock_sender_win.h"

namespace qom {
namespace {

// The real sockets, with each RTP send's lateness against its packet's
// time noted (the stream's own schedule: first send plus k times 20 ms).
class TimedSender : public DatagramSender {
 public:
  TimedSender(const StreamClock& clock, int64_t firstUs) : _clock(clock), _firstUs(firstUs) {}
  std::string Open(size_t target, const StreamTarget& to) override { return _inner.Open(target, to); }
  std::string Send(size_t target, StreamSend::Port port, std::span<const uint8_t> bytes) override {
    if (port == StreamSend::Port::Rtp) {
      const int64_t now = _clock.NowUs();
      const uint64_t k = _count[target]++;
      late.push_back(double(now - (_firstUs + int64_t(k) * kPacketIntervalUs)) / 1000.0);
    }
    return _inner.Send(target, port, bytes);
  }
  void Close(size_t target) override { _inner.Close(target); }
  std::vector<double> late;

 private:
  WinsockDatagramSender _inner;
  const StreamClock& _clock;
  int64_t _firstUs;
  std::map<size_t, uint64_t> _count;
};

double CpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& t) { return double(uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime) / 1e7; };
  return seconds(kernel) + seconds(user);
}

void Run(size_t zones, int seconds) {
  PerformanceCounterStreamClock clock;
  const int64_t minuteUs = clock.NowUs() + 500'000;
  TimedSender sender(clock, minuteUs);
  std::map<StreamCodec, CodedMusic> music{
      {StreamCodec::Pcmu, std::make_shared<std::vector<uint8_t>>(size_t(8000) * size_t(seconds), 0xFF)}};
  std::vector<StreamTarget> targets;
  for (size_t z = 0; z < zones; ++z) {
    targets.push_back({"z", 0x7F000001, static_cast<uint16_t>(52000 + 2 * z), StreamCodec::Pcmu, 1, 0});
  }
  const double cpuBefore = CpuSeconds();
  {
    StreamRunner runner(std::make_unique<StreamSession>(clock, sender, targets, music, 1, minuteUs, nullptr),
                        std::make_unique<TimerStreamWaiter>(clock));
    runner.Join();
  }
  const double cpu = CpuSeconds() - cpuBefore;
  std::vector<double> late = sender.late;
  std::sort(late.begin(), late.end());
  if (late.empty()) return;
  std::printf("%zu zone(s), %d s: send lateness median %.2f ms, 99th percentile %.2f ms, largest %.2f ms; "
              "CPU %.2f ms per second of stream\n",
              zones, seconds, late[late.size() / 2], late[late.size() * 99 / 100], late.back(),
              cpu * 1000 / seconds);
}

}  // namespace
}  // namespace qom

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  qom::Run(1, seconds);
  qom::Run(64, seconds);
  return 0;
}
