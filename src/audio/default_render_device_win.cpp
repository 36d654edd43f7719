#include "audio/default_render_device_win.h"

#include <objbase.h>

namespace qom {
namespace {

// The published identifiers, spelled out here so that nothing depends on
// which of them an import library happens to carry.
constexpr GUID kClsidMMDeviceEnumerator = {
    0xBCDE0395, 0xE52F, 0x467C, {0x8E, 0x3D, 0xC4, 0x57, 0x92, 0x91, 0x69, 0x2E}};
constexpr GUID kIidIMMDeviceEnumerator = {
    0xA95664D2, 0x9614, 0x4F35, {0xA7, 0x46, 0xDE, 0x8D, 0xB6, 0x36, 0x17, 0xE6}};

constexpr DWORD kClassContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;
static_assert(kClassContext == 7);

}  // namespace

HRESULT CreateSystemDeviceEnumerator(IMMDeviceEnumerator** enumerator) {
  return CoCreateInstance(kClsidMMDeviceEnumerator, nullptr, kClassContext, kIidIMMDeviceEnumerator,
                          reinterpret_cast<void**>(enumerator));
}

bool ActivateOnDefaultRenderDevice(const DeviceEnumeratorFactory& enumerators, ERole role, const GUID& iid,
                                   void** object) {
  *object = nullptr;
  ComPtr<IMMDeviceEnumerator> enumerator;
  if (FAILED(enumerators(enumerator.Put())) || !enumerator) return false;
  ComPtr<IMMDevice> device;
  if (FAILED(enumerator->GetDefaultAudioEndpoint(eRender, role, device.Put())) || !device) return false;
  if (SUCCEEDED(device->Activate(iid, kClassContext, nullptr, object)) && *object != nullptr) return true;
  if (*object != nullptr) static_cast<IUnknown*>(*object)->Release();  // a failure that gave one anyway
  *object = nullptr;
  return false;
}

}  // namespace qom
