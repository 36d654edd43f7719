// The master volume and mute of the default render device, the one the
// user sets in Windows.
#pragma once

#include <optional>

namespace qom {

struct EndpointLevel {
  bool muted = false;
  float level = 1.0f;  // the master volume scalar, 0 to 1
  bool operator==(const EndpointLevel&) const = default;
};

class EndpointVolume {
 public:
  virtual ~EndpointVolume() = default;
  // None when there is no such device or it cannot be read.
  virtual std::optional<EndpointLevel> Read() = 0;
  // Each false when the device is gone or refused the change.
  virtual bool SetMuted(bool muted) = 0;
  virtual bool SetLevel(float level) = 0;
};

}  // namespace qom
