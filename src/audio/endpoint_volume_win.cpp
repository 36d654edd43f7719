/*
 * Reads and changes the default output device's mute state and master level. The methods share
 * only the enumerator factory; each goes through one helper that yields an interface pointer,
 * empty when any step of activation failed. Read turns that into no value, the setters into false.
 */
#include "audio/endpoint_volume_win.h"

#include <endpointvolume.h>
#include <objbase.h>

#include <utility>

#include "common/com_ptr_win.h"

namespace qom {
namespace {

// IID_IAudioEndpointVolume as published.
constexpr GUID kIidIAudioEndpointVolume = {
    0x5CDF2C82, 0x841E, 0x4546, {0x97, 0x22, 0x0C, 0xF7, 0x40, 0x78, 0x22, 0x9A}};

// The system volume is the console role's device; the session volume looks
// at the multimedia role's.
ComPtr<IAudioEndpointVolume> DefaultEndpointVolume(const DeviceEnumeratorFactory& enumerators) {
  return ActivateOnDefaultRenderDevice<IAudioEndpointVolume>(enumerators, eConsole, kIidIAudioEndpointVolume);
}

}  // namespace

CoreAudioEndpointVolume::CoreAudioEndpointVolume() : CoreAudioEndpointVolume(&CreateSystemDeviceEnumerator) {}

CoreAudioEndpointVolume::CoreAudioEndpointVolume(EnumeratorFactory enumerators)
    : _enumerators(std::move(enumerators)) {}

std::optional<EndpointLevel> CoreAudioEndpointVolume::Read() {
  const ComPtr<IAudioEndpointVolume> volume = DefaultEndpointVolume(_enumerators);
  if (!volume) return std::nullopt;
  BOOL muted = FALSE;
  float level = 0;
  // Both queries must succeed, so a caller never gets the initial level of 0 as a reading.
  if (FAILED(volume->GetMute(&muted)) || FAILED(volume->GetMasterVolumeLevelScalar(&level))) return std::nullopt;
  return EndpointLevel{muted != FALSE, level};
}

bool CoreAudioEndpointVolume::SetMuted(bool muted) {
  const ComPtr<IAudioEndpointVolume> volume = DefaultEndpointVolume(_enumerators);
  // With a null event context, change notifications carry GUID_NULL.
  return volume && SUCCEEDED(volume->SetMute(muted ? TRUE : FALSE, nullptr));
}

bool CoreAudioEndpointVolume::SetLevel(float level) {
  const ComPtr<IAudioEndpointVolume> volume = DefaultEndpointVolume(_enumerators);
  // Windows refuses a level outside 0 to 1, which gives false here.
  return volume && SUCCEEDED(volume->SetMasterVolumeLevelScalar(level, nullptr));
}

}  // namespace qom
