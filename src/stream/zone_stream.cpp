#include "stream/zone_stream.h"

#include <algorithm>

namespace qom {

ZoneStream::ZoneStream(const StreamClock& clock, RtpPacketiser packetiser, int64_t firstSendUs, std::string cname)
    : _clock(clock), _packetiser(std::move(packetiser)), _firstSendUs(firstSendUs), _cname(std::move(cname)),
      _nextReportUs(firstSendUs) {
  _nextPacket = _packetiser.Next();
}

SenderReport ZoneStream::Report(int64_t atUs) const {
  SenderReport r;
  r.ssrc = _packetiser.Ids().ssrc;
  // The wall-clock time of that instant, however late this look is.
  r.wallClock = NtpTimeOfUnixMicros(_clock.UnixMicros() + (atUs - _clock.NowUs()));
  // The RTP clock runs with the schedule: the first packet's timestamp at
  // the first send time, 8 ticks a millisecond from there.
  const int64_t ticks = (atUs - _firstSendUs) * kRtpClockRate / 1'000'000;
  r.rtpTimestamp = _packetiser.Ids().firstTimestamp + static_cast<uint32_t>(ticks);
  r.packetCount = _sentPackets;
  r.octetCount = _sentOctets;
  return r;
}

std::vector<StreamSend> ZoneStream::Due() {
  std::vector<StreamSend> out;
  if (_finished) return out;
  const int64_t now = _clock.NowUs();
  const int64_t stop = _stopUs.value_or(INT64_MAX);
  while (_nextPacket && SendTimeOf(_nextIndex) <= now && SendTimeOf(_nextIndex) < stop) {
    const int64_t at = SendTimeOf(_nextIndex);
    ++_sentPackets;
    _sentOctets += static_cast<uint32_t>(_nextPacket->size() - kRtpHeaderSize);
    out.push_back({StreamSend::Port::Rtp, std::move(*_nextPacket)});
    _nextPacket = _packetiser.Next();
    ++_nextIndex;
    if (_nextReportUs <= at) {
      out.push_back({StreamSend::Port::Rtcp, SenderReportPacket(Report(at), _cname)});
      _nextReportUs += kSenderReportIntervalUs;
    }
  }
  // The BYE when the last packet's 20 ms are over, or at the stop.
  const bool played = !_nextPacket && now >= SendTimeOf(_nextIndex);
  if (played || now >= stop) {
    // A stream that never sent anything says no goodbye (RFC 3550 6.6).
    if (_sentPackets > 0) out.push_back({StreamSend::Port::Rtcp, ByePacket(Report(std::min(now, stop)), _cname)});
    _finished = true;
  }
  return out;
}

std::optional<int64_t> ZoneStream::NextDueUs() const {
  if (_finished) return std::nullopt;
  const int64_t stop = _stopUs.value_or(INT64_MAX);
  return std::min(SendTimeOf(_nextIndex), stop);
}

void ZoneStream::StopAt(int64_t stopUs) { _stopUs = stopUs; }

void ZoneStream::Stop() { _stopUs = std::min(_stopUs.value_or(INT64_MAX), _clock.NowUs()); }

}  // namespace qom
