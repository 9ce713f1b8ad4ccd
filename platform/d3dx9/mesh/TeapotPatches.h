// The teapot's control points and patches (platform-internal).
#pragma once

#include <cstdint>

namespace platform::d3dx9 {

constexpr int kTeapotPatchCount = 32;
constexpr int kTeapotPointCount = 306;
extern const uint16_t kTeapotPatches[kTeapotPatchCount][16];  // rows of 4 control points, indices from 0
extern const float kTeapotPoints[kTeapotPointCount][3];

}  // namespace platform::d3dx9
