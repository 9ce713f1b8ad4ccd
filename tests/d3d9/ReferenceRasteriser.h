// A tiny rasteriser with Direct3D 9's rules, to check the device's pixels
// against: row vectors v * M, clip z 0..w, viewport y downwards, pixel centres
// at integer coordinates, perspective-correct colours.
#pragma once

#include <cmath>

#include "DeviceFixture.h"

namespace d3d9test {

struct ReferenceVertex {
    float x, y;        // screen position in pixels
    float z;           // depth 0..1
    float inverseW;    // 1 / clip w
    float color[4];    // a, r, g, b in 0..1
};

inline ReferenceVertex project(const D3DMATRIX& m, const D3DVIEWPORT9& viewport, float x, float y, float z,
                               D3DCOLOR color) {
    float clip[4];
    for (int j = 0; j < 4; ++j) {
        clip[j] = x * m.m[0][j] + y * m.m[1][j] + z * m.m[2][j] + m.m[3][j];
    }
    ReferenceVertex v{};
    v.inverseW = 1.0f / clip[3];
    v.x = float(viewport.X) + (1.0f + clip[0] * v.inverseW) * float(viewport.Width) / 2.0f;
    v.y = float(viewport.Y) + (1.0f - clip[1] * v.inverseW) * float(viewport.Height) / 2.0f;
    v.z = viewport.MinZ + clip[2] * v.inverseW * (viewport.MaxZ - viewport.MinZ);
    for (int c = 0; c < 4; ++c) {
        v.color[c] = float((color >> (24 - 8 * c)) & 0xff) / 255.0f;
    }
    return v;
}

// What the reference says about one pixel.
struct ReferencePixel {
    bool covered = false;
    bool nearEdge = false;  // the pixel centre lies within a hair of an edge
    uint32_t color = 0;
};

inline float edge(const ReferenceVertex& a, const ReferenceVertex& b, float px, float py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

inline ReferencePixel shade(const ReferenceVertex v[3], int px, int py) {
    ReferencePixel pixel;
    float area = edge(v[0], v[1], v[2].x, v[2].y);
    if (area == 0.0f) {
        return pixel;
    }
    float fx = float(px), fy = float(py);
    float w0 = edge(v[1], v[2], fx, fy) / area;
    float w1 = edge(v[2], v[0], fx, fy) / area;
    float w2 = edge(v[0], v[1], fx, fy) / area;
    // Distance of the centre from each edge in pixels, to mark ties.
    auto distance = [](const ReferenceVertex& a, const ReferenceVertex& b, float x, float y) {
        float length = std::hypot(b.x - a.x, b.y - a.y);
        return std::fabs(edge(a, b, x, y)) / length;
    };
    pixel.nearEdge = distance(v[1], v[2], fx, fy) < 0.05f || distance(v[2], v[0], fx, fy) < 0.05f ||
                     distance(v[0], v[1], fx, fy) < 0.05f;
    pixel.covered = w0 >= 0.0f && w1 >= 0.0f && w2 >= 0.0f;
    if (!pixel.covered) {
        return pixel;
    }
    float q = w0 * v[0].inverseW + w1 * v[1].inverseW + w2 * v[2].inverseW;
    uint32_t argb = 0;
    for (int c = 0; c < 4; ++c) {
        float value = (w0 * v[0].color[c] * v[0].inverseW + w1 * v[1].color[c] * v[1].inverseW +
                       w2 * v[2].color[c] * v[2].inverseW) / q;
        argb |= uint32_t(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.0f)) << (24 - 8 * c);
    }
    pixel.color = argb;
    return pixel;
}

}  // namespace d3d9test
