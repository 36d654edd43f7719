// The music of one start made ready for the network: decoded once into
// mono pieces (a change of format in the middle of the file starts a new
// piece), then for each codec the zones use resampled to its rate, scaled
// by the task's volume and coded, once per codec however many zones use it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "audio/pcm.h"
#include "stream/coded_music.h"
#include "stream/stream_codec.h"

namespace qom {

class StreamMusic {
 public:
  // Appends a decoder's chunk; chunks without channels or rate are skipped.
  void Add(const PcmChunk& chunk);
  bool Empty() const { return _pieces.empty(); }

  // Mono PCM at rate and the volume level (0 to 1).
  std::vector<int16_t> At(int32_t rate, float level) const;

  // Each codec of codecs coded once (repeats share the one coding); G.722
  // keeps what it needs to code the loops on as one stream.
  std::map<StreamCodec, CodedMusic> Encode(std::span<const StreamCodec> codecs, float level) const;

 private:
  struct Piece {
    int32_t rate;
    std::vector<float> mono;
  };
  std::vector<Piece> _pieces;
};

}  // namespace qom
