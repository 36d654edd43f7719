/*
 * Codes a whole PCM buffer in one call, by the codec chosen. G.711 codes each sample on its own,
 * while G.722 adapts as it goes and so needs one encoder for the whole buffer.
 */
#include "stream/stream_codec.h"

#include "stream/g711.h"
#include "stream/g722.h"

namespace qom {

std::vector<uint8_t> EncodeForStream(std::span<const int16_t> pcm, StreamCodec codec) {
  switch (codec) {
    case StreamCodec::Pcmu:
      return EncodeMuLaw(pcm);
    case StreamCodec::Pcma:
      return EncodeALaw(pcm);
    case StreamCodec::G722: {
      G722Encoder encoder;
      std::vector<uint8_t> codes = encoder.Encode(pcm);
      // An odd last sample is coded with a silent partner.
      if (pcm.size() % 2 == 1) {
        // This goes to the same encoder, since a fresh one would have lost the state so far.
        const int16_t silence = 0;
        const std::vector<uint8_t> last = encoder.Encode(std::span<const int16_t>(&silence, 1));
        codes.insert(codes.end(), last.begin(), last.end());
      }
      return codes;
    }
  }
  return {};
}

}  // namespace qom
