// The RTP packets of one stream (RFC 3550, profile RFC 3551): version 2,
// no padding, extension or contributing sources; the payload type of the
// codec; 20 ms (160 bytes of payload) a packet; the marker bit on the first
// packet of the stream; sequence numbers and timestamps counted on from
// random starting points. The coded music is repeated for the task's loop
// count as one unbroken stream (G.722 coded on across each seam); the last
// packet may be shorter.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "stream/coded_music.h"
#include "stream/stream_codec.h"

namespace qom {

constexpr size_t kRtpHeaderSize = 12;
constexpr size_t kPayloadBytesPerPacket = 160;  // 20 ms of the 8000 Hz clock
constexpr int64_t kPacketIntervalUs = 20000;

// What tells one stream from another and from the last one to the same
// address: chosen at random for each stream.
struct RtpStreamIds {
  uint32_t ssrc = 0;
  uint16_t firstSequence = 0;
  uint32_t firstTimestamp = 0;
};

// Fresh random ids from the system's random source.
RtpStreamIds NewRtpStreamIds();

class RtpPacketiser {
 public:
  // loops as the player is given them: -1 endless, else how many times the
  // music plays (below 1 counts as once).
  RtpPacketiser(CodedMusic music, StreamCodec codec, int32_t loops, RtpStreamIds ids);

  // The next packet, header and payload; none once the last loop is out.
  std::optional<std::vector<uint8_t>> Next();

  // What the sender reports tell: packets and payload bytes sent so far.
  uint32_t PacketCount() const { return _packets; }
  uint32_t OctetCount() const { return _octets; }
  // The timestamp the next packet will carry.
  uint32_t NextTimestamp() const { return _ids.firstTimestamp + _ticks; }
  const RtpStreamIds& Ids() const { return _ids; }

 private:
  CodedMusic _music;
  CodedMusic::LaterPasses _later{_music};
  uint8_t _payloadType;
  int32_t _loops;
  RtpStreamIds _ids;
  int32_t _loop = 0;      // the loop being sent
  size_t _offset = 0;     // in the coded music
  uint32_t _packets = 0;  // counts wrap as RTP's do
  uint32_t _octets = 0;
  uint32_t _ticks = 0;
};

}  // namespace qom
