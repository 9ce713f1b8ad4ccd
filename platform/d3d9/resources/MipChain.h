// The next smaller mip level of BGRA pixels by a 2 x 2 box filter (platform-internal).
#pragma once

#include <cstdint>

#include "d3d9/resources/PixelBytes.h"

namespace platform::d3d9 {

// Halves width and height (each at least 1), as GL does: each pixel is the
// mean of a 2 x 2 block; a side of 1 pixel stays 1.
void halveLevel(const uint8_t* source, uint32_t width, uint32_t height, PixelBytes& result);

}  // namespace platform::d3d9
