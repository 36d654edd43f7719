// The time the players go by: when an armed start is due and when a lost
// device is looked for again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace qom {

class PlayerClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~PlayerClock() = default;
  virtual TimePoint Now() = 0;
  // Waits on wake, with hold locked, until done() holds or this clock reaches
  // deadline. done is checked with hold locked, as wake's predicate.
  virtual void WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& hold,
                         TimePoint deadline, const std::function<bool()>& done) = 0;
};

// The machine's steady clock.
class SteadyPlayerClock final : public PlayerClock {
 public:
  TimePoint Now() override { return std::chrono::steady_clock::now(); }
  void WaitUntil(std::condition_variable& wake, std::unique_lock<std::mutex>& hold, TimePoint deadline,
                 const std::function<bool()>& done) override {
    wake.wait_until(hold, deadline, done);
  }
};

// How the players of a slot keep time.
struct PlayerTiming {
  std::shared_ptr<PlayerClock> clock = std::make_shared<SteadyPlayerClock>();
  // How often a playback whose device went away looks for it again.
  std::chrono::milliseconds reopenInterval = std::chrono::seconds(1);
};

}  // namespace qom
