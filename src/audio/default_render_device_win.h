// The default sound output device as the volume controls reach it: a
// device enumerator, the default render endpoint for a role, and an
// interface activated on it.
#pragma once

#include <windows.h>
#include <mmdeviceapi.h>

#include <functional>

#include "common/com_ptr_win.h"

namespace qom {

// Gives a new device enumerator, its one reference owned by the caller.
using DeviceEnumeratorFactory = std::function<HRESULT(IMMDeviceEnumerator** enumerator)>;

// CoCreateInstance of the MMDevice enumerator with the class context
// in-process server, in-process handler and local server.
HRESULT CreateSystemDeviceEnumerator(IMMDeviceEnumerator** enumerator);

// The interface iid of the default render endpoint for role, activated
// with the same class context; false (and *object null) when any step fails.
bool ActivateOnDefaultRenderDevice(const DeviceEnumeratorFactory& enumerators, ERole role, const GUID& iid,
                                   void** object);

template <typename Interface>
ComPtr<Interface> ActivateOnDefaultRenderDevice(const DeviceEnumeratorFactory& enumerators, ERole role,
                                                const GUID& iid) {
  ComPtr<Interface> object;
  ActivateOnDefaultRenderDevice(enumerators, role, iid, object.PutVoid());
  return object;
}

}  // namespace qom
