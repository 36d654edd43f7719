// An audio output that plays nothing and records what it is handed, with the
// moment of each hand-over, so playback can be checked without a sound card.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "audio/pcm.h"

namespace qom {

// Shared by every output it makes; safe to use from any thread.
class CaptureRecorder {
 public:
  using Clock = std::chrono::steady_clock;

  struct Write {
    int output = 0;  // which output (0, 1, ... in the order they were made)
    PcmFormat format;
    size_t offset = 0;  // of the first sample among all samples ever written
    size_t count = 0;
    Clock::time_point at;
  };

  // Keeps the samples of at most keepSamples; later writes are still counted
  // and timed, so endless playback does not fill the memory.
  explicit CaptureRecorder(size_t keepSamples = 64u << 20);
  CaptureRecorder(const CaptureRecorder&) = delete;
  CaptureRecorder& operator=(const CaptureRecorder&) = delete;

  // Outputs that record here. The recorder must outlive them.
  AudioOutputFactory Factory();

  // Makes every later Open fail, as a machine without a sound device does.
  void SetOpenFails(bool fails);
  // Makes every Write and Drain fail while set, as a device that was
  // unplugged does; together with SetOpenFails until it is back.
  void SetWritesFail(bool fails);
  // Writes and drains block once this many samples have been written in all,
  // until ReleaseHold or a stop, so a test can catch a player mid-file.
  void HoldAfter(size_t samples);
  void ReleaseHold();

  // From now on the outputs behave like one sound device that holds at most
  // roomSamples queued samples and plays only when the test says: a Write
  // queues what fits and waits for room, a Drain waits until the queue is
  // empty. What is written is recorded as before; what the device plays, with
  // silence where it had nothing, is Heard().
  void SimulateDevice(size_t roomSamples);
  // The device plays samples: from the queue, then silence for the rest.
  // Each step that leaves the queue empty is a moment the device ran dry:
  // DryPoints() gives where in Heard() that happened. Needs the samples kept.
  void PlayDevice(size_t samples);
  // Waits until the player waits for the device (a Write for room, a Drain
  // for the queue to empty) since the last PlayDevice, or timeout.
  bool WaitUntilFeederWaits(std::chrono::milliseconds timeout);
  std::vector<int16_t> Heard();
  std::vector<size_t> DryPoints();

  // Waits until at least samples have been written, or timeout has passed.
  bool WaitForSamples(size_t samples, std::chrono::milliseconds timeout);
  // Waits until a Write or Drain is blocked by the hold, or timeout.
  bool WaitUntilHeld(std::chrono::milliseconds timeout);

  size_t SampleCount();
  std::vector<int16_t> Samples();  // the kept ones, in order
  std::vector<Write> Writes();     // those whose samples were kept
  int OutputsMade();
  int CloseCount();  // every Close call, repeated ones included
  int OpenCount();  // successful Open calls, reopens included
  int PauseCount();
  int StopCount();

 private:
  class Output;

  std::mutex _lock;
  std::condition_variable _changed;
  const size_t _keepSamples;
  bool _openFails = false;
  bool _writesFail = false;
  bool _holding = false;
  size_t _holdAt = 0;
  int _held = 0;  // calls blocked by the hold right now
  size_t _sampleCount = 0;
  std::vector<int16_t> _samples;
  std::vector<Write> _writes;
  int _outputsMade = 0;
  int _closeCount = 0;
  int _openCount = 0;
  int _pauseCount = 0;
  int _stopCount = 0;
  // The simulated device, when there is one.
  size_t _deviceRoom = 0;     // 0: no device, endless room
  size_t _accepted = 0;       // written samples that entered the queue
  size_t _played = 0;         // of those, the ones the device played
  bool _feederWaits = false;  // a Write or Drain waits for the device now
  std::vector<int16_t> _heard;
  std::vector<size_t> _dryPoints;
};

}  // namespace qom
