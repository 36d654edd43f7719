#include "stream/coded_music.h"

namespace qom {

CodedMusic::CodedMusic(Bytes first, std::shared_ptr<const std::vector<int16_t>> pcm, const G722Encoder& after)
    : _first(std::move(first)), _pcm(std::move(pcm)), _after(after) {}

CodedMusic::LaterPasses::LaterPasses(const CodedMusic& music) : _first(music._first), _pcm(music._pcm) {
  if (_pcm && music._after) _encoder = *music._after;
}

void CodedMusic::LaterPasses::Append(size_t offset, size_t count, std::vector<uint8_t>& out) {
  if (!_encoder) {
    out.insert(out.end(), _first->begin() + static_cast<std::ptrdiff_t>(offset),
               _first->begin() + static_cast<std::ptrdiff_t>(offset + count));
    return;
  }
  // Two samples a byte; a little at a time, so a seam costs the sender no
  // more than any other packet.
  const std::span<const int16_t> pcm = std::span<const int16_t>(*_pcm).subspan(2 * offset, 2 * count);
  const std::vector<uint8_t> codes = _encoder->Encode(pcm);
  out.insert(out.end(), codes.begin(), codes.end());
}

}  // namespace qom
