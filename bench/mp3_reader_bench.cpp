// How fast the MP3 stream reader walks through frames, and how much memory
// it holds for a short and a long stream.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "audio/byte_source.h"
#include "audio/mp3_reader.h"

namespace {

// Bytes of heap in use by the process (glibc). Small blocks freed just before
// may be reused unseen, so the growth it shows is what a reader adds at least.
uint64_t HeapInUse() { return mallinfo2().uordblks; }

constexpr uint32_t kHeader = 0xFFFB9064;  // MPEG 1, 44.1 kHz, 128 kbit/s, 417 bytes
constexpr size_t kFrameLength = 417;
constexpr double kFramesPerSecond = 44100.0 / 1152;

std::string MakeFrame() {
  std::string frame(kFrameLength, '\0');
  for (size_t i = 4; i < frame.size(); ++i) frame[i] = char((i * 37) & 0xFF);  // 0xFF bytes included
  frame[0] = char(kHeader >> 24);
  frame[1] = char(kHeader >> 16);
  frame[2] = char(kHeader >> 8);
  frame[3] = char(kHeader);
  return frame;
}

// A stream of identical frames made up as it is read, so an hour of audio
// needs no hour of memory in the benchmark either.
class SyntheticStream final : public qom::ByteSource {
 public:
  explicit SyntheticStream(uint64_t frames) : _frame(MakeFrame()), _size(frames * kFrameLength) {}
  size_t Read(uint8_t* buffer, size_t size) override {
    size_t done = 0;
    while (done < size && _position < _size) {
      const size_t inFrame = size_t(_position % kFrameLength);
      const size_t part = size_t(std::min<uint64_t>({size - done, kFrameLength - inFrame, _size - _position}));
      std::memcpy(buffer + done, _frame.data() + inFrame, part);
      done += part;
      _position += part;
    }
    return done;
  }
  std::optional<uint64_t> Size() const override { return _size; }
  bool Seek(uint64_t offset) override {
    _position = std::min(offset, _size);
    return true;
  }

 private:
  std::string _frame;
  uint64_t _size;
  uint64_t _position = 0;
};

void ReadSyntheticStream(benchmark::State& state) {
  const uint64_t frames = uint64_t(state.range(0) * kFramesPerSecond);
  uint64_t framesRead = 0;
  uint64_t held = 0;
  size_t buffer = 0;
  for (auto _ : state) {
    const uint64_t before = HeapInUse();
    qom::Mp3StreamReader reader(std::make_unique<SyntheticStream>(frames));
    qom::Mp3Frame frame;
    while (reader.NextFrame(frame)) ++framesRead;
    benchmark::DoNotOptimize(frame.bytes.data());
    // What reader, source and frame hold at the end of the stream.
    held = HeapInUse() - before;
    buffer = reader.BufferCapacity();
  }
  state.counters["frames_per_second"] = benchmark::Counter(double(framesRead), benchmark::Counter::kIsRate);
  state.counters["stream_bytes"] = double(frames * kFrameLength);
  state.counters["buffer_bytes"] = double(buffer);
  state.counters["heap_bytes_held"] = double(held);
  state.SetBytesProcessed(int64_t(frames * kFrameLength) * state.iterations());
}
// Seconds of audio: one second against one hour.
BENCHMARK(ReadSyntheticStream)->Arg(1)->Arg(3600)->Unit(benchmark::kMillisecond);

// Ten minutes with 300 bytes of junk after every 50th frame: the reader
// drops the frame before each gap and searches for the next one.
void ReadDamagedStream(benchmark::State& state) {
  const std::string frame = MakeFrame();
  std::string stream;
  const int frames = int(600 * kFramesPerSecond);
  for (int i = 0; i < frames; ++i) {
    stream += frame;
    if (i % 50 == 49) stream += std::string(300, char(0xFF));
  }
  uint64_t framesRead = 0;
  for (auto _ : state) {
    qom::Mp3StreamReader reader(std::make_unique<qom::MemoryByteSource>(stream));
    qom::Mp3Frame frame;
    while (reader.NextFrame(frame)) ++framesRead;
  }
  state.counters["frames_per_second"] = benchmark::Counter(double(framesRead), benchmark::Counter::kIsRate);
  state.counters["frames_per_read"] = double(framesRead) / double(state.iterations());
  state.SetBytesProcessed(int64_t(stream.size()) * state.iterations());
}
BENCHMARK(ReadDamagedStream)->Unit(benchmark::kMillisecond);

}  // namespace

// Its own main, so the file links with or without benchmark_main.
BENCHMARK_MAIN();
