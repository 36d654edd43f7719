// A stream clock and waiter for tests: a wait moves the clock to the time
// asked for at once, so a stream of any length runs in no real time.
#pragma once

#include <atomic>
#include <cstdint>

#include "stream/stream_runner.h"
#include "stream/zone_stream.h"

namespace qom::test {

class JumpingClock : public StreamClock {
 public:
  explicit JumpingClock(int64_t start) : now(start) {}
  int64_t NowUs() const override { return now; }
  int64_t UnixMicros() const override { return now + 1'700'000'000'000'000; }
  std::atomic<int64_t> now;
};

class JumpingWaiter : public StreamWaiter {
 public:
  explicit JumpingWaiter(JumpingClock& clock) : _clock(clock) {}
  bool WaitUntil(int64_t untilUs) override {
    if (_woken) return false;
    if (untilUs > _clock.now) _clock.now = untilUs;
    ++waits;
    return true;
  }
  void Wake() override { _woken = true; }
  std::atomic<int> waits{0};

 private:
  JumpingClock& _clock;
  std::atomic<bool> _woken{false};
};

}  // namespace qom::test
