// One start's music coded for one codec. Every zone of the codec sends the
// same first pass. A coder without memory (G.711) sends the same bytes again
// for each loop; G.722's coder remembers what it coded (its predictors and
// the filter's delay line), so the passes after the first are coded on from
// the state the one before ended in: the loops join as one stream, as if
// the music had been coded end to end, and the receiver's decoder, which
// never starts again, hears no click at the seam. A coded pass k is the
// same for every zone (zones differ only in when they send it), so the later
// passes too are coded once and shared.
#pragma once

#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "stream/g722.h"

namespace qom {

// The passes after the first of one G.722 coding, coded on demand for all
// the zones that read them. Only the newest passes' bytes are held (about
// keepBytes); an older one asked again is coded again from the state it
// began in, which every pass keeps.
class G722LaterPasses {
 public:
  using Bytes = std::shared_ptr<const std::vector<uint8_t>>;
  static constexpr size_t kDefaultKeepBytes = size_t(4) << 20;

  G722LaterPasses(std::shared_ptr<const std::vector<int16_t>> pcm, const G722Encoder& afterFirst, size_t keepBytes);
  // Pass n (1 is the one after the first).
  Bytes Pass(int64_t n);
  // How many passes have been coded so far, for all the readers together.
  size_t PassesCoded() const;

 private:
  Bytes CodeLocked(int64_t n);
  void KeepLocked(int64_t n, Bytes bytes);

  mutable std::mutex _lock;
  const std::shared_ptr<const std::vector<int16_t>> _pcm;
  const size_t _keepBytes;
  std::vector<G722Encoder> _after;  // the coder's state after pass k, from pass 0 on
  std::map<int64_t, Bytes> _kept;
  size_t _keptBytes = 0;
  size_t _coded = 0;
};

class CodedMusic {
 public:
  using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

  CodedMusic() = default;
  // Every pass these bytes.
  template <class P>
    requires std::convertible_to<P, Bytes>
  CodedMusic(P first) : _first(std::move(first)) {}
  // G.722: pcm (16 kHz, an even count) coded from a fresh encoder gave
  // first, and left the encoder in the state after; about keepBytes of the
  // later passes are held for the zones to read.
  CodedMusic(Bytes first, std::shared_ptr<const std::vector<int16_t>> pcm, const G722Encoder& after,
             size_t keepBytes = G722LaterPasses::kDefaultKeepBytes);

  bool Empty() const { return !_first || _first->empty(); }
  // The first pass; empty when there is none.
  std::span<const uint8_t> First() const { return _first ? std::span<const uint8_t>(*_first) : std::span<const uint8_t>(); }
  // Bytes in each pass (the same for all).
  size_t PassSize() const { return _first ? _first->size() : 0; }
  // Passes after the first coded so far by all the streams of this music
  // together (0 for G.711, which sends the first pass again).
  size_t LaterPassesCoded() const { return _later ? _later->PassesCoded() : 0; }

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
    std::shared_ptr<G722LaterPasses> _shared;  // none: the first pass's bytes again
    int64_t _pass = 0;
    Bytes _current;  // held while read, even once the shared list lets it go
  };

 private:
  Bytes _first;
  std::shared_ptr<G722LaterPasses> _later;
};

}  // namespace qom
