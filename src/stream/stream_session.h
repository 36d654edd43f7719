// The network side of one start: a stream for each zone, all from one
// coding per codec, sent through the given sockets as their times come.
// A zone that cannot be opened or whose send fails costs one log line,
// "    区域广播失败：" + its name + the reason, once in the start; the
// others go on, and so does the bell on this PC.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stream/stream_target.h"
#include "stream/zone_stream.h"

namespace qom {

// "    区域广播：" + the zones' names, for the start's log.
std::string ZoneStartLogLine(const std::vector<StreamTarget>& targets);

class StreamSession {
 public:
  using Log = std::function<void(const std::string& line)>;

  // music: one coding for each codec the targets use (a codec without one
  // sends nothing). loops as the player is given them; minuteUs the bell's
  // boundary on the clock's timeline.
  StreamSession(const StreamClock& clock, DatagramSender& sender, std::vector<StreamTarget> targets,
                const std::map<StreamCodec, CodedMusic>& music, int32_t loops, int64_t minuteUs, Log log);
  ~StreamSession();

  // Sends whatever is due now; returns when to look next, none once every
  // stream has ended.
  std::optional<int64_t> Pump();
  // The task's end: nothing leaves from then on but the BYE.
  void StopAt(int64_t stopUs);
  // A pause or a stop: the BYE at the next Pump.
  void Stop();

 private:
  void Fail(size_t target, const std::string& reason);

  struct Zone {
    StreamTarget target;
    std::unique_ptr<ZoneStream> stream;  // none when it could not start
    bool failed = false;                 // logged once
  };
  DatagramSender& _sender;
  std::vector<Zone> _zones;
  Log _log;
};

}  // namespace qom
