// The session volume through the Windows Core Audio session interfaces.
#pragma once

#include <windows.h>
#include <mmdeviceapi.h>

#include <cstdint>
#include <functional>

#include "audio/default_render_device_win.h"
#include "audio/session_volume.h"

namespace qom {

// Sets the master volume of every audio session of a process on the default
// render endpoint. When the device lists no session of that process (none
// exists before the first sound) or cannot list its sessions at all, the
// level goes to this process's default session instead, the one waveOut
// plays into, so the first music after start-up is at the right volume too.
class CoreAudioSessionVolume final : public SessionVolume {
 public:
  using EnumeratorFactory = DeviceEnumeratorFactory;

  // The system's enumerator, for this process.
  CoreAudioSessionVolume();
  CoreAudioSessionVolume(EnumeratorFactory enumerators, uint32_t ownProcessId);

  // Any thread of the program: each has COM from its start
  // (common/com_thread_win.h); a thread without COM gets 0.
  int32_t SetSessionVolume(uint32_t processId, float level) override;

 private:
  EnumeratorFactory _enumerators;
  uint32_t _ownProcessId;
};

// Reaches the default sound device's session list once, so that the
// process has loaded the system's device support before a bell: the first
// use (under Wine, the connection to the sound server) can take a second.
// Needs COM initialised on the calling thread.
void PrepareAudioDevices();

}  // namespace qom
