// The system clock in UTC as the packets carry it, and its setting
// (SetSystemTime, which needs the program to run elevated).
#pragma once

#include "timesync/time_sync.h"

namespace qom {

class PcUtcClockWin : public PcUtcClock {
 public:
  int64_t UtcMicros() const override;
  bool Adjust(int64_t deltaUs) override;
};

}  // namespace qom
