// The next smaller mip level of BGRA pixels by a 2 x 2 box filter (platform-internal).
#pragma once

#include <cstdint>

#include "d3d9/resources/PixelBytes.h"

namespace platform::d3d9 {

// Halves width and height (each at least 1), as GL does: each pixel is the
// mean of a 2 x 2 block; a side of 1 pixel stays 1.
// Four pixels at a time with SSE2 where the target has it.
void halveLevel(const uint8_t* source, uint32_t width, uint32_t height, PixelBytes& result);
// The same bytes a pixel at a time (two channels per 32-bit word): the form
// for other targets, and what the SIMD form is checked against.
void halveLevelPortable(const uint8_t* source, uint32_t width, uint32_t height, PixelBytes& result);

}  // namespace platform::d3d9
