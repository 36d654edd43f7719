// The zones tab's "测试": a two-second 1 kHz tone, coded for the zone's
// codec and sent as the bells' streams are (RTP, the sender reports, the
// BYE), starting now, on a stream thread of its own. A test of a zone
// ends the one before it; a zone whose socket cannot be opened or sent to
// says so in the log ("    区域广播失败：" + name + reason).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/log_sink.h"
#include "program/zone_page.h"
#include "stream/stream_runner.h"

namespace qom {

// The tone's samples: mono at rate, a 1 kHz sine at half of full scale,
// with 10 ms fades so that it starts and ends without a click.
std::vector<int16_t> ZoneTestToneSamples(int32_t rate, int milliseconds);

struct ZoneTestToneParts {
  const StreamClock& streamClock;
  std::function<std::unique_ptr<DatagramSender>()> newSender;
  std::function<std::unique_ptr<StreamWaiter>()> newWaiter;
  LogSink& log;
  const Clock& logClock;
};

class StreamZoneToneSender final : public ZoneToneSender {
 public:
  explicit StreamZoneToneSender(ZoneTestToneParts parts);
  ~StreamZoneToneSender() override;

  std::optional<std::string> SendTestTone(const Zone& zone, int milliseconds) override;
  // Waits until the tone sent last has ended (tests).
  void Join();

 private:
  void End();

  ZoneTestToneParts _parts;
  std::unique_ptr<DatagramSender> _sender;
  std::unique_ptr<StreamRunner> _runner;  // ends before the sender it uses
};

}  // namespace qom
