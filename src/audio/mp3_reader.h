// Finds the MPEG audio Layer III frames of an MP3 file, one by one, for a
// decoder that takes whole frames. Reads its source in pieces, so memory
// does not grow with the length of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "audio/byte_source.h"

namespace qom {

enum class MpegVersion : uint8_t { kMpeg1, kMpeg2, kMpeg25 };
enum class ChannelMode : uint8_t { kStereo, kJointStereo, kDualChannel, kMono };

// One decoded 4-byte Layer III frame header.
// The longest Layer III frame: 320 kbit/s at 32 kHz (MPEG 1) or 160 kbit/s
// at 8 kHz (MPEG 2.5), with padding.
inline constexpr size_t kMaxMp3FrameLength = 1441;
// Samples per channel in one frame; MPEG 1 has the most.
inline constexpr int kMp3SamplesPerFrameMpeg1 = 1152, kMp3SamplesPerFrameMpeg2 = 576;

struct Mp3FrameHeader {
  MpegVersion version = MpegVersion::kMpeg1;
  ChannelMode channelMode = ChannelMode::kStereo;
  int channels = 0;         // 1 for mono, 2 for the other modes
  int bitRate = 0;          // bits per second
  int sampleRate = 0;       // Hz
  bool padding = false;     // the frame carries one extra byte
  bool crcProtected = false;  // a 16-bit CRC follows the header
  int frameLength = 0;      // bytes, header included
  int samplesPerFrame = 0;  // kMp3SamplesPerFrameMpeg1 or, for MPEG 2 and 2.5, ...Mpeg2
};

// Parses a big-endian header word. False for anything but a Layer III
// header with a listed bit rate: free format, reserved indexes and other
// layers are refused.
bool ParseMp3FrameHeader(uint32_t word, Mp3FrameHeader& header);

// The same version, sample rate and channel count: frames a decoder opened
// for `format` can take.
bool SameStreamFormat(const Mp3FrameHeader& a, const Mp3FrameHeader& format);

// Play time of frameCount frames of the given format.
double Mp3DurationSeconds(uint64_t frameCount, const Mp3FrameHeader& format);

// Samples per channel that are not music: the encoder's delay before it and
// the padding that fills the last frame after it.
struct Mp3EncoderGap {
  int32_t delay = 0;
  int32_t padding = 0;
  bool operator==(const Mp3EncoderGap&) const = default;
};

struct Mp3Frame {
  Mp3FrameHeader header;
  std::vector<uint8_t> bytes;  // the whole frame, header included
  uint64_t offset = 0;         // where the frame starts in the source
};

// Reads the audio frames of a source: skips ID3v2, ID3v1, APE and Lyrics3
// tags and junk, takes a frame only when the next frame (or the end of the
// data) follows it at exactly its length, and resynchronises after damage.
// The stream's format is that of the first frame until a frame of another
// format is followed, as the first frame must be, by two more of that
// format (or by a tag or the end of the data): files joined one after the
// other give the frames of each in turn, each with its own header, while a
// chance header in damaged data or a tag brings in no foreign format. (A
// run of fewer than three frames between two others is therefore dropped.)
// A Xing, Info or VBRI frame is not returned.
class Mp3StreamReader {
 public:
  static constexpr size_t kBufferSize = 32 * 1024;

  // A null source yields no frames.
  explicit Mp3StreamReader(std::unique_ptr<ByteSource> source);
  Mp3StreamReader(const Mp3StreamReader&) = delete;
  Mp3StreamReader& operator=(const Mp3StreamReader&) = delete;

  // The next audio frame; false at the end of the data (and ever after).
  bool NextFrame(Mp3Frame& frame);

  // Whether a Xing, Info or VBRI frame was passed over, and the frame count
  // the first one gives (when it gives one); in joined files that counts
  // the first file only.
  bool SawInfoFrame() const { return _sawInfoFrame; }
  std::optional<uint32_t> InfoFrameCount() const { return _infoFrameCount; }
  // The encoder's delay and padding (samples per channel) that an encoder
  // tag in the first info frame gives, when it gives them.
  std::optional<Mp3EncoderGap> EncoderGap() const { return _encoderGap; }

  // Bytes of read buffer the reader holds.
  size_t BufferCapacity() const { return _buffer.capacity(); }

 private:
  // What follows a frame at exactly its length: a frame of the format
  // asked for, a frame of another format, a tag, the end of the data,
  // the end of the data inside the frame, or anything else.
  enum class Follower { kFrame, kOtherFormat, kTag, kEnd, kTruncated, kBad };

  void Start();
  uint64_t FindAudioEnd(uint64_t size);
  size_t Fill(size_t count);
  void Discard(uint64_t count);
  uint64_t TagLengthAt(const uint8_t* at, size_t available) const;
  bool CandidateAt(const uint8_t* at, size_t available, Mp3FrameHeader& header) const;
  Follower FollowerAt(const uint8_t* at, size_t available, size_t offset,
                      const Mp3FrameHeader& format, Mp3FrameHeader& next) const;
  bool StartsFormat(const uint8_t* at, size_t available, const Mp3FrameHeader& header) const;
  bool IsConfirmed(const uint8_t* at, size_t available, const Mp3FrameHeader& header) const;
  bool TakeInfoFrame(const Mp3Frame& frame);

  std::unique_ptr<ByteSource> _source;
  std::vector<uint8_t> _buffer;
  size_t _begin = 0;              // unread bytes are _buffer[_begin, _end)
  size_t _end = 0;
  uint64_t _bufferOffset = 0;     // source offset of _buffer[0]
  uint64_t _dataEnd = UINT64_MAX; // where the tags at the end begin, when known
  bool _sourceDone = false;       // nothing more will be read
  bool _started = false;
  bool _locked = false;           // _format holds the format of the frames so far
  Mp3FrameHeader _format;
  bool _sawInfoFrame = false;
  std::optional<uint32_t> _infoFrameCount;
  std::optional<Mp3EncoderGap> _encoderGap;
};

}  // namespace qom
