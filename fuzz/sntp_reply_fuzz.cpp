// fuzz-sources: common/ntp_time.cpp timesync/sntp_packet.cpp timesync/server_list.cpp
// Reads any bytes as a datagram from a time server and judges it against a
// request whose stamps come from the first bytes; the rest is also read as
// a server list. Replies come from the network, so they may hold anything:
// the judge must never read out of bounds, and a good reply must have come
// from the address asked, answer this request and have a round trip under
// a second.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "common/ntp_time.h"
#include "timesync/server_list.h"
#include "timesync/sntp_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  int64_t sentUs = 0;
  std::memcpy(&sentUs, data, 8);
  sentUs %= int64_t{1} << 52;  // within some hundred thousand years of 1970
  const uint8_t waitedMs = data[8];
  const std::span<const uint8_t> datagram(data + 9, size - 9);

  qom::SntpRequestSent request;
  request.to = {0x7F000001, 123};
  request.sentUs = sentUs;
  request.transmitNtp = qom::NtpFromUnixMicros(sentUs);
  const int64_t receivedUs = sentUs + int64_t{waitedMs} * 10000;
  for (const qom::UdpEndpoint from : {request.to, qom::UdpEndpoint{0x7F000001, 124}}) {
    const qom::SntpJudgement judgement = qom::JudgeSntpReply(request, {from, datagram, receivedUs});
    if (judgement.verdict == qom::SntpVerdict::Good) {
      if (!(from == request.to) || datagram.size() < qom::kSntpPacketSize) std::abort();
      if (judgement.sample.roundTripUs >= qom::kMaxRoundTripUs) std::abort();
    }
    if (judgement.verdict == qom::SntpVerdict::KissOfDeath && judgement.kissCode.size() != 4) std::abort();
  }
  if (qom::UnixMicrosFromNtp(request.transmitNtp, sentUs) != sentUs) std::abort();

  const std::string_view text(reinterpret_cast<const char*>(datagram.data()), datagram.size());
  for (const qom::TimeServer& server : qom::ParseTimeServers(text)) {
    if (server.host.empty() || server.port == 0) std::abort();
  }
  return 0;
}
