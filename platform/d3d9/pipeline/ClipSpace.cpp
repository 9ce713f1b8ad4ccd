#include "d3d9/pipeline/ClipSpace.h"

#include "d3d9/device/RecordedState.h"

namespace platform::d3d9 {

namespace {

struct HalfPixel {
    float x, y;
};

HalfPixel halfPixel(const D3DVIEWPORT9& viewport) {
    return {viewport.Width > 0 ? 1.0f / float(viewport.Width) : 0.0f,
            viewport.Height > 0 ? 1.0f / float(viewport.Height) : 0.0f};
}

}  // namespace

D3DMATRIX toGlClipSpace(const D3DMATRIX& m, const D3DVIEWPORT9& viewport) {
    const HalfPixel half = halfPixel(viewport);
    D3DMATRIX out{};
    for (int i = 0; i < 4; ++i) {
        const float x = m.m[i][0], y = m.m[i][1], z = m.m[i][2], w = m.m[i][3];
        out.m[i][0] = x + w * half.x;
        out.m[i][1] = -y + w * half.y;
        out.m[i][2] = 2.0f * z - w;
        out.m[i][3] = w;
    }
    return out;
}

// With x = x' - w' hx, y = -y' + w' hy, z = (z' + w') / 2 and w = w':
// a x + b y + c z + d w = a x' - b y' + c/2 z' + (d - a hx + b hy + c/2) w'.
void glClipPlaneOf(const float plane[4], const D3DVIEWPORT9& viewport, double out[4]) {
    const HalfPixel half = halfPixel(viewport);
    const double a = plane[0], b = plane[1], c = plane[2], d = plane[3];
    out[0] = a;
    out[1] = -b;
    out[2] = c / 2.0;
    out[3] = d - a * half.x + b * half.y + c / 2.0;
}

PretransformedMapping pretransformedMapping(const D3DVIEWPORT9& viewport) {
    PretransformedMapping mapping{};
    mapping.screen[0] = viewport.Width > 0 ? 2.0f / float(viewport.Width) : 0.0f;
    mapping.screen[1] = viewport.Height > 0 ? 2.0f / float(viewport.Height) : 0.0f;
    mapping.screen[2] = float(viewport.X) - 0.5f;
    mapping.screen[3] = float(viewport.Y) - 0.5f;
    // The depth is final: undo the depth range the viewport applies.
    const float range = depthRangeFar(viewport) - viewport.MinZ;
    const float scale = range > 0.0f ? 2.0f / range : 0.0f;
    mapping.depth[0] = scale;
    mapping.depth[1] = range > 0.0f ? -viewport.MinZ * scale - 1.0f : 0.0f;
    return mapping;
}

}  // namespace platform::d3d9
