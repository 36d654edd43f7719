/*
 * Turns the targets of one start into zones and sends their packets as they fall due. A target's
 * index is the key shared by _zones and the sender's sockets. A zone without a stream is passed
 * over by Pump, both stops and the destructor, which is how one that could not start drops out
 * without touching the others.
 */
#include "stream/stream_session.h"

#include <algorithm>

#include "common/gbk_literals.h"

namespace qom {

std::string ZoneStartLogLine(const std::vector<StreamTarget>& targets) {
  std::string line = "    区域广播：";
  for (size_t i = 0; i < targets.size(); ++i) {
    if (i > 0) line += "、";
    line += targets[i].name;
  }
  return line;
}

StreamSession::StreamSession(const StreamClock& clock, DatagramSender& sender, std::vector<StreamTarget> targets,
                             const std::map<StreamCodec, CodedMusic>& music, int32_t loops, int64_t minuteUs, Log log)
    : _sender(sender), _log(std::move(log)) {
  _zones.reserve(targets.size());
  // All zones are in place before the first Open, because Fail looks them up by index and the
  // references below must stay valid.
  for (StreamTarget& target : targets) _zones.push_back({std::move(target), nullptr, false});
  for (size_t i = 0; i < _zones.size(); ++i) {
    Zone& zone = _zones[i];
    const auto coded = music.find(zone.target.codec);
    // Such a zone opens no socket and writes no log line.
    if (coded == music.end() || coded->second.Empty()) continue;
    const std::string reason = _sender.Open(i, zone.target);
    if (!reason.empty()) {
      Fail(i, reason);
      continue;
    }
    zone.stream = std::make_unique<ZoneStream>(
        clock, RtpPacketiser(coded->second, zone.target.codec, loops, NewRtpStreamIds()),
        FirstSendUs(minuteUs, zone.target.leadMs), "qom");
  }
}

StreamSession::~StreamSession() {
  // Closing sends no BYE: that takes Stop and a Pump after it. The sender is held by reference and
  // must outlive the session.
  for (size_t i = 0; i < _zones.size(); ++i) {
    if (_zones[i].stream) _sender.Close(i);
  }
}

void StreamSession::Fail(size_t target, const std::string& reason) {
  Zone& zone = _zones[target];
  // At 50 packets a second a dead route would otherwise fill the log.
  if (zone.failed) return;
  zone.failed = true;
  if (_log) _log("    区域广播失败：" + zone.target.name + "，" + reason);
}

std::optional<int64_t> StreamSession::Pump() {
  std::optional<int64_t> next;
  for (size_t i = 0; i < _zones.size(); ++i) {
    Zone& zone = _zones[i];
    if (!zone.stream) continue;
    for (const StreamSend& send : zone.stream->Due()) {
      // A failed send is counted as lost: the stream keeps its time.
      const std::string reason = _sender.Send(i, send.port, send.bytes);
      // The stream is kept after a failure, so later packets are still tried and the zone comes
      // back if the network does.
      if (!reason.empty()) Fail(i, reason);
    }
    // The earliest time of all zones wins: 40000 and 35000 give 35000. A zone with no time left
    // does not count, and when none has one the empty result ends the runner's loop.
    if (const std::optional<int64_t> due = zone.stream->NextDueUs()) next = next ? std::min(*next, *due) : *due;
  }
  return next;
}

void StreamSession::StopAt(int64_t stopUs) {
  for (Zone& zone : _zones) {
    if (zone.stream) zone.stream->StopAt(stopUs);
  }
}

void StreamSession::Stop() {
  for (Zone& zone : _zones) {
    if (zone.stream) zone.stream->Stop();
  }
}

}  // namespace qom
