/*
 * Stands in for a sound device: the outputs made by Factory take samples from a player's thread
 * while a test's thread reads what arrived and decides when calls block. Everything the outputs
 * share lives in the recorder under one lock, and one condition variable wakes both sides, so each
 * wait checks its own condition again. A write passes the pause and hold gate, is recorded and
 * counted, and with a simulated device then queues until PlayDevice makes room. Stop ends an
 * output's waits for good.
 */
#include "audio/capture_output.h"

#include <algorithm>
#include <memory>

namespace qom {

// Behaves like a device with endless buffer room: Write returns at once
// unless the output is paused or the recorder holds it. A paused output
// keeps every Write and Drain waiting until it is stopped, as a paused
// device never frees its buffers. With a simulated device, Write and Drain
// also wait for it as a device's buffers make them wait.
class CaptureRecorder::Output final : public AudioOutput {
 public:
  Output(CaptureRecorder& recorder, int id) : _recorder(recorder), _id(id) {}

  bool Open(const PcmFormat& format) override {
    std::lock_guard<std::mutex> hold(_recorder._lock);
    // A stopped output cannot be opened again; a player needs a new one from the factory.
    if (_stopped || _recorder._openFails) return false;
    _format = format;
    _open = true;
    ++_recorder._openCount;
    return true;
  }

  bool Write(std::span<const int16_t> samples) override {
    std::unique_lock<std::mutex> hold(_recorder._lock);
    // The wait comes first because it gives up the lock: _open and _writesFail may change
    // meanwhile and must be read afterwards.
    if (!WaitWhileBlocked(hold) || !_open || _recorder._writesFail) return false;
    CaptureRecorder& r = _recorder;
    if (r._samples.size() < r._keepSamples) {
      // Keeps only what still fits: with a limit of 10 and 8 kept, a write of 5 adds 2 samples.
      // Its entry in _writes still carries the full count of 5.
      const size_t keep = std::min(samples.size(), r._keepSamples - r._samples.size());
      r._samples.insert(r._samples.end(), samples.begin(), samples.begin() + keep);
      r._writes.push_back({_id, _format, r._sampleCount, samples.size(), Clock::now()});
    }
    // Grows after the entry is stored, so the entry's offset is the position of its first sample.
    r._sampleCount += samples.size();
    r._changed.notify_all();
    if (r._deviceRoom == 0) return true;
    // Queued in order, as far as the device has room.
    for (size_t left = samples.size(); left > 0;) {
      // With room for 100, a write of 250 queues 100 and waits; each PlayDevice(100) frees room
      // for the next part, 100 and then 50. Returning false on a stop leaves the rest unqueued,
      // though it is already recorded.
      const size_t part = std::min(left, r._deviceRoom - (r._accepted - r._played));
      r._accepted += part;
      left -= part;
      if (left > 0 && !WaitForDevice(hold, [&] { return r._accepted - r._played < r._deviceRoom; })) {
        return false;
      }
    }
    return true;
  }

  bool Drain() override {
    std::unique_lock<std::mutex> hold(_recorder._lock);
    CaptureRecorder& r = _recorder;
    if (!WaitWhileBlocked(hold) || r._writesFail) return false;
    return r._deviceRoom == 0 || WaitForDevice(hold, [&] { return r._accepted == r._played; });
  }

  // Wakes nobody, since a pause lets no waiting call go on.
  void Pause() override {
    std::lock_guard<std::mutex> hold(_recorder._lock);
    _paused = true;
    ++_recorder._pauseCount;
  }

  void Stop() override {
    std::lock_guard<std::mutex> hold(_recorder._lock);
    // Repeated stops count once, unlike repeated closes.
    if (!_stopped) ++_recorder._stopCount;
    _stopped = true;
    _recorder._changed.notify_all();
  }

  void Close() override {
    std::lock_guard<std::mutex> hold(_recorder._lock);
    ++_recorder._closeCount;
    _open = false;
    // A closed device drops what it still held.
    _recorder._played = _recorder._accepted;
  }

 private:
  // Waits until ready() (the device played enough); false once stopped.
  template <typename Ready>
  bool WaitForDevice(std::unique_lock<std::mutex>& hold, Ready ready) {
    CaptureRecorder& r = _recorder;
    while (!_stopped && !ready()) {
      // Set again on every turn: PlayDevice clears it, and if what it played was not enough, the
      // flag tells the test that the feeder is waiting once more.
      r._feederWaits = true;
      r._changed.notify_all();
      r._changed.wait(hold);
    }
    r._feederWaits = false;
    return !_stopped;
  }

  // False once stopped.
  bool WaitWhileBlocked(std::unique_lock<std::mutex>& hold) {
    CaptureRecorder& r = _recorder;
    // Compares the total before the write, over all outputs, so a write is never split: after
    // HoldAfter(100), writes of 60 pass at 0 and 60, and the third blocks at 120.
    auto held = [&] { return r._holding && r._sampleCount >= r._holdAt; };
    bool counted = false;
    while (!_stopped && (_paused || held())) {
      // counted makes each blocked call add to _held once, however often it wakes, and pairs that
      // with the one decrement after the loop.
      if (held() && !counted) {
        ++r._held;
        counted = true;
        r._changed.notify_all();
      }
      r._changed.wait(hold);
    }
    if (counted) --r._held;
    return !_stopped;
  }

  CaptureRecorder& _recorder;
  const int _id;
  PcmFormat _format;
  bool _open = false;
  bool _paused = false;
  bool _stopped = false;
};

CaptureRecorder::CaptureRecorder(size_t keepSamples) : _keepSamples(keepSamples) {}

AudioOutputFactory CaptureRecorder::Factory() {
  return [this]() -> std::unique_ptr<AudioOutput> {
    // The lock guards _outputsMade, which numbers the outputs from 0 even if several threads make
    // them.
    std::lock_guard<std::mutex> hold(_lock);
    return std::make_unique<Output>(*this, _outputsMade++);
  };
}

void CaptureRecorder::SetOpenFails(bool fails) {
  std::lock_guard<std::mutex> hold(_lock);
  _openFails = fails;
}

void CaptureRecorder::SetWritesFail(bool fails) {
  std::lock_guard<std::mutex> hold(_lock);
  _writesFail = fails;
}

void CaptureRecorder::HoldAfter(size_t samples) {
  std::lock_guard<std::mutex> hold(_lock);
  _holding = true;
  _holdAt = samples;
  // Wakes calls that already wait in a pause, so that they count as held too.
  _changed.notify_all();
}

void CaptureRecorder::ReleaseHold() {
  std::lock_guard<std::mutex> hold(_lock);
  _holding = false;
  _changed.notify_all();
}

void CaptureRecorder::SimulateDevice(size_t roomSamples) {
  std::lock_guard<std::mutex> hold(_lock);
  _deviceRoom = roomSamples;
  // Starts with an empty queue: samples written earlier are neither queued nor played. _played is
  // also the index in _samples of the next sample to play, so it starts at the total and not at 0.
  _accepted = _played = _sampleCount;
}

// Asked for 100 with 60 queued, it appends those 60 to _heard, notes a dry point at their end and
// adds 40 zeros. A step that takes exactly the last queued sample notes one too.
void CaptureRecorder::PlayDevice(size_t samples) {
  std::lock_guard<std::mutex> hold(_lock);
  const size_t fromQueue = std::min({samples, _accepted - _played, _samples.size() - std::min(_played, _samples.size())});
  _heard.insert(_heard.end(), _samples.begin() + static_cast<std::ptrdiff_t>(_played),
                _samples.begin() + static_cast<std::ptrdiff_t>(_played + fromQueue));
  _played += fromQueue;
  if (_accepted == _played) _dryPoints.push_back(_heard.size());
  _heard.insert(_heard.end(), samples - fromQueue, 0);
  // Cleared before the wake-up, so WaitUntilFeederWaits returns only after a feeder has looked at
  // the new room and found it too small.
  _feederWaits = false;
  _changed.notify_all();
}

bool CaptureRecorder::WaitUntilFeederWaits(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> hold(_lock);
  return _changed.wait_for(hold, timeout, [&] { return _feederWaits; });
}

// This and the other getters return copies made under the lock, so a test can look while a player
// is still writing.
std::vector<int16_t> CaptureRecorder::Heard() {
  std::lock_guard<std::mutex> hold(_lock);
  return _heard;
}

std::vector<size_t> CaptureRecorder::DryPoints() {
  std::lock_guard<std::mutex> hold(_lock);
  return _dryPoints;
}

// Goes by the total written, so it also works beyond the samples that are kept.
bool CaptureRecorder::WaitForSamples(size_t samples, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> hold(_lock);
  return _changed.wait_for(hold, timeout, [&] { return _sampleCount >= samples; });
}

// Sees calls blocked by HoldAfter; one blocked by a pause alone is not counted in _held and lets
// this time out.
bool CaptureRecorder::WaitUntilHeld(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> hold(_lock);
  return _changed.wait_for(hold, timeout, [&] { return _held > 0; });
}

size_t CaptureRecorder::SampleCount() {
  std::lock_guard<std::mutex> hold(_lock);
  return _sampleCount;
}

std::vector<int16_t> CaptureRecorder::Samples() {
  std::lock_guard<std::mutex> hold(_lock);
  return _samples;
}

std::vector<CaptureRecorder::Write> CaptureRecorder::Writes() {
  std::lock_guard<std::mutex> hold(_lock);
  return _writes;
}

int CaptureRecorder::OutputsMade() {
  std::lock_guard<std::mutex> hold(_lock);
  return _outputsMade;
}

int CaptureRecorder::CloseCount() {
  std::lock_guard<std::mutex> hold(_lock);
  return _closeCount;
}

int CaptureRecorder::OpenCount() {
  std::lock_guard<std::mutex> hold(_lock);
  return _openCount;
}

int CaptureRecorder::PauseCount() {
  std::lock_guard<std::mutex> hold(_lock);
  return _pauseCount;
}

int CaptureRecorder::StopCount() {
  std::lock_guard<std::mutex> hold(_lock);
  return _stopCount;
}

}  // namespace qom
