// PCM as the decoders give it and the audio outputs take it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "audio/mp3_reader.h"

namespace qom {

// Interleaved signed 16-bit PCM at a sample rate and channel count.
struct PcmFormat {
  int32_t sampleRate = 0;
  int32_t channels = 0;
  bool operator==(const PcmFormat&) const = default;
};

struct PcmChunk {
  PcmFormat format;              // may differ from the previous chunk's
  std::vector<int16_t> samples;  // interleaved, whole sample frames
};

// Decodes one opened music file into PCM, piece by piece.
class PcmDecoder {
 public:
  virtual ~PcmDecoder() = default;
  // The format the file starts with.
  virtual PcmFormat Format() const = 0;
  // The next piece of PCM. False at the end of the file or where it cannot be
  // decoded any further. A chunk whose format differs from the one before
  // marks a change of format in the middle of the file.
  virtual bool Decode(PcmChunk& chunk) = 0;
  // What the file's header says about the samples before and after the
  // music, when it says anything.
  virtual std::optional<Mp3EncoderGap> EncoderGap() const { return std::nullopt; }
};

// Opens a file (GBK path) for decoding; null when it cannot be opened or
// holds no audio that decodes.
using PcmDecoderFactory = std::function<std::unique_ptr<PcmDecoder>(const std::string& path)>;

// Where a player sends its PCM: the sound device, or a recorder in tests.
// Write and Drain run on the player's thread; Pause and Stop may come from any
// thread meanwhile. Open and Close never overlap Pause, Stop or each other.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Prepares the output for format, closing any format opened before.
  // False when it cannot be opened; nothing will be heard then.
  virtual bool Open(const PcmFormat& format) = 0;
  // Queues samples, blocking while every buffer is busy (and while paused).
  // False once stopped, or when the device refuses the data or went away;
  // after Close, an Open may find the device back.
  virtual bool Write(std::span<const int16_t> samples) = 0;
  // Blocks until everything written has been heard. False once stopped.
  virtual bool Drain() = 0;
  // Holds the sound where it is; nothing resumes it.
  virtual void Pause() = 0;
  // Silences the output at once and releases a blocked Write or Drain; every
  // later Open, Write and Drain fails.
  virtual void Stop() = 0;
  // Releases the device.
  virtual void Close() = 0;
};

using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

}  // namespace qom
