/*
 * Checks RTCP compound packets byte by byte. One fixed report goes through the packet builders,
 * SplitRtcp cuts the result by the length fields it carries, and a shared helper checks the sender
 * report and SDES that lead both kinds of packet. The Unix to NTP time conversion is tested on its
 * own, from a table.
 */
#include "stream/rtcp.h"

#include <gtest/gtest.h>

#include "stream/rtp_reader.h"

namespace qom {
namespace {

using test::Be32;

// NTP counts seconds from 1900 and fractions in units of 2^-32 s, so 250000 us gives 0x40000000.
// Times before 1970 round down: -250000 us is one second less plus 0.75 s, hence 0xC0000000.
TEST(Rtcp, NtpTimeOfUnixTime) {
  struct Case {
    int64_t unixMicros;
    uint32_t seconds, fraction;
  } cases[] = {
      {0, 2208988800u, 0},
      {500000, 2208988800u, 0x80000000u},
      {1'798'000'000'250'000, 2208988800u + 1798000000u, 0x40000000u},
      {-250000, 2208988799u, 0xC0000000u},
  };
  for (const Case& c : cases) {
    const NtpTime t = NtpTimeOfUnixMicros(c.unixMicros);
    EXPECT_EQ(t.seconds, c.seconds) << c.unixMicros;
    EXPECT_EQ(t.fraction, c.fraction) << c.unixMicros;
  }
}

// The values all differ, so a field written in another's place shows.
const SenderReport kReport{0xA1B2C3D4, {3'000'000'000u, 0x12345678}, 0x0BADF00D, 251, 40160};

void ExpectReportAndName(const std::vector<uint8_t>& p, const std::vector<test::RtcpPart>& parts,
                         const std::string& cname) {
  ASSERT_GE(parts.size(), 2u);
  // The sender report: 28 bytes, no report blocks.
  EXPECT_EQ(parts[0].type, 200);
  EXPECT_EQ(parts[0].count, 0);
  EXPECT_EQ(parts[0].size, 28u);
  EXPECT_EQ(Be32(p, 4), kReport.ssrc);
  EXPECT_EQ(Be32(p, 8), kReport.wallClock.seconds);
  EXPECT_EQ(Be32(p, 12), kReport.wallClock.fraction);
  EXPECT_EQ(Be32(p, 16), kReport.rtpTimestamp);
  EXPECT_EQ(Be32(p, 20), kReport.packetCount);
  EXPECT_EQ(Be32(p, 24), kReport.octetCount);
  // SDES: one chunk of this source with its CNAME, ended by a zero byte and
  // padded to the word.
  const size_t at = parts[1].at;
  EXPECT_EQ(parts[1].type, 202);
  EXPECT_EQ(parts[1].count, 1);
  EXPECT_EQ(Be32(p, at + 4), kReport.ssrc);
  EXPECT_EQ(p[at + 8], 1);
  ASSERT_EQ(p[at + 9], cname.size());
  EXPECT_EQ(std::string(p.begin() + at + 10, p.begin() + at + 10 + cname.size()), cname);
  EXPECT_EQ(p[at + 10 + cname.size()], 0);
  EXPECT_GT(parts[1].size, 10 + cname.size());
  for (size_t i = at + 10 + cname.size(); i < at + parts[1].size; ++i) EXPECT_EQ(p[i], 0) << i;
}

TEST(Rtcp, SenderReportAndItsName) {
  // The 14-byte name fills its words exactly (10 + 14 = 24), so the closing zero needs a whole
  // further word.
  for (const std::string cname : {"qom", "qom@", "qom@192", "bells@10.0.0.1"}) {
    const std::vector<uint8_t> p = SenderReportPacket(kReport, cname);
    const auto parts = test::SplitRtcp(p);
    for (const auto& part : parts) {
      EXPECT_EQ(part.version, 2);
      EXPECT_EQ(part.padding, 0);
    }
    ASSERT_EQ(parts.size(), 2u) << cname;
    // SplitRtcp does not check a length against the packet's end, so an overlong one shows only
    // here.
    EXPECT_EQ(parts[1].at + parts[1].size, p.size()) << "the lengths cover the packet";
    EXPECT_EQ(p.size() % 4, 0u);
    ExpectReportAndName(p, parts, cname);
  }
}

TEST(Rtcp, ByeEndsTheCompoundPacket) {
  const std::vector<uint8_t> p = ByePacket(kReport, "qom");
  const auto parts = test::SplitRtcp(p);
  ASSERT_EQ(parts.size(), 3u);
  ExpectReportAndName(p, parts, "qom");
  EXPECT_EQ(parts[2].type, 203);
  EXPECT_EQ(parts[2].count, 1);
  // Header and SSRC only, with no reason text.
  EXPECT_EQ(parts[2].size, 8u);
  EXPECT_EQ(Be32(p, parts[2].at + 4), kReport.ssrc);
  EXPECT_EQ(parts[2].at + parts[2].size, p.size());
}

TEST(Rtcp, LongNameIsCutTo255Bytes) {
  const std::vector<uint8_t> p = SenderReportPacket(kReport, std::string(300, 'x'));
  const auto parts = test::SplitRtcp(p);
  ASSERT_EQ(parts.size(), 2u);
  // The length field is one byte: 300 uncut would wrap to 44.
  EXPECT_EQ(p[parts[1].at + 9], 255);
  EXPECT_EQ(parts[1].at + parts[1].size, p.size());
}

}  // namespace
}  // namespace qom
