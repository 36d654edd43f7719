// One start's music coded for one codec. Every zone of the codec sends the
// same first pass. A coder without memory (G.711) sends the same bytes again
// for each loop; G.722's coder remembers what it coded (its predictors and
// the filter's delay line), so the passes after the first are coded on from
// the state the one before ended in: the loops join as one stream, as if
// the music had been coded end to end, and the receiver's decoder, which
// never starts again, hears no click at the seam.
#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "stream/g722.h"

namespace qom {

class CodedMusic {
 public:
  using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

  CodedMusic() = default;
  // Every pass these bytes.
  template <class P>
    requires std::convertible_to<P, Bytes>
  CodedMusic(P first) : _first(std::move(first)) {}
  // G.722: pcm (16 kHz, an even count) coded from a fresh encoder gave
  // first, and left the encoder in the state after.
  CodedMusic(Bytes first, std::shared_ptr<const std::vector<int16_t>> pcm, const G722Encoder& after);

  bool Empty() const { return !_first || _first->empty(); }
  // The first pass; empty when there is none.
  std::span<const uint8_t> First() const { return _first ? std::span<const uint8_t>(*_first) : std::span<const uint8_t>(); }
  // Bytes in each pass (the same for all).
  size_t PassSize() const { return _first ? _first->size() : 0; }

  // The passes after the first, as one stream reads them in order.
  class LaterPasses {
   public:
    explicit LaterPasses(const CodedMusic& music);
    // The bytes [offset, offset + count) of a later pass, appended to out;
    // every call goes on where the one before stopped (offset wraps to 0
    // at each new pass).
    void Append(size_t offset, size_t count, std::vector<uint8_t>& out);

   private:
    Bytes _first;
    std::shared_ptr<const std::vector<int16_t>> _pcm;
    std::optional<G722Encoder> _encoder;  // none: the first pass's bytes again
  };

 private:
  Bytes _first;
  std::shared_ptr<const std::vector<int16_t>> _pcm;
  std::optional<G722Encoder> _after;
};

}  // namespace qom
