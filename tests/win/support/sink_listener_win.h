// Listens to the sink through the default recording device, which with a
// PulseAudio null sink is the sink's monitor. Shared by the tests and the
// benchmarks that hear the player at the sound card.
#pragma once

#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace qom::test {

constexpr int kSinkRate = 44100;
constexpr DWORD kSinkPatienceMs = 20000;  // a deadline against hanging only

// Records the default input (mono, 16 bit) on a thread of its own.
class SinkListener {
 public:
  ~SinkListener() { Stop(); }

  bool Start() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = kSinkRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = kSinkRate * 2;
    _event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (waveInOpen(&_device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(_event), 0,
                   CALLBACK_EVENT) != MMSYSERR_NOERROR) {
      _device = nullptr;
      CloseHandle(_event);
      return false;
    }
    for (Piece& piece : _pieces) {
      piece.header.lpData = reinterpret_cast<LPSTR>(piece.samples.data());
      piece.header.dwBufferLength = sizeof piece.samples;
      waveInPrepareHeader(_device, &piece.header, sizeof piece.header);
      waveInAddBuffer(_device, &piece.header, sizeof piece.header);
    }
    _running = true;
    _thread = std::thread([this] { Collect(); });
    waveInStart(_device);
    return true;
  }

  void Stop() {
    if (!_device) return;
    _running = false;
    SetEvent(_event);
    if (_thread.joinable()) _thread.join();
    waveInReset(_device);
    for (Piece& piece : _pieces) waveInUnprepareHeader(_device, &piece.header, sizeof piece.header);
    waveInClose(_device);
    _device = nullptr;
    CloseHandle(_event);
  }

  size_t Size() {
    std::lock_guard<std::mutex> hold(_lock);
    return _recorded.size();
  }
  std::vector<int16_t> Since(size_t from) {
    std::lock_guard<std::mutex> hold(_lock);
    if (from >= _recorded.size()) return {};
    return std::vector<int16_t>(_recorded.begin() + from, _recorded.end());
  }

  // Waits until the last `window` samples are all loud (RMS over `level`)
  // or all quiet; false at the deadline.
  bool WaitUntil(bool loud, size_t window, double level) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kSinkPatienceMs) {
      {
        std::lock_guard<std::mutex> hold(_lock);
        if (_recorded.size() >= window) {
          double sum = 0;
          for (size_t i = _recorded.size() - window; i < _recorded.size(); ++i) {
            sum += double(_recorded[i]) * _recorded[i];
          }
          const double rms = std::sqrt(sum / window);
          if (loud ? rms > level : rms < level) return true;
        }
      }
      Sleep(10);
    }
    return false;
  }

 private:
  struct Piece {
    std::array<int16_t, kSinkRate / 50> samples{};  // 20 ms
    WAVEHDR header{};
  };

  void Collect() {
    while (_running) {
      WaitForSingleObject(_event, 100);
      for (Piece& piece : _pieces) {
        if (!(piece.header.dwFlags & WHDR_DONE) || !_running) continue;
        {
          std::lock_guard<std::mutex> hold(_lock);
          _recorded.insert(_recorded.end(), piece.samples.begin(),
                           piece.samples.begin() + piece.header.dwBytesRecorded / 2);
        }
        piece.header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
        waveInAddBuffer(_device, &piece.header, sizeof piece.header);
      }
    }
  }

  HWAVEIN _device = nullptr;
  HANDLE _event = nullptr;
  std::array<Piece, 16> _pieces{};
  std::thread _thread;
  std::atomic<bool> _running{false};
  std::mutex _lock;
  std::vector<int16_t> _recorded;
};

}  // namespace qom::test
