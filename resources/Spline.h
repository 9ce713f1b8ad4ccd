// Kochanek-Bartels spline without the continuity term: a cubic Hermite
// curve through p1 (t = 0) and p2 (t = 1) with tangents from the outer
// points. Tension 0 and bias 0 make it Catmull-Rom.
#pragma once

#include <cstdint>

#include "KernelInterface.h"

// Interpolates `components` floats of each point into `out`, in single precision.
void splineInterpolate(const float* p0, const float* p1, const float* p2, const float* p3, float t, float tension,
                       float bias, float* out, uint32_t components);
Vector3 splineInterpolate(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, float t,
                          float tension, float bias);
