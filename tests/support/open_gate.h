// Holds a chosen open of a decoder until the test lets it go, so a test can
// act while the player is in the middle of opening a file (for instance
// between two repetitions). Decoder factories of the player tests pass
// every open through it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qom::fakes {

class OpenGate {
 public:
  explicit OpenGate(std::chrono::milliseconds patience) : _patience(patience) {}

  // The openNumber-th open (1-based, all paths) waits until ReleaseGate.
  void GateOpen(int openNumber) {
    std::lock_guard<std::mutex> hold(_lock);
    _gateAt = openNumber;
  }
  // True once the chosen open is waiting; false after the patience ran out.
  bool WaitUntilGated() {
    std::unique_lock<std::mutex> hold(_lock);
    return _changed.wait_for(hold, _patience, [&] { return _gated; });
  }
  void ReleaseGate() {
    std::lock_guard<std::mutex> hold(_lock);
    _gateAt = 0;
    _changed.notify_all();
  }
  int Opens() {
    std::lock_guard<std::mutex> hold(_lock);
    return _opens;
  }

 protected:
  // Every open passes here first.
  void PassGate() {
    std::unique_lock<std::mutex> hold(_lock);
    if (++_opens != _gateAt) return;
    _gated = true;
    _changed.notify_all();
    _changed.wait(hold, [&] { return _gateAt == 0; });
    _gated = false;
  }

 private:
  const std::chrono::milliseconds _patience;
  std::mutex _lock;
  std::condition_variable _changed;
  int _opens = 0;
  int _gateAt = 0;
  bool _gated = false;
};

}  // namespace qom::fakes
