// fuzz-sources: audio/mp3_reader.cpp audio/byte_source.cpp
// Feeds arbitrary bytes to the MP3 stream reader, once as a seekable block
// of memory and once as a stream that hands out a few bytes at a time, and
// checks that every frame it returns is a run of the input, in order.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>

#include "audio/byte_source.h"
#include "audio/mp3_reader.h"

namespace {

class TricklingSource final : public qom::ByteSource {
 public:
  TricklingSource(std::span<const uint8_t> bytes, size_t piece) : _inner(bytes), _piece(piece) {}
  size_t Read(uint8_t* buffer, size_t size) override {
    return _inner.Read(buffer, std::min(size, _piece));
  }
  std::optional<uint64_t> Size() const override { return std::nullopt; }
  bool Seek(uint64_t) override { return false; }

 private:
  qom::MemoryByteSource _inner;
  size_t _piece;
};

void Check(bool condition) {
  if (!condition) std::abort();
}

void ReadAll(std::unique_ptr<qom::ByteSource> source, std::span<const uint8_t> input) {
  qom::Mp3StreamReader reader(std::move(source));
  qom::Mp3Frame frame;
  uint64_t previousEnd = 0;
  bool first = true;
  qom::Mp3FrameHeader format;
  while (reader.NextFrame(frame)) {
    Check(frame.offset >= previousEnd);
    Check(frame.offset + frame.bytes.size() <= input.size());
    Check(int(frame.bytes.size()) == frame.header.frameLength);
    Check(std::memcmp(input.data() + frame.offset, frame.bytes.data(), frame.bytes.size()) == 0);
    if (first) format = frame.header;
    Check(qom::SameStreamFormat(frame.header, format));
    first = false;
    previousEnd = frame.offset + frame.bytes.size();
  }
  Check(!reader.NextFrame(frame));
  Check(reader.BufferCapacity() == qom::Mp3StreamReader::kBufferSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  ReadAll(std::make_unique<qom::MemoryByteSource>(input), input);
  const size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
  ReadAll(std::make_unique<TricklingSource>(input, piece), input);
  return 0;
}
