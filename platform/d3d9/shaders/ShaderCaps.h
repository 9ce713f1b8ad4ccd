// What the shader translator can run, as the device's capabilities report it
// (platform-internal).
#pragma once

#include "d3d9.h"

namespace platform::d3d9::shaders {

// Vertex and pixel shader models 3.0 with their register counts, flow
// control depths and instruction slots.
void describeShaderCaps(D3DCAPS9& caps);

}  // namespace platform::d3d9::shaders
