#include "stream/coded_music.h"

namespace qom {

G722LaterPasses::G722LaterPasses(std::shared_ptr<const std::vector<int16_t>> pcm, const G722Encoder& afterFirst,
                                 size_t keepBytes)
    : _pcm(std::move(pcm)), _keepBytes(keepBytes), _after{afterFirst} {}

G722LaterPasses::Bytes G722LaterPasses::Pass(int64_t n) {
  std::lock_guard<std::mutex> hold(_lock);
  if (_repeatsFrom > 0 && n > _repeatsFrom) n = _repeatsFrom;
  if (auto kept = _kept.find(n); kept != _kept.end()) return kept->second;
  // Coded on to n; once a pass ends where it began, it is every pass after.
  while (_repeatsFrom == 0 && static_cast<int64_t>(_after.size()) <= n) {
    const int64_t next = static_cast<int64_t>(_after.size());
    Bytes bytes = CodeLocked(next);
    if (_after[next] == _after[next - 1]) _repeatsFrom = next;
    if (next == n || _repeatsFrom == next) {
      KeepLocked(next, bytes);
      return bytes;
    }
    KeepLocked(next, std::move(bytes));
  }
  if (_repeatsFrom > 0 && n > _repeatsFrom) n = _repeatsFrom;
  if (auto kept = _kept.find(n); kept != _kept.end()) return kept->second;
  // Let go before a slower reader came to it: the same bytes again.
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
  // The oldest go first; the pass just asked for and the repeating one stay.
  for (auto it = _kept.begin(); it != _kept.end() && _keptBytes > _keepBytes;) {
    if (it->first == n || it->first == _repeatsFrom) {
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
