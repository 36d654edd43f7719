#include "audio/gapless_decoder.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace qom {
namespace {

// Cuts `skip` sample frames from the start of the first format's PCM and
// holds the last `tail` back until more follows, so that the end of the
// stream drops them. A change of format (files joined one after the other)
// ends the trimming: what was held back is music of the first file.
class TrimmedDecoder final : public PcmDecoder {
 public:
  TrimmedDecoder(std::unique_ptr<PcmDecoder> inner, int32_t skip, int32_t tail)
      : _inner(std::move(inner)),
        _format(_inner->Format()),
        _skip(static_cast<size_t>(std::max(skip, 0))),
        _tail(static_cast<size_t>(std::max(tail, 0))) {}

  PcmFormat Format() const override { return _inner->Format(); }

  bool Decode(PcmChunk& chunk) override {
    while (_ready.empty()) {
      PcmChunk next;
      if (!_inner->Decode(next)) return false;  // what is held back is padding
      Take(std::move(next));
    }
    chunk = std::move(_ready.front());
    _ready.pop_front();
    return true;
  }

 private:
  void Take(PcmChunk next) {
    if (!(next.format == _format)) {
      if (!_held.empty()) _ready.push_back({_format, std::move(_held)});
      _held.clear();
      _format = next.format;
      _trimming = false;
    }
    if (!_trimming) {
      _ready.push_back(std::move(next));
      return;
    }
    const size_t channels = static_cast<size_t>(std::max(_format.channels, 1));
    std::vector<int16_t>& samples = next.samples;
    const size_t cut = std::min(_skip * channels, samples.size() - samples.size() % channels);
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(cut));
    _skip -= cut / channels;
    _held.insert(_held.end(), samples.begin(), samples.end());
    const size_t keep = _tail * channels;
    if (_held.size() <= keep) return;
    const auto split = _held.end() - static_cast<std::ptrdiff_t>(keep);
    _ready.push_back({_format, std::vector<int16_t>(_held.begin(), split)});
    _held.erase(_held.begin(), split);
  }

  const std::unique_ptr<PcmDecoder> _inner;
  PcmFormat _format;
  size_t _skip;
  const size_t _tail;
  bool _trimming = true;
  std::vector<int16_t> _held;
  std::deque<PcmChunk> _ready;
};

}  // namespace

PcmDecoderFactory TrimmedDecoderFactory(PcmDecoderFactory inner, int32_t decoderDelay) {
  return [inner = std::move(inner), decoderDelay](const std::string& path) -> std::unique_ptr<PcmDecoder> {
    std::unique_ptr<PcmDecoder> decoder = inner ? inner(path) : nullptr;
    if (!decoder) return nullptr;
    const std::optional<Mp3EncoderGap> gap = decoder->EncoderGap();
    // The decoder's delay pushes the music later, so less of the padding
    // is left at the end.
    const int32_t skip = decoderDelay + (gap ? gap->delay : 0);
    const int32_t tail = gap ? gap->padding - decoderDelay : 0;
    return std::make_unique<TrimmedDecoder>(std::move(decoder), skip, tail);
  };
}

}  // namespace qom
