#include "stream/coded_music.h"

namespace qom {

G722LaterPasses::G722LaterPasses(std::shared_ptr<const std::vector<int16_t>> pcm, const G722Encoder& afterFirst,
                                 size_t keepBytes)
    : _pcm(std::move(pcm)), _keepBytes(keepBytes), _after{afterFirst} {}

G722LaterPasses::Bytes G722LaterPasses::Pass(int64_t n) {
  std::lock_guard<std::mutex> hold(_lock);
  if (auto kept = _kept.find(n); kept != _kept.end()) return kept->second;
  // Coded on to n, each pass from the state the one before ended in. (A
  // coder's state does not come back to itself across a pass, not even over
  // silence, so every pass is coded, once for all the zones.)
  while (static_cast<int64_t>(_after.size()) < n) {
    const auto next = static_cast<int64_t>(_after.size());
    KeepLocked(next, CodeLocked(next));
  }
  // n is the next pass, or one let go before a slower reader came to it:
  // coded from the state it began in, it is the same bytes.
  Bytes bytes = CodeLocked(n);
  KeepLocked(n, bytes);
  return bytes;
}

size_t G722LaterPasses::PassesCoded() const {
  std::lock_guard<std::mutex> hold(_lock);
  return _coded;
}

G722LaterPasses::Bytes G722LaterPasses::CodeLocked(int64_t n) {
  G722Encoder encoder = _after[static_cast<size_t>(n - 1)];
  auto bytes = std::make_shared<const std::vector<uint8_t>>(encoder.Encode(*_pcm));
  if (static_cast<size_t>(n) == _after.size()) _after.push_back(encoder);
  ++_coded;
  return bytes;
}

void G722LaterPasses::KeepLocked(int64_t n, Bytes bytes) {
  _keptBytes += bytes->size();
  _kept[n] = std::move(bytes);
  // The oldest go first; the pass just asked for stays.
  for (auto it = _kept.begin(); it != _kept.end() && _keptBytes > _keepBytes;) {
    if (it->first == n) {
      ++it;
      continue;
    }
    _keptBytes -= it->second->size();
    it = _kept.erase(it);
  }
}

CodedMusic::CodedMusic(Bytes first, std::shared_ptr<const std::vector<int16_t>> pcm, const G722Encoder& after,
                       size_t keepBytes)
    : _first(std::move(first)), _later(std::make_shared<G722LaterPasses>(std::move(pcm), after, keepBytes)) {}

CodedMusic::LaterPasses::LaterPasses(const CodedMusic& music) : _first(music._first), _shared(music._later) {}

void CodedMusic::LaterPasses::Append(size_t offset, size_t count, std::vector<uint8_t>& out) {
  const std::vector<uint8_t>* pass = _first.get();
  if (_shared) {
    // Every call goes on where the one before stopped: offset 0 is a new pass.
    if (offset == 0 || !_current) _current = _shared->Pass(++_pass);
    pass = _current.get();
  }
  out.insert(out.end(), pass->begin() + static_cast<std::ptrdiff_t>(offset),
             pass->begin() + static_cast<std::ptrdiff_t>(offset + count));
}

}  // namespace qom
