#include "audio/waveout_output_win.h"

#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/pcm_wave_format_win.h"
#include "common/unique_handle_win.h"

namespace qom {
namespace {

// A few short buffers: enough to ride out a busy moment of the feeding
// thread, short enough that a pause or a stop is heard at once anyway
// (waveOutPause and waveOutReset act on what is queued too).
constexpr size_t kBufferCount = 4;
constexpr DWORD kBufferMilliseconds = 60;
// Only a safety net: the device's event wakes the waits long before this.
constexpr DWORD kWaitSliceMilliseconds = 100;
// A playing device returns a buffer within its length; one that keeps a
// buffer this long has gone away (its driver stopped calling back), and the
// player then looks for a device anew.
constexpr ULONGLONG kStalledMilliseconds = 2000;

// Closing needs the buffers unprepared first; CloseDevice does that.
struct WaveOutTraits {
  using Handle = HWAVEOUT;
  static Handle None() { return nullptr; }
  static bool Close(Handle device) { return waveOutClose(device) == MMSYSERR_NOERROR; }
};

class WaveOutOutput final : public AudioOutput {
 public:
  WaveOutOutput() : _event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~WaveOutOutput() override { CloseDevice(); }
  WaveOutOutput(const WaveOutOutput&) = delete;
  WaveOutOutput& operator=(const WaveOutOutput&) = delete;

  bool Open(const PcmFormat& format) override;
  bool Write(std::span<const int16_t> samples) override;
  bool Drain() override;
  void Pause() override;
  void Stop() override;
  void Close() override { CloseDevice(); }

 private:
  struct Buffer {
    std::vector<uint8_t> data;
    WAVEHDR header{};
    size_t used = 0;         // bytes filled and not yet queued
    bool prepared = false;
    bool queued = false;     // handed to the device and maybe not done
  };

  bool WaitUntilFree(Buffer& buffer);
  bool Queue(Buffer& buffer);
  void CloseDevice();

  const KernelHandle _event;  // set by the device whenever a buffer is done
  std::mutex _deviceLock;  // waveOutWrite, Pause, Stop and Close one at a time
  UniqueHandle<WaveOutTraits> _device;
  std::atomic<bool> _stopped{false};
  std::atomic<bool> _paused{false};
  std::array<Buffer, kBufferCount> _buffers;
  size_t _current = 0;  // the buffer being filled
};

bool WaveOutOutput::Open(const PcmFormat& format) {
  CloseDevice();
  if (_stopped || !_event || format.sampleRate <= 0 || format.channels <= 0) return false;
  WAVEFORMATEX wave = PcmWaveFormat(format);
  HWAVEOUT device = nullptr;
  // No device, or none that takes this format: nothing will be heard.
  if (waveOutOpen(&device, WAVE_MAPPER, &wave, reinterpret_cast<DWORD_PTR>(_event.Get()), 0,
                  CALLBACK_EVENT) != MMSYSERR_NOERROR) {
    return false;
  }
  {
    std::lock_guard<std::mutex> hold(_deviceLock);
    _device.Reset(device);
  }
  const size_t bytes =
      std::max<size_t>(1, wave.nSamplesPerSec * kBufferMilliseconds / 1000) * wave.nBlockAlign;
  for (Buffer& buffer : _buffers) {
    buffer.data.assign(bytes, 0);
    buffer.header = {};
    buffer.header.lpData = reinterpret_cast<LPSTR>(buffer.data.data());
    buffer.header.dwBufferLength = static_cast<DWORD>(bytes);
    buffer.used = 0;
    buffer.queued = false;
    buffer.prepared =
        waveOutPrepareHeader(device, &buffer.header, sizeof buffer.header) == MMSYSERR_NOERROR;
    if (!buffer.prepared) {
      CloseDevice();
      return false;
    }
  }
  _current = 0;
  _paused = false;
  return true;
}

bool WaveOutOutput::Write(std::span<const int16_t> samples) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(samples.data());
  size_t left = samples.size_bytes();
  while (left > 0) {
    if (!_device) return false;
    Buffer& buffer = _buffers[_current];
    if (buffer.used == 0 && !WaitUntilFree(buffer)) return false;
    const size_t part = std::min(left, buffer.data.size() - buffer.used);
    std::memcpy(buffer.data.data() + buffer.used, bytes, part);
    buffer.used += part;
    bytes += part;
    left -= part;
    if (buffer.used == buffer.data.size()) {
      if (!Queue(buffer)) return false;
      _current = (_current + 1) % kBufferCount;
    }
  }
  return !_stopped;
}

bool WaveOutOutput::Drain() {
  if (!_device) return false;
  Buffer& partial = _buffers[_current];
  if (partial.used > 0) {
    if (!Queue(partial)) return false;
    _current = (_current + 1) % kBufferCount;
  }
  for (Buffer& buffer : _buffers) {
    if (!WaitUntilFree(buffer)) return false;
  }
  return true;
}

void WaveOutOutput::Pause() {
  std::lock_guard<std::mutex> hold(_deviceLock);
  if (_device && !_stopped) waveOutPause(_device.Get());
  _paused = true;
}

void WaveOutOutput::Stop() {
  {
    std::lock_guard<std::mutex> hold(_deviceLock);
    _stopped = true;
    if (_device) waveOutReset(_device.Get());  // silent at once; every buffer comes back done
  }
  SetEvent(_event.Get());
}

// While paused the device keeps its buffers, so this waits until a stop.
bool WaveOutOutput::WaitUntilFree(Buffer& buffer) {
  ULONGLONG since = GetTickCount64();
  while (buffer.queued && !(buffer.header.dwFlags & WHDR_DONE)) {
    if (_stopped) return false;
    WaitForSingleObject(_event.Get(), kWaitSliceMilliseconds);
    if (_paused) since = GetTickCount64();
    if (GetTickCount64() - since > kStalledMilliseconds) return false;
  }
  buffer.queued = false;
  return !_stopped;
}

bool WaveOutOutput::Queue(Buffer& buffer) {
  std::lock_guard<std::mutex> hold(_deviceLock);
  // Checked under the lock, so nothing is queued behind a stop's reset.
  if (_stopped || !_device) return false;
  buffer.header.dwBufferLength = static_cast<DWORD>(buffer.used);
  buffer.header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
  buffer.queued = waveOutWrite(_device.Get(), &buffer.header, sizeof buffer.header) == MMSYSERR_NOERROR;
  buffer.used = 0;
  return buffer.queued;
}

void WaveOutOutput::CloseDevice() {
  std::lock_guard<std::mutex> hold(_deviceLock);
  if (!_device) return;
  waveOutReset(_device.Get());
  for (Buffer& buffer : _buffers) {
    if (!buffer.prepared) continue;
    buffer.header.dwBufferLength = static_cast<DWORD>(buffer.data.size());
    waveOutUnprepareHeader(_device.Get(), &buffer.header, sizeof buffer.header);
    buffer.prepared = false;
    buffer.queued = false;
    buffer.used = 0;
  }
  _device.Reset();  // a failure leaves nothing for us to release
}

}  // namespace

AudioOutputFactory WaveOutOutputFactory() {
  return []() -> std::unique_ptr<AudioOutput> { return std::make_unique<WaveOutOutput>(); };
}

}  // namespace qom
