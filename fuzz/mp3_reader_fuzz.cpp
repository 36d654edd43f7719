// fuzz-sources: audio/mp3_reader.cpp audio/byte_source.cpp
// Feeds arbitrary bytes to the MP3 stream reader, once as a seekable block
// of memory and once as a stream that hands out a few bytes at a time, and
// checks that every frame it returns is a run of the input, in order. For
// the stream, which knows of no tags at the end in advance, it also checks
// what follows each frame: a frame only counts when a header, a tag or the
// end of the data comes at exactly its length, and a frame that brings in
// another format only when the same holds for a header of its own format.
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

bool HeaderAt(std::span<const uint8_t> input, uint64_t at, qom::Mp3FrameHeader& header) {
  if (at + 4 > input.size()) return false;
  const uint32_t word = (uint32_t{input[at]} << 24) | (uint32_t{input[at + 1]} << 16) |
                        (uint32_t{input[at + 2]} << 8) | input[at + 3];
  return qom::ParseMp3FrameHeader(word, header);
}

bool StartsWith(std::span<const uint8_t> input, uint64_t at, const char* magic) {
  const size_t length = std::strlen(magic);
  return at + length <= input.size() && std::memcmp(input.data() + at, magic, length) == 0;
}

// The end of the data or the start of a tag the reader can tell from its
// first bytes (an ID3v1 tag only as the last 128 bytes).
bool EndOrTagAt(std::span<const uint8_t> input, uint64_t at) {
  return at == input.size() || StartsWith(input, at, "ID3") || StartsWith(input, at, "APETAGEX") ||
         (at + 128 == input.size() && StartsWith(input, at, "TAG"));
}

// At `at`, behind a frame: the end, a tag or a header of `format`.
bool ContinuesFormat(std::span<const uint8_t> input, uint64_t at, const qom::Mp3FrameHeader& format) {
  qom::Mp3FrameHeader next;
  if (HeaderAt(input, at, next)) return qom::SameStreamFormat(next, format);
  return EndOrTagAt(input, at);
}

void ReadAll(std::unique_ptr<qom::ByteSource> source, std::span<const uint8_t> input,
             bool checkFollowers) {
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
    const uint64_t end = frame.offset + frame.bytes.size();
    if (checkFollowers) {
      // A frame that set the format: the first one, or one of another format
      // right behind the frame before. (An Info frame, which is not returned,
      // may set the format too; behind one this cannot be told.)
      const bool setsFormat =
          first ? !reader.SawInfoFrame()
                : frame.offset == previousEnd && !qom::SameStreamFormat(frame.header, format);
      if (setsFormat) Check(ContinuesFormat(input, end, frame.header));
      qom::Mp3FrameHeader next;
      if (HeaderAt(input, end, next)) {
        // A header of another format behind a frame: it must start that format.
        if (!qom::SameStreamFormat(next, frame.header)) {
          Check(ContinuesFormat(input, end + next.frameLength, next));
        }
      } else {
        Check(EndOrTagAt(input, end));
      }
    }
    format = frame.header;
    first = false;
    previousEnd = end;
  }
  Check(!reader.NextFrame(frame));
  Check(reader.BufferCapacity() == qom::Mp3StreamReader::kBufferSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> input(data, size);
  // Tags peeled off the end of a seekable source may leave any bytes behind
  // its last frame, so only the stream's followers are checked.
  ReadAll(std::make_unique<qom::MemoryByteSource>(input), input, false);
  const size_t piece = size > 0 ? 1 + data[0] % 64 : 1;
  ReadAll(std::make_unique<TricklingSource>(input, piece), input, true);
  return 0;
}
