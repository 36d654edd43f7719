// The seams of a repeated file at the sound card: FILE played over and over
// through the program's decoders and the wave output for SECONDS, heard at
// the default recording device (the null sink's monitor), then every
// silence inside the sound listed. A tone has none of its own, so each is a
// moment the device ran dry. It prints, it never fails on a figure.
// Run by bench/seam_bench.sh, which makes the tones and the sound server.
//   seam_bench_win.exe FILE SECONDS
#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "audio/acm_decoder_win.h"
#include "audio/gapless_decoder.h"
#include "audio/player_slot.h"
#include "audio/waveout_output_win.h"
#include "common/gbk_win.h"
#include "support/quiet_gaps.h"
#include "support/sink_listener_win.h"

namespace qom {
namespace {

constexpr int kRate = test::kSinkRate;
// How far from where a seam is due a silence still counts as the seam's: a
// device that runs dry there falls silent from the end of one repetition
// (under Wine losing a few milliseconds of it) until the next begins.
constexpr double kSeamWindow = 0.02;

// Seconds of the file as the player hands it out (one channel's samples).
double FileSeconds(const PcmDecoderFactory& decoders, const std::string& path) {
  std::unique_ptr<PcmDecoder> decoder = decoders(path);
  if (!decoder) return 0;
  size_t frames = 0;
  PcmChunk chunk;
  while (decoder->Decode(chunk)) frames += chunk.samples.size() / std::max(chunk.format.channels, 1);
  return double(frames) / decoder->Format().sampleRate;
}

int Measure(const std::string& path, double seconds) {
  const PcmDecoderFactory decoders = TrimmedDecoderFactory(AcmDecoderFactory(), kAcmDecoderDelay);
  const double fileSeconds = FileSeconds(decoders, path);
  if (fileSeconds <= 0) {
    std::printf("cannot decode %s\n", path.c_str());
    return 1;
  }
  test::SinkListener listener;
  if (!listener.Start()) {
    std::printf("the sink cannot be recorded (no recording device)\n");
    return 1;
  }
  while (listener.Size() < kRate / 10) Sleep(10);  // the recording side has begun
  const size_t before = listener.Size();
  {
    PlayerSlot slot(decoders, WaveOutOutputFactory());
    slot.PlayMusic(-1, path);
    if (slot.GetPlayState() != 1) {
      std::printf("nothing plays (no sound device?)\n");
      return 1;
    }
    Sleep(static_cast<DWORD>(seconds * 1000));
  }
  Sleep(500);  // what was still on its way to the recording
  const std::vector<int16_t> heard = listener.Since(before);
  listener.Stop();

  const int level = 16383 / 4;  // a quarter of the test tones' peak
  const test::SoundSpan sound = test::FindSound(heard, level);
  const std::vector<test::QuietGap> gaps = test::QuietGaps(heard, level, kRate / 2000);
  const double heardSeconds = double(sound.end - sound.begin) / kRate;
  // Where each silence fell: at a seam, or inside a repetition (a hiccup of
  // the machine, not of the loop).
  const size_t fileSamples = static_cast<size_t>(fileSeconds * kRate + 0.5);
  const test::SeamSplit split =
      test::SplitAtSeams(gaps, sound.begin, fileSamples, static_cast<size_t>(kSeamWindow * kRate));
  double silent = 0;
  for (const test::QuietGap& gap : gaps) {
    const bool seam = std::find(split.atSeams.begin(), split.atSeams.end(), gap) != split.atSeams.end();
    std::printf("  %5.1f ms at %7.3f s, %s\n", gap.length * 1000.0 / kRate,
                double(gap.begin - sound.begin) / kRate, seam ? "at a seam" : "inside a repetition");
    silent += double(gap.length) / kRate;
  }
  auto milliseconds = [](const std::vector<test::QuietGap>& some) {
    std::vector<double> lengths;
    for (const test::QuietGap& gap : some) lengths.push_back(gap.length * 1000.0 / kRate);
    return lengths;
  };
  // Every repetition begun after the first, the last one cut short included.
  const int seams = static_cast<int>(std::ceil((heardSeconds - silent) / fileSeconds - 0.001)) - 1;
  std::printf("%.3f s file repeated for %.1f s, %d seams:\n", fileSeconds, heardSeconds, std::max(seams, 0));
  for (auto [where, lengths] : {std::pair{"at a seam", milliseconds(split.atSeams)},
                                std::pair{"inside a repetition", milliseconds(split.inside)}}) {
    std::sort(lengths.begin(), lengths.end());
    std::printf("  silences of 0.5 ms or longer %-20s %3zu", where, lengths.size());
    if (!lengths.empty()) {
      std::printf(": %.1f to %.1f ms, median %.1f ms", lengths.front(), lengths.back(), lengths[lengths.size() / 2]);
    }
    std::printf("\n");
  }
  return 0;
}

int Main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc != 3) {
    std::printf("usage: seam_bench_win.exe FILE SECONDS\n");
    return 2;
  }
  const std::string path = NarrowToGbk(argv[1]);
  const double seconds = std::wcstod(argv[2], nullptr);
  LocalFree(argv);
  return Measure(path, seconds);
}

}  // namespace
}  // namespace qom

int main() { return qom::Main(); }
