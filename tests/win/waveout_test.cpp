// The player on the real wave output, listened to through the default
// recording device, which with a PulseAudio null sink is the sink's monitor.
#include "audio/waveout_output_win.h"

#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/acm_decoder_win.h"
#include "audio/player.h"
#include "audio_fixtures_win.h"

namespace qom {
namespace {

constexpr int kRate = 44100;
constexpr DWORD kPatienceMs = 20000;  // a deadline against hanging only

// Records the default input (mono, 16 bit) on a thread of its own.
class SinkListener {
 public:
  ~SinkListener() { Stop(); }

  bool Start() {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = kRate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = kRate * 2;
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
    while (GetTickCount() - start < kPatienceMs) {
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
    std::array<int16_t, kRate / 50> samples{};  // 20 ms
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

constexpr double kToneRms = 0.5 * 32767 / 1.41421356;  // the test tone
constexpr double kQuiet = 30;                           // well under any tone

bool WaitForState(MusicPlayer& player, int32_t wanted) {
  const DWORD start = GetTickCount();
  while (player.GetPlayState() != wanted) {
    if (GetTickCount() - start > kPatienceMs) return false;
    Sleep(5);
  }
  return true;
}

// The tone as heard, in blocks of 10 ms loud enough to be it. Pitch and
// level are taken inside runs of such blocks only (a block whose neighbours
// are loud too), away from the tone's ends and from any gap the recording
// left.
struct Heard {
  size_t loudSamples = 0;
  double pitch = 0;  // Hz
  double rms = 0;
};

Heard Measure(const std::vector<int16_t>& samples) {
  constexpr size_t kBlock = kRate / 100;
  const size_t blocks = samples.size() / kBlock;
  std::vector<bool> loud(blocks, false);
  Heard heard;
  for (size_t b = 0; b < blocks; ++b) {
    double sum = 0;
    for (size_t i = b * kBlock; i < (b + 1) * kBlock; ++i) sum += double(samples[i]) * samples[i];
    loud[b] = std::sqrt(sum / kBlock) > kToneRms / 2;
    if (loud[b]) heard.loudSamples += kBlock;
  }
  size_t crossings = 0, counted = 0;
  double sum = 0;
  for (size_t b = 1; b + 1 < blocks; ++b) {
    if (!loud[b - 1] || !loud[b] || !loud[b + 1]) continue;
    for (size_t i = b * kBlock; i < (b + 1) * kBlock; ++i) {
      if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
      sum += double(samples[i]) * samples[i];
    }
    counted += kBlock;
  }
  if (counted > 0) {
    heard.pitch = crossings / 2.0 / (double(counted) / kRate);
    heard.rms = std::sqrt(sum / double(counted));
  }
  return heard;
}

class WaveOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::unique_ptr<AudioOutput> probe = WaveOutOutputFactory()();
    if (!probe->Open(PcmFormat{kRate, 1})) {
      GTEST_SKIP() << "waveOutOpen failed: no sound device. Start a PulseAudio server with a "
                      "null sink (module-null-sink) for this test.";
    }
    probe->Close();
    ASSERT_TRUE(listener.Start()) << "the sink's monitor cannot be recorded (waveInOpen failed)";
    // The recording side takes a moment to deliver; wait for its first data.
    const DWORD start = GetTickCount();
    while (listener.Size() < kRate / 10 && GetTickCount() - start < kPatienceMs) Sleep(10);
    ASSERT_GE(listener.Size(), size_t(kRate / 10));
  }

  const std::string tone = test::ToneFixture("tone_1k.mp3");
  SinkListener listener;
  PlayerSlot slot{AcmDecoderFactory(), WaveOutOutputFactory()};
};

TEST_F(WaveOutTest, AFilePlaysThroughToTheSink) {
  const size_t before = listener.Size();
  slot.PlayMusic(1, tone);
  EXPECT_EQ(slot.GetPlayState(), 1);
  ASSERT_TRUE(WaitForState(slot, 0));
  ASSERT_TRUE(listener.WaitUntil(false, kRate / 5, kQuiet));
  const std::vector<int16_t> heard = listener.Since(before);

  const Heard tone = Measure(heard);
  ASSERT_GT(tone.loudSamples, 0u) << "nothing was heard";
  // The file holds one second of tone, played once. A recording that falls
  // behind loses pieces and never adds any, so the tone heard is at least
  // half of it and never more than all of it.
  EXPECT_GE(double(tone.loudSamples) / kRate, 0.5);
  EXPECT_LE(double(tone.loudSamples) / kRate, 1.1);
  EXPECT_NEAR(tone.pitch, 1000.0, 10.0);
  EXPECT_NEAR(tone.rms, kToneRms, kToneRms * 0.2);
}

TEST_F(WaveOutTest, PauseMakesTheSinkGoSilent) {
  slot.PlayMusic(-1, tone);
  ASSERT_TRUE(listener.WaitUntil(true, kRate / 20, kToneRms / 2));
  slot.PauseMusic();
  EXPECT_EQ(slot.GetPlayState(), -1);
  ASSERT_TRUE(listener.WaitUntil(false, kRate / 20, kQuiet));
  const size_t silentFrom = listener.Size();
  Sleep(600);
  double peak = 0;
  for (int16_t s : listener.Since(silentFrom)) peak = std::max(peak, std::abs(double(s)));
  EXPECT_LT(peak, kQuiet) << "sound came back while paused";
  EXPECT_EQ(slot.GetPlayState(), -1);
}

TEST_F(WaveOutTest, DiscardingThePlayerSilencesTheSink) {
  slot.PlayMusic(-1, tone);
  ASSERT_TRUE(listener.WaitUntil(true, kRate / 20, kToneRms / 2));
  slot.PlayMusic(0, "");
  EXPECT_EQ(slot.GetPlayState(), 0);
  ASSERT_TRUE(listener.WaitUntil(false, kRate / 20, kQuiet));
}

}  // namespace
}  // namespace qom
