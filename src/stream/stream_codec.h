// The codecs a zone may stream in, with what RTP (RFC 3551) says of each:
// the payload type, the sample rate of the audio and the rate of the RTP
// clock. All three send one byte for every tick of that 8000 Hz clock, so
// 20 ms are 160 bytes of payload for each.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qom {

enum class StreamCodec { Pcmu, Pcma, G722 };

constexpr uint8_t PayloadType(StreamCodec codec) {
  return codec == StreamCodec::Pcmu ? 0 : codec == StreamCodec::Pcma ? 8 : 9;
}
// The sample rate of the audio the codec takes.
constexpr int32_t CodecSampleRate(StreamCodec codec) { return codec == StreamCodec::G722 ? 16000 : 8000; }
// G.722 keeps the 8000 Hz RTP clock of G.711, though it samples at 16 kHz.
constexpr int32_t kRtpClockRate = 8000;

// Mono 16-bit PCM at CodecSampleRate(codec), coded: one byte per sample for
// G.711, one per two samples for G.722.
std::vector<uint8_t> EncodeForStream(std::span<const int16_t> pcm, StreamCodec codec);

}  // namespace qom
