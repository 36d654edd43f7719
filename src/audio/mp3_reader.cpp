#include "audio/mp3_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qom {
namespace {

// The longest tag header looked at where a frame may start (APE).
constexpr size_t kTagProbe = 32;
// Enough to check a frame and, when a frame of another format follows it,
// the two frames after that one and a tag behind them.
constexpr size_t kLookahead = 3 * kMaxMp3FrameLength + kTagProbe;
static_assert(kLookahead < Mp3StreamReader::kBufferSize / 2);

constexpr size_t kId3v1Length = 128;
constexpr size_t kEnhancedTagLength = 227;  // "TAG+" block before an ID3v1 tag
constexpr size_t kApeLength = 32;           // APE header or footer
constexpr size_t kId3v2Length = 10;         // ID3v2 header or footer
constexpr size_t kLyricsEndLength = 15;     // six size digits and "LYRICS200"
// Tags at the end looked for before giving up; each one is at least 10 bytes.
constexpr int kMaxEndTags = 16;

constexpr int kBitRatesMpeg1[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                    112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitRatesMpeg2[16] = {0,  8,  16, 24,  32,  40,  48,  56,
                                    64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kSampleRates[3][3] = {
    {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

uint32_t BigEndian32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

uint32_t LittleEndian32(const uint8_t* p) {
  return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

bool StartsWith(const uint8_t* at, size_t available, const char* magic) {
  const size_t length = std::strlen(magic);
  return available >= length && std::memcmp(at, magic, length) == 0;
}

// The length of an ID3v2 tag from its 10-byte header ("ID3") or footer
// ("3DI"): header, syncsafe body size, and the footer when the flag says so.
// 0 when the bytes are not a valid ID3v2 header of that kind.
uint64_t Id3v2Length(const uint8_t* at, size_t available, const char* magic) {
  if (available < kId3v2Length || std::memcmp(at, magic, 3) != 0) return 0;
  if (at[3] == 0xFF || at[4] == 0xFF) return 0;
  uint64_t size = 0;
  for (int i = 6; i < 10; ++i) {
    if (at[i] & 0x80) return 0;
    size = (size << 7) | at[i];
  }
  const bool hasFooter = (at[5] & 0x10) != 0;
  return kId3v2Length + size + (hasFooter ? kId3v2Length : 0);
}

// An APE tag header or footer ("APETAGEX", version 1.000 or 2.000). Its size
// field counts the items and the footer, not the header.
bool ParseApe(const uint8_t* at, size_t available, uint32_t& size, bool& isHeader,
              bool& hasHeader) {
  if (!StartsWith(at, available, "APETAGEX") || available < kApeLength) return false;
  const uint32_t version = LittleEndian32(at + 8);
  if (version != 1000 && version != 2000) return false;
  size = LittleEndian32(at + 12);
  const uint32_t flags = LittleEndian32(at + 20);
  hasHeader = (flags & 0x80000000u) != 0;
  isHeader = (flags & 0x20000000u) != 0;
  return size >= kApeLength || isHeader;
}

// The six decimal digits in front of "LYRICS200"; -1 when they are not.
int64_t LyricsSize(const uint8_t* at) {
  if (std::memcmp(at + 6, "LYRICS200", 9) != 0) return -1;
  int64_t size = 0;
  for (int i = 0; i < 6; ++i) {
    if (at[i] < '0' || at[i] > '9') return -1;
    size = size * 10 + (at[i] - '0');
  }
  return size;
}

// Bytes of side information between the header (and its CRC) and the
// place where a Xing or Info tag sits.
size_t SideInfoLength(const Mp3FrameHeader& header) {
  if (header.version == MpegVersion::kMpeg1) return header.channels == 1 ? 17 : 32;
  return header.channels == 1 ? 9 : 17;
}

}  // namespace

bool ParseMp3FrameHeader(uint32_t word, Mp3FrameHeader& header) {
  if ((word >> 21) != 0x7FF) return false;
  const uint32_t versionBits = (word >> 19) & 3;  // 0 = 2.5, 1 reserved, 2 = 2, 3 = 1
  const uint32_t layerBits = (word >> 17) & 3;    // 1 = Layer III
  const uint32_t bitRateIndex = (word >> 12) & 15;
  const uint32_t sampleRateIndex = (word >> 10) & 3;
  const uint32_t emphasis = word & 3;
  // Reserved emphasis is refused too: no encoder writes it, and each field
  // checked makes a false sync in other data less likely.
  if (versionBits == 1 || layerBits != 1 || bitRateIndex == 0 || bitRateIndex == 15 ||
      sampleRateIndex == 3 || emphasis == 2) {
    return false;
  }
  Mp3FrameHeader parsed;
  parsed.version = versionBits == 3   ? MpegVersion::kMpeg1
                   : versionBits == 2 ? MpegVersion::kMpeg2
                                      : MpegVersion::kMpeg25;
  const bool mpeg1 = parsed.version == MpegVersion::kMpeg1;
  parsed.crcProtected = ((word >> 16) & 1) == 0;
  parsed.bitRate = (mpeg1 ? kBitRatesMpeg1 : kBitRatesMpeg2)[bitRateIndex] * 1000;
  parsed.sampleRate = kSampleRates[static_cast<int>(parsed.version)][sampleRateIndex];
  parsed.padding = ((word >> 9) & 1) != 0;
  parsed.channelMode = static_cast<ChannelMode>((word >> 6) & 3);
  parsed.channels = parsed.channelMode == ChannelMode::kMono ? 1 : 2;
  parsed.samplesPerFrame = mpeg1 ? kMp3SamplesPerFrameMpeg1 : kMp3SamplesPerFrameMpeg2;
  // Bytes per frame = samples / 8 * bit rate / sample rate.
  parsed.frameLength =
      (mpeg1 ? 144 : 72) * parsed.bitRate / parsed.sampleRate + (parsed.padding ? 1 : 0);
  header = parsed;
  return true;
}

bool SameStreamFormat(const Mp3FrameHeader& a, const Mp3FrameHeader& format) {
  return a.version == format.version && a.sampleRate == format.sampleRate &&
         a.channels == format.channels;
}

double Mp3DurationSeconds(uint64_t frameCount, const Mp3FrameHeader& format) {
  if (format.sampleRate <= 0) return 0.0;
  return static_cast<double>(frameCount) * format.samplesPerFrame / format.sampleRate;
}

Mp3StreamReader::Mp3StreamReader(std::unique_ptr<ByteSource> source)
    : _source(std::move(source)), _buffer(kBufferSize) {}

void Mp3StreamReader::Start() {
  _started = true;
  if (!_source) {
    _sourceDone = true;
    return;
  }
  // A stream that cannot seek is read as it comes; tags at its end are
  // recognised when the reader gets there.
  const std::optional<uint64_t> size = _source->Size();
  if (!size || !_source->Seek(0)) return;
  _dataEnd = FindAudioEnd(*size);
  // A source that sought to its end but cannot come back has nothing to give.
  if (!_source->Seek(0)) _sourceDone = true;
}

// Peels tags off the end of the data, last one first, so that nothing in
// them is ever scanned for frames: ID3v1 (with an enhanced "TAG+" block),
// APE, Lyrics3 v2 and ID3v2 with a footer, in any order.
uint64_t Mp3StreamReader::FindAudioEnd(uint64_t size) {
  std::array<uint8_t, kApeLength> probe{};
  auto readAt = [&](uint64_t offset, size_t count) {
    if (!_source->Seek(offset)) return false;
    size_t got = 0;
    while (got < count) {
      const size_t part = _source->Read(probe.data() + got, count - got);
      if (part == 0) return false;
      got += part;
    }
    return true;
  };
  uint64_t end = size;
  for (int round = 0; round < kMaxEndTags; ++round) {
    if (end >= kId3v1Length && readAt(end - kId3v1Length, 4) &&
        std::memcmp(probe.data(), "TAG", 3) == 0) {
      end -= kId3v1Length;
      if (end >= kEnhancedTagLength && readAt(end - kEnhancedTagLength, 4) &&
          std::memcmp(probe.data(), "TAG+", 4) == 0) {
        end -= kEnhancedTagLength;
      }
      continue;
    }
    uint32_t apeSize = 0;
    bool isHeader = false;
    bool hasHeader = false;
    if (end >= kApeLength && readAt(end - kApeLength, kApeLength) &&
        ParseApe(probe.data(), kApeLength, apeSize, isHeader, hasHeader) && !isHeader) {
      const uint64_t length = uint64_t{apeSize} + (hasHeader ? kApeLength : 0);
      if (length > end) break;
      end -= length;
      continue;
    }
    if (end >= kId3v2Length && readAt(end - kId3v2Length, kId3v2Length)) {
      // A footer carries the footer flag, so this length covers header,
      // body and footer.
      const uint64_t length = Id3v2Length(probe.data(), kId3v2Length, "3DI");
      if (length > 0 && (probe[5] & 0x10) != 0 && length <= end) {
        end -= length;
        continue;
      }
    }
    if (end >= kLyricsEndLength && readAt(end - kLyricsEndLength, kLyricsEndLength)) {
      const int64_t lyrics = LyricsSize(probe.data());
      const uint64_t length = static_cast<uint64_t>(lyrics) + kLyricsEndLength;
      if (lyrics >= 11 && length <= end && readAt(end - length, 11) &&
          std::memcmp(probe.data(), "LYRICSBEGIN", 11) == 0) {
        end -= length;
        continue;
      }
    }
    break;
  }
  return end;
}

// Makes `count` unread bytes available, or fewer when the data ends first.
// Returns how many are available.
size_t Mp3StreamReader::Fill(size_t count) {
  while (_end - _begin < count && !_sourceDone) {
    if (_buffer.size() - _begin < count || _end == _buffer.size()) {
      std::memmove(_buffer.data(), _buffer.data() + _begin, _end - _begin);
      _bufferOffset += _begin;
      _end -= _begin;
      _begin = 0;
    }
    const uint64_t sourceOffset = _bufferOffset + _end;
    if (sourceOffset >= _dataEnd) {
      _sourceDone = true;
      break;
    }
    const size_t room = static_cast<size_t>(
        std::min<uint64_t>(_buffer.size() - _end, _dataEnd - sourceOffset));
    const size_t got = _source->Read(_buffer.data() + _end, room);
    if (got == 0) {
      _sourceDone = true;
      break;
    }
    _end += std::min(got, room);
  }
  return _end - _begin;
}

// Steps over count bytes, seeking past what is not in the buffer when the
// source can, reading and dropping it otherwise.
void Mp3StreamReader::Discard(uint64_t count) {
  const size_t inBuffer = static_cast<size_t>(std::min<uint64_t>(count, _end - _begin));
  _begin += inBuffer;
  count -= inBuffer;
  if (count == 0) return;
  _bufferOffset += _end;
  _begin = _end = 0;
  if (_sourceDone) return;
  const uint64_t target = count > _dataEnd - _bufferOffset ? _dataEnd : _bufferOffset + count;
  if (target >= _dataEnd) {
    _sourceDone = true;
    return;
  }
  if (_source->Seek(target)) {
    _bufferOffset = target;
    return;
  }
  while (count > 0) {
    const size_t part = static_cast<size_t>(std::min<uint64_t>(count, _buffer.size()));
    const size_t got = std::min(_source->Read(_buffer.data(), part), part);
    if (got == 0) {
      _sourceDone = true;
      return;
    }
    count -= got;
    _bufferOffset += got;
  }
}

// The length of a tag that starts here, 0 when none does.
uint64_t Mp3StreamReader::TagLengthAt(const uint8_t* at, size_t available) const {
  if (const uint64_t length = Id3v2Length(at, available, "ID3")) return length;
  uint32_t apeSize = 0;
  bool isHeader = false;
  bool hasHeader = false;
  if (ParseApe(at, available, apeSize, isHeader, hasHeader)) {
    return isHeader ? kApeLength + uint64_t{apeSize} : kApeLength;
  }
  // Only an ID3v1 tag that ends the data; "TAG" elsewhere is just bytes.
  if (_sourceDone && available == kId3v1Length && StartsWith(at, available, "TAG")) {
    return kId3v1Length;
  }
  return 0;
}

// A Layer III header, of any format, where a frame may start.
bool Mp3StreamReader::CandidateAt(const uint8_t* at, size_t available,
                                  Mp3FrameHeader& header) const {
  if (available < 4 || at[0] != 0xFF) return false;
  return ParseMp3FrameHeader(BigEndian32(at), header);
}

// What lies at `offset` behind the frame at `at`.
Mp3StreamReader::Follower Mp3StreamReader::FollowerAt(const uint8_t* at, size_t available,
                                                      size_t offset,
                                                      const Mp3FrameHeader& format,
                                                      Mp3FrameHeader& next) const {
  // Fill() gave kLookahead bytes unless the data ended, so a shortfall here
  // means the frame is cut off.
  if (offset > available) return Follower::kTruncated;
  const size_t rest = available - offset;
  if (rest == 0) return _sourceDone ? Follower::kEnd : Follower::kTruncated;
  if (rest >= 4 && at[offset] == 0xFF && ParseMp3FrameHeader(BigEndian32(at + offset), next)) {
    return SameStreamFormat(next, format) ? Follower::kFrame : Follower::kOtherFormat;
  }
  if (TagLengthAt(at + offset, rest) > 0) return Follower::kTag;
  return Follower::kBad;
}

// A frame that sets the stream's format, at the start or where the format
// changes: another frame of its format must follow at exactly its length,
// and the frame after that must fit as well, so that two chance headers in
// junk do not bring in a wrong format. A tag or the end of the data may
// stand for either frame, and the data may end inside the second one.
bool Mp3StreamReader::StartsFormat(const uint8_t* at, size_t available,
                                   const Mp3FrameHeader& header) const {
  Mp3FrameHeader next;
  const Follower first = FollowerAt(at, available, header.frameLength, header, next);
  if (first == Follower::kTag || first == Follower::kEnd) return true;
  if (first != Follower::kFrame) return false;
  Mp3FrameHeader afterNext;
  const Follower second = FollowerAt(at, available, size_t(header.frameLength) + next.frameLength,
                                     header, afterNext);
  return second == Follower::kFrame || second == Follower::kTag || second == Follower::kEnd ||
         second == Follower::kTruncated;
}

// A frame of the stream's format counts when another frame of that format,
// a tag or the end of the data follows at exactly its length, or a frame
// of another format that itself starts that format (two files joined).
// A frame of another format counts only when it starts its format.
bool Mp3StreamReader::IsConfirmed(const uint8_t* at, size_t available,
                                  const Mp3FrameHeader& header) const {
  if (!_locked || !SameStreamFormat(header, _format)) return StartsFormat(at, available, header);
  Mp3FrameHeader next;
  switch (FollowerAt(at, available, header.frameLength, _format, next)) {
    case Follower::kFrame:
    case Follower::kTag:
    case Follower::kEnd:
      return true;
    case Follower::kOtherFormat:
      return StartsFormat(at + header.frameLength, available - header.frameLength, next);
    case Follower::kTruncated:
    case Follower::kBad:
      break;
  }
  return false;
}

namespace {

// The encoder tag that follows a Xing or Info tag's fields (frames, bytes,
// table of contents, quality, as its flags say): nine bytes naming the
// encoder, then twelve bytes of settings, then the delay and the padding in
// twelve bits each.
std::optional<Mp3EncoderGap> EncoderGapAfter(const uint8_t* bytes, size_t length, size_t xing,
                                             uint32_t flags) {
  size_t tag = xing + 8;
  if (flags & 1) tag += 4;
  if (flags & 2) tag += 4;
  if (flags & 4) tag += 100;
  if (flags & 8) tag += 4;
  if (length < tag + 24) return std::nullopt;
  const uint8_t* at = bytes + tag;
  if (std::memcmp(at, "LAME", 4) != 0 && std::memcmp(at, "Lavc", 4) != 0 &&
      std::memcmp(at, "Lavf", 4) != 0) {
    return std::nullopt;
  }
  const int32_t delay = (at[21] << 4) | (at[22] >> 4);
  const int32_t padding = ((at[22] & 0x0F) << 8) | at[23];
  return Mp3EncoderGap{delay, padding};
}

}  // namespace

// A Xing or Info tag right after the side information, or a VBRI tag 32
// bytes after the header, marks a frame that holds no audio.
bool Mp3StreamReader::TakeInfoFrame(const Mp3Frame& frame) {
  const uint8_t* bytes = frame.bytes.data();
  const size_t length = frame.bytes.size();
  std::optional<uint32_t> count;
  const size_t xing = 4 + (frame.header.crcProtected ? 2 : 0) + SideInfoLength(frame.header);
  if (length >= xing + 8 && (std::memcmp(bytes + xing, "Xing", 4) == 0 ||
                             std::memcmp(bytes + xing, "Info", 4) == 0)) {
    const uint32_t flags = BigEndian32(bytes + xing + 4);
    if ((flags & 1) && length >= xing + 12) count = BigEndian32(bytes + xing + 8);
    if (!_sawInfoFrame) _encoderGap = EncoderGapAfter(bytes, length, xing, flags);
  } else if (constexpr size_t vbri = 36; length >= vbri + 18 &&
                                         std::memcmp(bytes + vbri, "VBRI", 4) == 0) {
    count = BigEndian32(bytes + vbri + 14);
  } else {
    return false;
  }
  if (!_sawInfoFrame) _infoFrameCount = count;
  _sawInfoFrame = true;
  return true;
}

bool Mp3StreamReader::NextFrame(Mp3Frame& frame) {
  if (!_started) Start();
  for (;;) {
    const size_t available = Fill(kLookahead);
    if (available < 4) {
      Discard(available);
      return false;
    }
    const uint8_t* at = _buffer.data() + _begin;
    Mp3FrameHeader header;
    if (CandidateAt(at, available, header) && IsConfirmed(at, available, header)) {
      frame.header = header;
      frame.offset = _bufferOffset + _begin;
      frame.bytes.assign(at, at + header.frameLength);
      Discard(header.frameLength);
      if (!_locked || !SameStreamFormat(header, _format)) {
        _locked = true;
        _format = header;
      }
      if (TakeInfoFrame(frame)) continue;
      return true;
    }
    const uint64_t tag = TagLengthAt(at, available);
    Discard(tag > 0 ? tag : 1);
  }
}

}  // namespace qom
