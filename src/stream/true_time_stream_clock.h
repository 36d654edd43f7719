// The streams' clock on the program's true time: the timeline of the
// clock beneath (the bell's minute is given on it), and its wall clock
// moved by the offset the time servers measured, so that the sender
// reports tell receivers the time the bells ring by, not the PC's own.
#pragma once

#include <cstdint>
#include <functional>

#include "stream/zone_stream.h"

namespace qom {

class TrueTimeStreamClock final : public StreamClock {
 public:
  // offsetUs: true time less the PC's, now (0 before any sync); any thread.
  TrueTimeStreamClock(const StreamClock& pc, std::function<int64_t()> offsetUs)
      : _pc(pc), _offsetUs(std::move(offsetUs)) {}

  int64_t NowUs() const override { return _pc.NowUs(); }
  int64_t UnixMicros() const override { return _pc.UnixMicros() + (_offsetUs ? _offsetUs() : 0); }

 private:
  const StreamClock& _pc;
  std::function<int64_t()> _offsetUs;
};

}  // namespace qom
