// From Direct3D's clip space to GL's, for the device's targets (rows stored
// top-down): y flips, z goes from 0..w to -w..w, and everything moves half a
// pixel so that Direct3D's pixel centres (integer coordinates) land on GL's
// (platform-internal).
#pragma once

#include "d3d9.h"

namespace platform::d3d9 {

// m (a transform ending in Direct3D clip space) followed by the change to GL's.
D3DMATRIX toGlClipSpace(const D3DMATRIX& m, const D3DVIEWPORT9& viewport);

// A plane a·x + b·y + c·z + d·w >= 0 of Direct3D's clip space as the same
// plane in GL's clip space.
void glClipPlaneOf(const float plane[4], const D3DVIEWPORT9& viewport, double out[4]);

// How a pretransformed vertex (screen x, y, depth z) reaches GL's clip space:
// ndc.xy = (xy - screen.zw) * screen.xy - 1, ndc.z = z * depth.x + depth.y,
// which the viewport and depth range undo exactly.
struct PretransformedMapping {
    float screen[4];
    float depth[2];
};
PretransformedMapping pretransformedMapping(const D3DVIEWPORT9& viewport);

}  // namespace platform::d3d9
