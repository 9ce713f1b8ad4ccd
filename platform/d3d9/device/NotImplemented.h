// The answer of a Direct3D 9 call the device does not offer yet: one line on
// standard error naming the call, the first time it is made (platform-internal).
#pragma once

#include "d3d9.h"

namespace platform::d3d9 {

// Logs "d3d9: <call> is not implemented" once per call name and answers result.
HRESULT notImplemented(const char* call, HRESULT result = D3DERR_INVALIDCALL);

}  // namespace platform::d3d9
