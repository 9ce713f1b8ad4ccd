// The answer of a Direct3D 9 call the device does not offer yet, and of faults
// a module may repeat every frame: one line on standard error, the first time
// (platform-internal).
#pragma once

#include <string>

#include "d3d9.h"

namespace platform::d3d9 {

// Logs "d3d9: <call> is not implemented" once per call name and answers result.
HRESULT notImplemented(const char* call, HRESULT result = D3DERR_INVALIDCALL);

// Writes the line to standard error the first time it comes: for faults a
// module may repeat every frame.
void reportOnce(const std::string& line);

}  // namespace platform::d3d9
