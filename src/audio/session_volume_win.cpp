#include "audio/session_volume_win.h"

#include <audioclient.h>
#include <audiopolicy.h>

#include <utility>

#include "common/com_ptr_win.h"

namespace qom {
namespace {

// The published identifiers, spelled out here so that nothing depends on
// which of them an import library happens to carry.
constexpr GUID kIidIAudioSessionManager2 = {
    0x77AA99A0, 0x1BD6, 0x484F, {0x8B, 0xC7, 0x2C, 0x65, 0x4C, 0x9A, 0x9B, 0x6F}};
constexpr GUID kIidIAudioSessionControl2 = {
    0xBFB7FF88, 0x7239, 0x4FC9, {0x8F, 0xA2, 0x07, 0xC9, 0x50, 0xBE, 0x9C, 0x6D}};
constexpr GUID kIidISimpleAudioVolume = {
    0x87CE5498, 0x68D6, 0x44E5, {0x92, 0x15, 0x6D, 0xA4, 0x7E, 0xF8, 0x83, 0xD8}};
// GUID_NULL: the process's default session.
constexpr GUID kDefaultSession = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// One entry of the session list: true when it belongs to processId (and was
// then given the level, unless its volume control could not be had).
bool SetIfOfProcess(IAudioSessionEnumerator& sessions, int index, uint32_t processId,
                    float level) {
  ComPtr<IAudioSessionControl> control;
  if (FAILED(sessions.GetSession(index, control.Put())) || !control) return false;
  ComPtr<IAudioSessionControl2> control2;
  if (FAILED(control->QueryInterface(kIidIAudioSessionControl2, control2.PutVoid())) ||
      !control2) {
    return false;
  }
  DWORD owner = 0;
  if (FAILED(control2->GetProcessId(&owner)) || owner != processId) return false;
  ComPtr<ISimpleAudioVolume> volume;
  if (SUCCEEDED(control2->QueryInterface(kIidISimpleAudioVolume, volume.PutVoid())) && volume) {
    volume->SetMasterVolume(level, nullptr);  // a refused level keeps the old one
  }
  return true;
}

// This process's default session, which waveOut plays into; the manager
// opens it if no sound has been played yet.
void SetDefaultSessionVolume(IAudioSessionManager2& manager, float level) {
  ComPtr<ISimpleAudioVolume> volume;
  if (FAILED(manager.GetSimpleAudioVolume(&kDefaultSession, FALSE, volume.Put())) ||
      !volume) {
    return;
  }
  volume->SetMasterVolume(level, nullptr);
}

}  // namespace

void PrepareAudioDevices() {
  ActivateOnDefaultRenderDevice<IAudioSessionManager2>(&CreateSystemDeviceEnumerator, eMultimedia,
                                                       kIidIAudioSessionManager2);
}

CoreAudioSessionVolume::CoreAudioSessionVolume()
    : CoreAudioSessionVolume(&CreateSystemDeviceEnumerator, GetCurrentProcessId()) {}

CoreAudioSessionVolume::CoreAudioSessionVolume(EnumeratorFactory enumerators,
                                               uint32_t ownProcessId)
    : _enumerators(std::move(enumerators)), _ownProcessId(ownProcessId) {}

// 1 once the session list was reached, whether or not a session matched;
// 0 when a step before failed. The fallback to the default session does not
// change that: it can reach only this process's own session.
int32_t CoreAudioSessionVolume::SetSessionVolume(uint32_t processId, float level) {
  const ComPtr<IAudioSessionManager2> manager =
      ActivateOnDefaultRenderDevice<IAudioSessionManager2>(_enumerators, eMultimedia, kIidIAudioSessionManager2);
  if (!manager) return 0;
  const bool ownProcess = processId == _ownProcessId;
  ComPtr<IAudioSessionEnumerator> sessions;
  if (FAILED(manager->GetSessionEnumerator(sessions.Put())) || !sessions) {
    if (ownProcess) SetDefaultSessionVolume(*manager.Get(), level);
    return 0;
  }
  int count = 0;
  if (FAILED(sessions->GetCount(&count))) count = 0;
  bool found = false;
  for (int index = 0; index < count; ++index) {
    if (SetIfOfProcess(*sessions.Get(), index, processId, level)) found = true;
  }
  if (!found && ownProcess) SetDefaultSessionVolume(*manager.Get(), level);
  return 1;
}

}  // namespace qom
