// Figures of the music player on Windows (or Wine): decoding speed, the
// time from PlayMusic to the first PCM handed to the output, and the peak
// memory of playing a one-hour file against a one-minute file. It prints,
// it never fails on a figure.
//
//   audio_bench_win.exe            all figures
//   audio_bench_win.exe --memory F (internal) plays F once, prints its peak memory
#include <windows.h>
#include <psapi.h>

#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/acm_decoder_win.h"
#include "audio/capture_output.h"
#include "audio/forwarding_output.h"
#include "audio/mp3_reader.h"
#include "audio/player_slot.h"
#include "audio/waveout_output_win.h"
#include "audio_fixtures_win.h"

namespace qom {
namespace {

using Steady = std::chrono::steady_clock;

double SecondsSince(Steady::time_point start) {
  return std::chrono::duration<double>(Steady::now() - start).count();
}

// Decodes the whole file; returns seconds of audio, or 0.
double DecodeSeconds(const std::string& path) {
  // A null decoder makes the result 0, the same value as a file that yields no samples;
  // DecodingSpeed takes both as not decodable.
  std::unique_ptr<PcmDecoder> decoder = AcmDecoderFactory()(path);
  if (!decoder) return 0;
  // Counts sample frames, not single values: a stereo chunk of 2304 interleaved values adds 1152.
  size_t frames = 0;
  PcmChunk chunk;
  while (decoder->Decode(chunk)) frames += chunk.samples.size() / chunk.format.channels;
  return double(frames) / decoder->Format().sampleRate;
}

void DecodingSpeed(const std::vector<std::string>& files) {
  std::printf("decoding speed (multiple of real time):\n");
  for (const std::string& file : files) {
    const auto start = Steady::now();
    double audio = 0;
    int rounds = 0;
    // Both conditions must be met before it stops: a file decoded in 0.4 s gets three rounds (1.2
    // s), one decoded in 0.1 s gets about ten. Each round opens the decoder anew, so its set-up is
    // part of the figure.
    while (SecondsSince(start) < 1.0 || rounds < 3) {
      const double seconds = DecodeSeconds(file);
      // A failed round does not raise the round count, so without this break an undecodable file
      // would keep the loop going for ever.
      if (seconds <= 0) break;
      audio += seconds;
      ++rounds;
    }
    const double wall = SecondsSince(start);
    if (audio <= 0) {
      std::printf("  %-45s cannot be decoded\n", file.c_str());
      continue;
    }
    // For a path without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the
    // whole name is printed.
    std::printf("  %-45s %8.0fx  (%.1f s of audio in %.2f s)\n",
                file.substr(file.find_last_of("\\/") + 1).c_str(), audio / wall, audio, wall);
  }
}

// Forwards to another output and notes when the first samples arrive.
class FirstWriteClock final : public ForwardingOutput {
 public:
  using Stamp = std::atomic<Steady::rep>;  // ticks of the steady clock, 0: not yet
  FirstWriteClock(std::unique_ptr<AudioOutput> inner, Stamp* firstWrite)
      : ForwardingOutput(std::move(inner)), _firstWrite(firstWrite) {}
  // The time is taken before the samples are passed on, so what the inner output spends on them is
  // not counted.
  bool Write(std::span<const int16_t> samples) override {
    Steady::rep none = 0;
    // Succeeds only while the stamp is still 0, so later writes leave the first time in place. A
    // failed exchange overwrites `none`, which is why it is set afresh on each call.
    _firstWrite->compare_exchange_strong(none, Steady::now().time_since_epoch().count());
    return ForwardingOutput::Write(samples);
  }

 private:
  // Not owned; it must outlive this output.
  Stamp* _firstWrite;
};

void TimeToFirstPcm(const std::string& file, const char* name, const AudioOutputFactory& outputs) {
  std::vector<double> times;
  for (int round = 0; round < 20; ++round) {
    // Declared before the slot and so destroyed after it: the outputs made for the slot keep this
    // address.
    FirstWriteClock::Stamp firstWrite{0};
    PlayerSlot slot(AcmDecoderFactory(), [&] {
      return std::make_unique<FirstWriteClock>(outputs(), &firstWrite);
    });
    const auto start = Steady::now();
    slot.PlayMusic(-1, file);
    const double returned = SecondsSince(start);
    while (firstWrite == 0 && SecondsSince(start) < 5) Sleep(0);
    // The wait ends either with a stamp or after five seconds. One silent round gives up on this
    // output, and the rounds gathered so far are dropped.
    if (firstWrite == 0) {
      std::printf("  %-10s no PCM arrived (PlayMusic returned after %.1f ms)\n", name, returned * 1e3);
      return;
    }
    // The stamp holds bare ticks of the same steady clock, so it turns back into a time point that
    // can be compared with `start`.
    const Steady::time_point arrived{Steady::duration(firstWrite.load())};
    times.push_back(std::chrono::duration<double>(arrived - start).count() * 1e3);
  }
  // The sorted order gives all three figures; with 20 values, index 10 is the upper of the two
  // middle ones, not their mean.
  std::sort(times.begin(), times.end());
  std::printf("  %-10s median %.2f ms, fastest %.2f ms, slowest %.2f ms (20 rounds)\n", name,
              times[times.size() / 2], times.front(), times.back());
}

// A CBR file of about `seconds`, made of the frames of a short one repeated.
bool MakeLongFile(const std::string& frames, const std::string& target, double seconds) {
  std::vector<uint8_t> bytes;
  if (!test::ReadWholeFile(frames, bytes)) return false;
  Mp3StreamReader reader(std::make_unique<MemoryByteSource>(std::span<const uint8_t>(bytes)));
  std::vector<uint8_t> audio;
  Mp3Frame frame;
  double frameSeconds = 0;
  while (reader.NextFrame(frame)) {
    audio.insert(audio.end(), frame.bytes.begin(), frame.bytes.end());
    frameSeconds += double(frame.header.samplesPerFrame) / frame.header.sampleRate;
  }
  // Without frames frameSeconds would stay 0 and the writing loop below would never reach its
  // target.
  if (audio.empty()) return false;
  std::FILE* file = _wfopen(WidenGbk(target).c_str(), L"wb");
  if (!file) return false;
  // Whole copies only, so the file may run over: 7 s of frames for a target of 60 s are written
  // nine times, 63 s.
  for (double made = 0; made < seconds; made += frameSeconds) std::fwrite(audio.data(), 1, audio.size(), file);
  return std::fclose(file) == 0;
}

// In a child process, so each file's peak is its own.
int PlayForMemory(const std::string& file) {
  CaptureRecorder counting(0);
  PlayerSlot slot(AcmDecoderFactory(), counting.Factory());
  const auto start = Steady::now();
  slot.PlayMusic(1, file);
  while (slot.GetPlayState() != 0) Sleep(5);
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
  // PeakMemory parses these four numbers in this order, so both ends must change together. The
  // third takes the samples as stereo at 44100 Hz: 5,292,000 of them are 60 s.
  std::printf("%.1f %.1f %.1f %.2f\n", memory.PeakWorkingSetSize / 1048576.0,
              memory.PeakPagefileUsage / 1048576.0,
              double(counting.SampleCount()) / 2 / 44100, SecondsSince(start));
  return 0;
}

void PeakMemory(const std::string& frames, const test::ScratchFolder& folder) {
  std::printf("peak memory while playing through the player (recording output):\n");
  WCHAR self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  for (const auto& [name, seconds] : {std::pair{"one minute", 60.0}, std::pair{"one hour", 3600.0}}) {
    const std::string path = folder / (std::string(name) == "one hour" ? "hour.mp3" : "minute.mp3");
    if (!MakeLongFile(frames, path, seconds)) {
      std::printf("  %s: cannot make the file\n", name);
      continue;
    }
    // The quotes keep paths with spaces whole, so that the child counts exactly three arguments,
    // its own name included.
    std::wstring command = L"\"" + std::wstring(self) + L"\" --memory \"" + WidenGbk(path) + L"\"";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, &inherit, 0);
    // Only the write end is meant for the child; both ends were created inheritable.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &child)) {
      std::printf("  %s: cannot start the measuring process\n", name);
      CloseHandle(readEnd);
      CloseHandle(writeEnd);
      continue;
    }
    // The child must hold the last write end: with this copy open, ReadFile would never see the
    // end of the pipe and the loop would hang.
    CloseHandle(writeEnd);
    std::string output;
    char piece[256];
    DWORD got = 0;
    while (ReadFile(readEnd, piece, sizeof piece, &got, nullptr) && got > 0) output.append(piece, got);
    // Waiting comes after the pipe is drained, so the child cannot be stuck on a full pipe
    // meanwhile.
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    CloseHandle(readEnd);
    double workingSet = 0, privateBytes = 0, played = 0, wall = 0;
    // The child's error stream shares the pipe, so whatever it printed instead of figures is
    // shown.
    if (std::sscanf(output.c_str(), "%lf %lf %lf %lf", &workingSet, &privateBytes, &played, &wall) != 4) {
      std::printf("  %s: no figures (%s)\n", name, output.c_str());
      continue;
    }
    std::printf("  %-10s %7.1f s of audio in %6.2f s: peak working set %6.1f MB, peak private %6.1f MB\n",
                name, played, wall, workingSet, privateBytes);
  }
}

int Main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  // The child's mode, checked before any benchmark runs; otherwise each child would run the whole
  // bench and start children of its own.
  if (argv && argc == 3 && std::wcscmp(argv[1], L"--memory") == 0) {
    const std::string file = NarrowToGbk(argv[2]);
    LocalFree(argv);
    return PlayForMemory(file);
  }
  if (argv) LocalFree(argv);

  const std::vector<std::string> files{test::ToneFixture("tone_1k.mp3"),
                                       test::ReaderFixture("mpeg1_44k_stereo_cbr.mp3"),
                                       test::ReaderFixture("mpeg1_48k_mono_vbr.mp3"),
                                       test::ReaderFixture("mpeg2_24k_stereo_vbr.mp3"),
                                       test::ReaderFixture("mpeg25_8k_stereo_cbr.mp3")};
  DecodingSpeed(files);

  std::printf("time from PlayMusic to the first PCM handed to the output:\n");
  CaptureRecorder recorder(0);
  // Both calls play the same file, so the two lines differ by the output alone.
  TimeToFirstPcm(files[0], "recording", recorder.Factory());
  TimeToFirstPcm(files[0], "waveOut", WaveOutOutputFactory());

  test::ScratchFolder folder;
  if (!folder.ok()) return 1;
  PeakMemory(test::ReaderFixture("mpeg1_44k_stereo_cbr.mp3"), folder);
  return 0;
}

}  // namespace
}  // namespace qom

int main() { return qom::Main(); }
