// Where one zone's stream goes and how, as the sender needs it: the
// zone's name for the log, its IPv4 address and even port (RTCP on the
// port above), codec, multicast TTL and lead.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "stream/stream_codec.h"
#include "stream/zone_stream.h"

namespace qom {

struct StreamTarget {
  std::string name;
  uint32_t address = 0;  // the first byte in the top bits
  uint16_t port = 50000;
  StreamCodec codec = StreamCodec::Pcmu;
  int ttl = 8;
  int32_t leadMs = 0;

  bool IsMulticast() const { return (address >> 28) == 0xE; }
};

// The sockets of the zones: one per target, opened before the first send.
// Failures come back as a reason for the log (empty: done).
class DatagramSender {
 public:
  virtual ~DatagramSender() = default;
  virtual std::string Open(size_t target, const StreamTarget& to) = 0;
  virtual std::string Send(size_t target, StreamSend::Port port, std::span<const uint8_t> bytes) = 0;
  virtual void Close(size_t target) = 0;
};

}  // namespace qom
