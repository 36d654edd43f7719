// The RTCP packets a sender sends (RFC 3550): a sender report with its
// canonical name every few seconds, and a BYE when the stream ends, each as
// one compound packet.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace qom {

// How often a stream sends its report.
constexpr int64_t kSenderReportIntervalUs = 5'000'000;

struct NtpTime {
  uint32_t seconds = 0;   // since 1900-01-01 00:00 UTC
  uint32_t fraction = 0;  // of a second, in 2^-32
};

// Microseconds since 1970-01-01 00:00 UTC as NTP time, in its two words.
NtpTime NtpTimeOfUnixMicros(int64_t unixMicros);

struct SenderReport {
  uint32_t ssrc = 0;
  NtpTime wallClock;       // when the report is made
  uint32_t rtpTimestamp = 0;  // the same instant on the stream's RTP clock
  uint32_t packetCount = 0;
  uint32_t octetCount = 0;    // payload bytes
};

// SR then SDES with the CNAME (cname: at most 255 bytes are sent).
std::vector<uint8_t> SenderReportPacket(const SenderReport& report, std::string_view cname);
// SR, SDES, then BYE: the last word of the stream.
std::vector<uint8_t> ByePacket(const SenderReport& report, std::string_view cname);

}  // namespace qom
