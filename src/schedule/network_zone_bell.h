// The zones of a start on the network: the zone file read, the task's
// zones looked up (a zone that is missing, switched off or has a bad value
// sends nothing), the music decoded and coded once per codec on the
// stream's own thread, and each zone's stream sent at its time. The log
// gets "    区域广播：" + the names with the start, and for a zone that
// cannot ring "    区域广播失败：" + its name + the reason, once a start.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "audio/pcm.h"
#include "common/clock.h"
#include "common/file_system.h"
#include "common/log_sink.h"
#include "schedule/zone_bell.h"
#include "stream/stream_runner.h"

namespace qom {

struct NetworkZoneBellParts {
  FileSystem& files;
  std::string zoneFile;  // QOMdata\qomzone.ini
  PcmDecoderFactory decoders;
  // Where a stored music path's file is now; the stored path when not given.
  std::function<std::string(const std::string&)> musicPathFor;
  const StreamClock& streamClock;
  std::function<std::unique_ptr<DatagramSender>()> newSender;
  std::function<std::unique_ptr<StreamWaiter>()> newWaiter;
  LogSink& log;
  const Clock& logClock;  // for the lines' time stamps
};

class NetworkZoneBell final : public ZoneBell {
 public:
  explicit NetworkZoneBell(NetworkZoneBellParts parts);
  ~NetworkZoneBell() override;

  void Arm(const Task& task, int32_t startsInMs) override;
  void Start(const Task& task) override;
  void Drop() override;
  void Stop() override;

 private:
  // Lines of a start held back until its start line is out.
  class StartLog;
  struct Prepared;
  std::unique_ptr<Prepared> Prepare(const Task& task, int64_t minuteUs);
  void End(std::unique_ptr<Prepared>& start);

  NetworkZoneBellParts _parts;
  // The scheduler arms and starts; a stop may also come from the menus.
  std::mutex _mutex;
  std::unique_ptr<Prepared> _armed;
  std::unique_ptr<Prepared> _running;
};

}  // namespace qom
