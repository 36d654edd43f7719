/*
 * Builds compound RTCP packets in one growing byte vector. Begin writes a header with a zero
 * length and returns its position, the body is appended, and End patches the length from the
 * vector's size, so each Begin needs its End before the next packet starts. Both public packet
 * functions open with the same sender report and name, and the BYE is appended after them.
 */
#include "stream/rtcp.h"

#include "common/ntp_time.h"

namespace qom {
namespace {

constexpr uint8_t kSenderReportType = 200;
constexpr uint8_t kSourceDescriptionType = 202;
constexpr uint8_t kByeType = 203;
constexpr uint8_t kCnameItem = 1;

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// A header whose length field (in 32-bit words less one) is filled by End.
size_t Begin(std::vector<uint8_t>& out, uint8_t count, uint8_t type) {
  const size_t at = out.size();
  out.push_back(static_cast<uint8_t>(0x80 | count));
  out.push_back(type);
  out.push_back(0);
  out.push_back(0);
  return at;
}

// The bytes from at on must be a whole number of words, or the length rounds down. A sender report
// has 28 bytes, so its field is 28 / 4 - 1 = 6.
void End(std::vector<uint8_t>& out, size_t at) {
  const size_t words = (out.size() - at) / 4 - 1;
  out[at + 2] = static_cast<uint8_t>(words >> 8);
  out[at + 3] = static_cast<uint8_t>(words);
}

void AppendReportAndName(std::vector<uint8_t>& out, const SenderReport& r, std::string_view cname) {
  const size_t sr = Begin(out, 0, kSenderReportType);
  Put32(out, r.ssrc);
  Put32(out, r.wallClock.seconds);
  Put32(out, r.wallClock.fraction);
  Put32(out, r.rtpTimestamp);
  Put32(out, r.packetCount);
  Put32(out, r.octetCount);
  End(out, sr);

  const size_t sdes = Begin(out, 1, kSourceDescriptionType);
  Put32(out, r.ssrc);
  // The item's length field is a single byte, so 255 is the most it can tell.
  const std::string_view name = cname.substr(0, 255);
  out.push_back(kCnameItem);
  out.push_back(static_cast<uint8_t>(name.size()));
  // The padding tests the size of the whole vector, which works because the sender report before
  // it ends on a word. A 3-byte name ends at 28 + 4 + 4 + 2 + 3 = 41, so three zeros bring it to
  // 44.
  out.insert(out.end(), name.begin(), name.end());
  // The item list ends with a zero byte, and the chunk with its word.
  do out.push_back(0);
  while (out.size() % 4 != 0);
  End(out, sdes);
}

}  // namespace

NtpTime NtpTimeOfUnixMicros(int64_t unixMicros) {
  const uint64_t ntp = NtpFromUnixMicros(unixMicros);
  return {static_cast<uint32_t>(ntp >> 32), static_cast<uint32_t>(ntp)};
}

std::vector<uint8_t> SenderReportPacket(const SenderReport& report, std::string_view cname) {
  std::vector<uint8_t> out;
  AppendReportAndName(out, report, cname);
  return out;
}

std::vector<uint8_t> ByePacket(const SenderReport& report, std::string_view cname) {
  std::vector<uint8_t> out;
  AppendReportAndName(out, report, cname);
  const size_t bye = Begin(out, 1, kByeType);
  Put32(out, report.ssrc);
  End(out, bye);
  return out;
}

}  // namespace qom
