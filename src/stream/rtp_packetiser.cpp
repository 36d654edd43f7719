/*
 * Cuts the coded music into RTP packets, running on over the seams between loops. Next fills one
 * packet at a time: _offset and _loop tell where in which pass it stands, the first pass comes
 * from the stored bytes and the following ones through _later. The packet, octet and tick counts
 * then move on, and added to the random ids they give the next header.
 */
#include "stream/rtp_packetiser.h"

#include <algorithm>
#include <random>

namespace qom {
namespace {

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v >> 8);
  out[at + 1] = static_cast<uint8_t>(v);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  Put16(out, at, v >> 16);
  Put16(out, at + 2, v & 0xFFFF);
}

}  // namespace

RtpStreamIds NewRtpStreamIds() {
  std::random_device random;
  RtpStreamIds ids;
  ids.ssrc = random();
  ids.firstSequence = static_cast<uint16_t>(random());
  ids.firstTimestamp = random();
  return ids;
}

// Any negative count becomes -1, endless, and 0 becomes 1. _later is built from _music by its
// default initialiser, so _music must stay declared before it.
RtpPacketiser::RtpPacketiser(CodedMusic music, StreamCodec codec, int32_t loops, RtpStreamIds ids)
    : _music(std::move(music)), _payloadType(PayloadType(codec)), _loops(loops < 0 ? -1 : std::max(loops, 1)),
      _ids(ids) {}

std::optional<std::vector<uint8_t>> RtpPacketiser::Next() {
  // Music without bytes would keep the fill loop below spinning forever when the loops are
  // endless.
  if (_music.Empty()) return std::nullopt;
  if (_loops >= 0 && _loop >= _loops) return std::nullopt;

  std::vector<uint8_t> packet(kRtpHeaderSize);
  packet.reserve(kRtpHeaderSize + kPayloadBytesPerPacket);
  // The payload runs on into the next loop, so only the stream's last
  // packet is short.
  while (packet.size() < kRtpHeaderSize + kPayloadBytesPerPacket && (_loops < 0 || _loop < _loops)) {
    const size_t want = kRtpHeaderSize + kPayloadBytesPerPacket - packet.size();
    // A pass of 200 bytes played twice gives packets of 160, then 40 from the first pass with 120
    // from the second, then 80.
    const size_t take = std::min(want, _music.PassSize() - _offset);
    if (_loop == 0) {
      const std::span<const uint8_t> first = _music.First().subspan(_offset, take);
      packet.insert(packet.end(), first.begin(), first.end());
    } else {
      _later.Append(_offset, take, packet);
    }
    _offset += take;
    if (_offset == _music.PassSize()) {
      _offset = 0;
      ++_loop;
    }
  }
  const uint32_t payload = static_cast<uint32_t>(packet.size() - kRtpHeaderSize);
  packet[0] = 0x80;  // version 2
  packet[1] = static_cast<uint8_t>((_packets == 0 ? 0x80 : 0x00) | _payloadType);
  // The cast wraps the sum at 16 bits, so 65535 is followed by 0.
  Put16(packet, 2, static_cast<uint16_t>(_ids.firstSequence + _packets));
  // The timestamp belongs to the packet's first payload byte, so _ticks may only move on after
  // this.
  Put32(packet, 4, _ids.firstTimestamp + _ticks);
  Put32(packet, 8, _ids.ssrc);
  ++_packets;
  _octets += payload;
  _ticks += payload;  // one byte a tick for every codec here
  return packet;
}

}  // namespace qom
