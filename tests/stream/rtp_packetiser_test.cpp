#include "stream/rtp_packetiser.h"

#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "stream/rtp_reader.h"

namespace qom {
namespace {

using test::ReadRtp;

CodedMusic Music(size_t bytes) {
  auto music = std::make_shared<std::vector<uint8_t>>(bytes);
  std::iota(music->begin(), music->end(), uint8_t{0});
  return music;
}

std::vector<std::vector<uint8_t>> All(RtpPacketiser& p, size_t limit = 100000) {
  std::vector<std::vector<uint8_t>> packets;
  while (packets.size() < limit) {
    std::optional<std::vector<uint8_t>> next = p.Next();
    if (!next) break;
    packets.push_back(std::move(*next));
  }
  return packets;
}

// Headers: version 2 and nothing else set, the codec's payload type, the
// marker on the first packet only, the ids counted on from where they
// start (across the wrap of both counters).
TEST(RtpPacketiser, HeadersRunOnFromTheStreamIds) {
  struct Case {
    StreamCodec codec;
    int payloadType;
    RtpStreamIds ids;
  } cases[] = {
      {StreamCodec::Pcmu, 0, {0x12345678, 100, 5000}},
      {StreamCodec::Pcma, 8, {0xDEADBEEF, 65534, 0xFFFFFF00}},
      {StreamCodec::G722, 9, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    RtpPacketiser p(Music(160 * 5), c.codec, 1, c.ids);
    const auto packets = All(p);
    ASSERT_EQ(packets.size(), 5u);
    for (size_t k = 0; k < packets.size(); ++k) {
      const test::RtpFields f = ReadRtp(packets[k]);
      EXPECT_EQ(f.version, 2);
      EXPECT_EQ(f.padding + f.extension + f.csrcCount, 0);
      EXPECT_EQ(f.marker, k == 0 ? 1 : 0) << k;
      EXPECT_EQ(f.payloadType, c.payloadType);
      EXPECT_EQ(f.sequence, uint16_t(c.ids.firstSequence + k)) << k;
      EXPECT_EQ(f.timestamp, uint32_t(c.ids.firstTimestamp + 160 * k)) << k;
      EXPECT_EQ(f.ssrc, c.ids.ssrc);
      EXPECT_EQ(f.payloadSize, 160u);
    }
    EXPECT_EQ(p.PacketCount(), 5u);
    EXPECT_EQ(p.OctetCount(), 800u);
  }
}

// The loops are one stream: the payload runs on through the repeats and
// only the stream's last packet is short; the timestamps go by the bytes.
TEST(RtpPacketiser, LoopsRunOnAndTheLastPacketIsShort) {
  struct Case {
    size_t musicBytes;
    int32_t loops;
    std::vector<size_t> payloads;
  } cases[] = {
      {400, 1, {160, 160, 80}},
      {400, 2, {160, 160, 160, 160, 160}},
      {100, 3, {160, 140}},
      {320, 0, {160, 160}},   // below 1 plays once
      {0, 3, {}},
  };
  for (const Case& c : cases) {
    RtpPacketiser p(Music(c.musicBytes), StreamCodec::Pcmu, c.loops, {7, 10, 1000});
    const auto packets = All(p);
    std::vector<size_t> sizes;
    std::vector<uint8_t> payload;
    uint32_t expectedTimestamp = 1000;
    for (const auto& packet : packets) {
      sizes.push_back(packet.size() - kRtpHeaderSize);
      EXPECT_EQ(ReadRtp(packet).timestamp, expectedTimestamp);
      expectedTimestamp += static_cast<uint32_t>(packet.size() - kRtpHeaderSize);
      payload.insert(payload.end(), packet.begin() + kRtpHeaderSize, packet.end());
    }
    EXPECT_EQ(sizes, c.payloads) << c.musicBytes << " x " << c.loops;
    // The payload is the music again and again.
    for (size_t i = 0; i < payload.size(); ++i) ASSERT_EQ(payload[i], uint8_t(i % c.musicBytes)) << i;
    EXPECT_FALSE(p.Next().has_value()) << "nothing after the end";
  }
}

TEST(RtpPacketiser, EndlessLoopsDoNotEnd) {
  for (int32_t loops : {-1, -5}) {
    RtpPacketiser p(Music(100), StreamCodec::G722, loops, {});
    EXPECT_EQ(All(p, 2000).size(), 2000u) << loops;
  }
}

TEST(RtpPacketiser, NewIdsDiffer) {
  std::set<uint32_t> ssrcs;
  for (int i = 0; i < 8; ++i) ssrcs.insert(NewRtpStreamIds().ssrc);
  EXPECT_GT(ssrcs.size(), 6u);
}

}  // namespace
}  // namespace qom
