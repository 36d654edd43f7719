/*
 * Reads and seeks in a caller's byte block; the position never passes its end, so the size
 * subtraction in Read cannot wrap.
 */
#include "audio/byte_source.h"

#include <algorithm>
#include <cstring>

namespace qom {

size_t MemoryByteSource::Read(uint8_t* buffer, size_t size) {
  const size_t count = std::min(size, _bytes.size() - _position);
  if (count > 0) std::memcpy(buffer, _bytes.data() + _position, count);
  _position += count;
  return count;
}

bool MemoryByteSource::Seek(uint64_t offset) {
  _position = static_cast<size_t>(std::min<uint64_t>(offset, _bytes.size()));
  return true;
}

}  // namespace qom
