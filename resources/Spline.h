// Kochanek-Bartels spline without the continuity term: a cubic Hermite
// curve through p1 (t = 0) and p2 (t = 1) with tangents from the outer
// points. Tension 0 and bias 0 make it Catmull-Rom. Inline, so that each
// call with a fixed component count compiles to straight-line code (the
// camera path runs it every frame for every camera).
#pragma once

#include <cstdint>

#include "KernelInterface.h"

// Interpolates `components` floats of each point into `out`, in single precision.
inline void splineInterpolate(const float* p0, const float* p1, const float* p2, const float* p3, float t,
                              float tension, float bias, float* out, uint32_t components) {
    float t2 = t * t;
    float t3 = t2 * t;
    float h00 = 2.0f * t3 - 3.0f * t2 + 1.0f;
    float h10 = t3 - 2.0f * t2 + t;
    float h01 = -2.0f * t3 + 3.0f * t2;
    float h11 = t3 - t2;
    float scale = (1.0f - tension) * 0.5f;
    float before = 1.0f + bias;
    float after = 1.0f - bias;
    for (uint32_t i = 0; i < components; ++i) {
        float tangent1 = scale * (before * (p1[i] - p0[i]) + after * (p2[i] - p1[i]));
        float tangent2 = scale * (before * (p2[i] - p1[i]) + after * (p3[i] - p2[i]));
        out[i] = h00 * p1[i] + h10 * tangent1 + h01 * p2[i] + h11 * tangent2;
    }
}

inline Vector3 splineInterpolate(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t,
                                 float tension, float bias) {
    const float a[3] = {p0.x, p0.y, p0.z};
    const float b[3] = {p1.x, p1.y, p1.z};
    const float c[3] = {p2.x, p2.y, p2.z};
    const float d[3] = {p3.x, p3.y, p3.z};
    float out[3];
    splineInterpolate(a, b, c, d, t, tension, bias, out, 3);
    return {out[0], out[1], out[2]};
}
