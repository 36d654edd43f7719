// Volume of the program's own audio session.
#pragma once

#include <cstdint>

namespace qom {

class SessionVolume {
 public:
  virtual ~SessionVolume() = default;
  // Sets the master volume of every audio session of processId on the default
  // render endpoint. 1 once the session list was reached, 0 on an earlier failure.
  virtual int32_t SetSessionVolume(uint32_t processId, float level) = 0;
};

}  // namespace qom
