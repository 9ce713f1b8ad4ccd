// What a device of this library can do (D3DCAPS9), from the features the
// device implements and the limits of the GL context it draws with
// (platform-internal).
#pragma once

#include "d3d9.h"

namespace platform::d3d9 {

// The limits of a GL context that bound a device's capabilities.
struct GlLimits {
    UINT textureSize = 2048;  // 2D and cube textures, render targets
    UINT volumeExtent = 256;  // each side of a volume texture
    UINT renderTargets = 4;   // colour targets drawn at once
    UINT anisotropy = 1;
    float pointSize = 64.0f;
};

// Reads the limits of the current GL context, within what the device
// itself offers (four colour targets, anisotropy 16).
GlLimits readGlLimits();
// The limits of a context made on a hidden window for the purpose, for
// IDirect3D9::GetDeviceCaps without a device; the fallback values when no
// context can be made.
GlLimits probeGlLimits();

void describeCaps(D3DCAPS9& caps, const GlLimits& limits);

}  // namespace platform::d3d9
