// The control of bench/onset_bench.sh: the limit of the machine. Writes a
// short tone straight to the default sound device at second 30 of each of
// COUNT minutes, the first beginning at FIRST (seconds since 1970, UTC),
// with the device opened 5 s ahead, as an armed player would have it.
// Usage: tone_at_boundary_bench_win.exe FIRST COUNT
#include <windows.h>
#include <mmsystem.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int64_t kTicksPerSecond = 10'000'000;  // FILETIME units
constexpr int64_t kUnixEpochTicks = 116444736000000000LL;

int64_t NowTicks() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  return (int64_t(now.dwHighDateTime) << 32 | now.dwLowDateTime) - kUnixEpochTicks;
}

// Sleeps most of the way, then waits out the last milliseconds awake.
void WaitUntil(int64_t ticks) {
  for (;;) {
    const int64_t left = ticks - NowTicks();
    if (left <= 0) return;
    if (left > 20 * 10'000) {
      Sleep(static_cast<DWORD>((left - 15 * 10'000) / 10'000));
    } else {
      Sleep(0);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s FIRST COUNT\n", argv[0]);
    return 2;
  }
  const int64_t first = std::atoll(argv[1]) * kTicksPerSecond;
  const int count = std::atoi(argv[2]);
  std::vector<int16_t> tone(kRate * 3 / 10);
  for (size_t i = 0; i < tone.size(); ++i) {
    tone[i] = static_cast<int16_t>(16000 * std::sin(2 * 3.14159265358979 * 1000 * double(i) / kRate));
  }
  WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, kRate, kRate * 2, 2, 16, 0};
  for (int i = 0; i < count; ++i) {
    const int64_t at = first + (60LL * i + 30) * kTicksPerSecond;
    WaitUntil(at - 5 * kTicksPerSecond);
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
      std::fprintf(stderr, "no device at tone %d\n", i);
      continue;
    }
    WAVEHDR header{};
    header.lpData = reinterpret_cast<LPSTR>(tone.data());
    header.dwBufferLength = static_cast<DWORD>(tone.size() * 2);
    waveOutPrepareHeader(device, &header, sizeof header);
    WaitUntil(at);
    waveOutWrite(device, &header, sizeof header);
    Sleep(1000);
    waveOutReset(device);
    waveOutUnprepareHeader(device, &header, sizeof header);
    waveOutClose(device);
  }
  return 0;
}
