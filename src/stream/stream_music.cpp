/*
 * Collects decoded chunks as mono pieces and turns them into coded music. Encode asks At for the
 * PCM at each codec's rate, and At resamples and scales the pieces one by one and joins them in
 * order. Chunks added after a call to Encode are not in its result.
 */
#include "stream/stream_music.h"

#include "stream/g722.h"
#include "stream/mono_mix.h"
#include "stream/resampler.h"
#include "stream/volume_scale.h"

namespace qom {

void StreamMusic::Add(const PcmChunk& chunk) {
  if (chunk.format.channels < 1 || chunk.format.sampleRate < 1 || chunk.samples.empty()) return;
  std::vector<float> mono = MixToMono(chunk.samples, chunk.format.channels);
  // Only the rate is compared, because the channels are already mixed down: a change from stereo
  // to mono at one rate goes on in the same piece.
  if (!_pieces.empty() && _pieces.back().rate == chunk.format.sampleRate) {
    _pieces.back().mono.insert(_pieces.back().mono.end(), mono.begin(), mono.end());
  } else {
    _pieces.push_back({chunk.format.sampleRate, std::move(mono)});
  }
}

std::vector<int16_t> StreamMusic::At(int32_t rate, float level) const {
  std::vector<int16_t> out;
  for (const Piece& piece : _pieces) {
    // Each piece is filtered as a signal of its own with silence around it. 44100 samples at 44.1
    // kHz become 8000 at 8 kHz.
    const std::vector<int16_t> part = ScaleToPcm16(Resampler(piece.rate, rate).Resample(piece.mono), level);
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

std::map<StreamCodec, CodedMusic> StreamMusic::Encode(std::span<const StreamCodec> codecs, float level) const {
  std::map<StreamCodec, CodedMusic> coded;
  std::map<int32_t, std::vector<int16_t>> pcmAtRate;  // G.711's two laws share the 8 kHz PCM
  for (StreamCodec codec : codecs) {
    if (coded.count(codec) != 0) continue;
    const int32_t rate = CodecSampleRate(codec);
    auto pcm = pcmAtRate.find(rate);
    // The level is the same for the whole call, so the rate alone is enough of a key.
    if (pcm == pcmAtRate.end()) pcm = pcmAtRate.emplace(rate, At(rate, level)).first;
    if (codec != StreamCodec::G722) {
      coded[codec] = std::make_shared<const std::vector<uint8_t>>(EncodeForStream(pcm->second, codec));
      continue;
    }
    // An odd last sample is coded with a silent partner, in every pass alike.
    auto even = std::make_shared<std::vector<int16_t>>(pcm->second);
    if (even->size() % 2 == 1) even->push_back(0);
    G722Encoder encoder;
    auto first = std::make_shared<const std::vector<uint8_t>>(encoder.Encode(*even));
    // The encoder is handed over after it has coded the first pass, so it stands at the seam from
    // which the next pass goes on.
    coded[codec] = CodedMusic(std::move(first), std::move(even), encoder);
  }
  return coded;
}

}  // namespace qom
