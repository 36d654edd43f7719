// Reads back the fields of RTP and RTCP packets for the stream tests, by
// the byte layout of RFC 3550.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qom::test {

inline uint32_t Be16(const std::vector<uint8_t>& p, size_t at) { return uint32_t(p[at]) << 8 | p[at + 1]; }
inline uint32_t Be32(const std::vector<uint8_t>& p, size_t at) { return Be16(p, at) << 16 | Be16(p, at + 2); }

struct RtpFields {
  int version, padding, extension, csrcCount, marker, payloadType;
  uint32_t sequence, timestamp, ssrc;
  size_t payloadSize;
};

inline RtpFields ReadRtp(const std::vector<uint8_t>& p) {
  return {p[0] >> 6,         (p[0] >> 5) & 1, (p[0] >> 4) & 1, p[0] & 15, p[1] >> 7, p[1] & 0x7F,
          Be16(p, 2),        Be32(p, 4),      Be32(p, 8),      p.size() - 12};
}

// One packet of a compound RTCP packet.
struct RtcpPart {
  int version, padding, count, type;
  size_t at, size;  // where it starts and its bytes, by its length field
};

inline std::vector<RtcpPart> SplitRtcp(const std::vector<uint8_t>& p) {
  std::vector<RtcpPart> parts;
  size_t at = 0;
  while (at + 4 <= p.size()) {
    const size_t size = (Be16(p, at + 2) + 1) * 4;
    parts.push_back({p[at] >> 6, (p[at] >> 5) & 1, p[at] & 31, p[at + 1], at, size});
    at += size;
  }
  return parts;
}

}  // namespace qom::test
