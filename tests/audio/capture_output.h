// An audio output that plays nothing and records what it is handed, with the
// moment of each hand-over, so playback can be checked without a sound card.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "audio/player.h"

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
};

}  // namespace qom
