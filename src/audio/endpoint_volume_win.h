// The default render device's master volume and mute through the Windows
// Core Audio endpoint volume interface.
#pragma once

#include <windows.h>
#include <mmdeviceapi.h>

#include <functional>
#include <optional>

#include "audio/default_render_device_win.h"
#include "audio/endpoint_volume.h"

namespace qom {

// Each call finds the default eRender/eConsole device anew (the user may
// have plugged in another since) and holds nothing afterwards. Any thread
// of the program may call it: each has COM from its start
// (common/com_thread_win.h); on a thread without COM it reads and sets
// nothing.
class CoreAudioEndpointVolume final : public EndpointVolume {
 public:
  // Gives a new device enumerator, its one reference owned by the caller.
  using EnumeratorFactory = DeviceEnumeratorFactory;

  CoreAudioEndpointVolume();  // the system's enumerator
  explicit CoreAudioEndpointVolume(EnumeratorFactory enumerators);

  std::optional<EndpointLevel> Read() override;
  bool SetMuted(bool muted) override;
  bool SetLevel(float level) override;

 private:
  EnumeratorFactory _enumerators;
};

}  // namespace qom
