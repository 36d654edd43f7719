// One zone's stream of one start laid out in time: packet k leaves at the
// first send time plus k times 20 ms, reckoned from k each time so that no
// error adds up; the first send time is the bell's minute less the zone's
// lead. A sender report goes with the first packet and every 5 s after it,
// and a BYE ends the stream: 20 ms after its last packet, at the stop time of
// the task's end, or at the next look after a stop from the menu or the
// tray (none for a stream stopped before its first packet). The clock is given, so any clock (the true time, a test's) drives it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stream/rtcp.h"
#include "stream/rtp_packetiser.h"

namespace qom {

class StreamClock {
 public:
  virtual ~StreamClock() = default;
  // Microseconds on the timeline the bell's minute is given on.
  virtual int64_t NowUs() const = 0;
  // The wall-clock time for the reports, microseconds since 1970 UTC.
  virtual int64_t UnixMicros() const = 0;
};

// The time the first packet of a start leaves.
constexpr int64_t FirstSendUs(int64_t minuteUs, int32_t leadMs) { return minuteUs - int64_t{leadMs} * 1000; }

struct StreamSend {
  enum class Port { Rtp, Rtcp };  // the zone's port, or the one above it
  Port port = Port::Rtp;
  std::vector<uint8_t> bytes;
};

class ZoneStream {
 public:
  ZoneStream(const StreamClock& clock, RtpPacketiser packetiser, int64_t firstSendUs, std::string cname);

  // The time packet k leaves.
  int64_t SendTimeOf(uint64_t k) const { return _firstSendUs + static_cast<int64_t>(k) * kPacketIntervalUs; }

  // Everything due by now, in order; a late look gets every packet it
  // missed at once, so the receiver's buffer still has them all.
  std::vector<StreamSend> Due();
  // When Due next has something; none once the BYE is out.
  std::optional<int64_t> NextDueUs() const;

  // Nothing leaves at or after stopUs but the BYE (the task's end).
  void StopAt(int64_t stopUs);
  // The BYE leaves at the next Due (a pause or a stop).
  void Stop();
  bool Finished() const { return _finished; }

 private:
  SenderReport Report(int64_t atUs) const;

  const StreamClock& _clock;
  RtpPacketiser _packetiser;
  int64_t _firstSendUs;
  std::string _cname;
  std::optional<std::vector<uint8_t>> _nextPacket;  // fetched ahead, to know the end
  uint64_t _nextIndex = 0;
  uint32_t _sentPackets = 0;  // the report's counts: what has left, not what is fetched
  uint32_t _sentOctets = 0;
  int64_t _nextReportUs;
  std::optional<int64_t> _stopUs;
  bool _finished = false;
};

}  // namespace qom
